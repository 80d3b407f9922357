// The SHOW COMMODORE loaders: each reads its picture, enters the viewer,
// draws the picture (or the refusal of a file whose size it does not know)
// and waits for a key or a click, unless "Conv. to PC" is Yes, when the main
// loop waits instead. They return with the viewer's mode still set; the main
// loop brings the main screen back.
//
// A file is recognised by its size alone, read up to ProbeLimit bytes: each
// layout may carry a 2-byte load address in front, told by the size. A file
// that cannot be opened or read is no picture and no end of the program:
// the loader returns before entering the viewer, with a heading that names
// the file and the system's message, for the main loop to show.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "commodore/viewer_renderers.h"

namespace mirvolt {

// The probe reads at most this many bytes, so a file of this size or more
// is refused by every loader.
constexpr size_t ProbeLimit = 25000;
// The size of the FLI layout that carries a background for each raster
// line, with its load address.
constexpr size_t FliRasterFileSize = LoadAddressSize + fli_raster::Size;  // 17,474

enum class ViewerKind : uint8_t { Koala, ArtStudio, Fli, Hires };

// What the probe decided for a file.
struct ViewerProbe {
  bool accepted = false;
  size_t offset = 0;        // where the layout starts: 2 after a load address
  bool raster_fli = false;  // the FLI layout with a background per raster line
  friend bool operator==(const ViewerProbe&, const ViewerProbe&) = default;
};
// Decides by the count of bytes the probe read (`head` is what it read, its
// first bytes telling a 17,410-byte FLI file with a load address from one
// without).
ViewerProbe ProbeViewerFile(ViewerKind kind, std::span<const uint8_t> head);

// The loaders' work on the bytes a file held (at most ProbeLimit): false
// when the probe refuses them. A layout that ends early leaves the rest of
// the buffers as they were; an FLI picture starts cleared, so a file without
// its background byte shows black there. The background bytes are used by
// their low four bits, as the machine does.
bool LoadKoalaBytes(std::span<const uint8_t> file);      // into Viewer
bool LoadArtStudioBytes(std::span<const uint8_t> file);  // into Viewer
bool LoadFliBytes(std::span<const uint8_t> file, FliPicture& picture);
bool LoadHiresBytes(std::span<const uint8_t> file, HiresPicture& bitmap);

// How a loader went: a heading naming the file and the system's message
// when it could not be read, empty when the picture or its refusal was shown.
struct ViewerOutcome {
  std::string heading;  // "Cannot show SUNSET.KOA"
  std::string error;
  bool refused = false;  // the file's size fits no layout: the refusal was shown
  bool ok() const { return error.empty(); }
};

// The current multicolour conversion, from its three scratch files, with
// App.BackgroundColour for code 0.
ViewerOutcome ShowCurrentMulticolour();
// The picture files, each by the whole name of the file to open (the FLI and
// hires loaders also show the current conversion's scratch file).
ViewerOutcome ShowKoalaFile(std::string_view file_name);
ViewerOutcome ShowArtStudioFile(std::string_view file_name);
ViewerOutcome ShowFliFile(std::string_view file_name);
ViewerOutcome ShowHiresFile(std::string_view file_name);

// On the viewer's black screen: "No GFX files selected" and
// "press any key ...", then the wait unless "Conv. to PC" is Yes.
void RefuseViewerFile();

}  // namespace mirvolt
