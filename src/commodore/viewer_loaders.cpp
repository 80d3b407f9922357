#include "commodore/viewer_loaders.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "commodore/viewer_display.h"
#include "platform/files.h"
#include "platform/scratch.h"
#include "state/app_state.h"
#include "ui/events.h"
#include "ui/window.h"

namespace mirvolt {

namespace {

// Copies what the file holds of `target.size()` bytes from `from` on; the
// rest of `target` keeps what it had.
void CopyAvailable(std::span<const uint8_t> file, size_t from, std::span<uint8_t> target) {
  if (from >= file.size()) return;
  const size_t count = std::min(target.size(), file.size() - from);
  std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(from), count, target.begin());
}

// The byte at `at`, or `otherwise` when the file ends before it.
uint8_t ByteAt(std::span<const uint8_t> file, size_t at, uint8_t otherwise) {
  return at < file.size() ? file[at] : otherwise;
}

constexpr uint8_t Low4(uint8_t value) { return static_cast<uint8_t>(value & 15); }

// A file's bytes, at most `limit` of them, or the reason it could not be read.
struct FileBytes {
  std::vector<uint8_t> bytes;
  std::string error;
};

FileBytes ReadFileBytes(std::string_view path, size_t limit) {
  FileBytes result;
  File file;
  if (const int error = file.Open(path, File::Access::Read); error != 0) {
    result.error = FileErrorMessage(error);
    return result;
  }
  result.bytes.resize(limit);
  const int64_t count = file.Read(result.bytes);
  if (count < 0) {
    result.error = FileErrorMessage(file.error());
    result.bytes.clear();
    return result;
  }
  result.bytes.resize(static_cast<size_t>(count));
  return result;
}

// The heading of the box for a file that could not be read: its own name,
// without the folder.
ViewerOutcome Unreadable(std::string_view path, std::string error) {
  const size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  return ViewerOutcome{"Cannot show " + std::string(name), std::move(error)};
}

// The step every loader ends with.
void ClosingWait() {
  if (App.ConvToPcFlag == 0) WaitEvent();
}

}  // namespace

ViewerProbe ProbeViewerFile(ViewerKind kind, std::span<const uint8_t> head) {
  const size_t n = std::min(head.size(), ProbeLimit);
  constexpr ViewerProbe Plain{true, 0, false};
  constexpr ViewerProbe AfterLoadAddress{true, LoadAddressSize, false};
  switch (kind) {
    case ViewerKind::Koala:
      // A 10,002-byte file is read from its first byte; its last plays no part.
      if (n == LoadAddressSize + koala::Size) return AfterLoadAddress;
      if (n == koala::Size || n == koala::Size + 1) return Plain;
      return {};
    case ViewerKind::ArtStudio:
      if (n == LoadAddressSize + art_studio::Size) return AfterLoadAddress;
      if (n == art_studio::Size) return Plain;
      return {};
    case ViewerKind::Fli: {
      if (n == FliRasterFileSize) return {true, LoadAddressSize, true};
      if (n == LoadAddressSize + fli::Size) return AfterLoadAddress;
      // 17,410 bytes: the 17,409-byte layout again when it starts with the
      // load address FLI pictures carry, otherwise read as it stands.
      if (n == fli::Size + 3) {
        const bool load_address =
            head[0] == (fli::LoadAddress & 0xFF) && head[1] == (fli::LoadAddress >> 8);
        return load_address ? AfterLoadAddress : Plain;
      }
      // 17,401 to 17,408 bytes: the background byte (and before 17,401 some
      // of the unused bytes) may be missing.
      if (n >= fli::Size - 6 && n <= fli::Size + 1) return Plain;
      return {};
    }
    case ViewerKind::Hires:
      if (n == LoadAddressSize + hires::Size) return AfterLoadAddress;
      if (n == hires::Size) return Plain;
      return {};
  }
  return {};
}

bool LoadKoalaBytes(std::span<const uint8_t> file) {
  const ViewerProbe probe = ProbeViewerFile(ViewerKind::Koala, file);
  if (!probe.accepted) return false;
  const size_t at = probe.offset;
  CopyAvailable(file, at + koala::Bitmap, Viewer.ViewerBitmap);
  CopyAvailable(file, at + koala::Screen, Viewer.ViewerScreenMemory);
  CopyAvailable(file, at + koala::Colour, Viewer.ViewerColourMemory);
  Viewer.ViewerBackground = Low4(ByteAt(file, at + koala::Background, Viewer.ViewerBackground));
  return true;
}

bool LoadArtStudioBytes(std::span<const uint8_t> file) {
  const ViewerProbe probe = ProbeViewerFile(ViewerKind::ArtStudio, file);
  if (!probe.accepted) return false;
  const size_t at = probe.offset;
  CopyAvailable(file, at + art_studio::Bitmap, Viewer.ViewerBitmap);
  CopyAvailable(file, at + art_studio::Screen, Viewer.ViewerScreenMemory);
  // The byte after the screen memory is the border; the background follows.
  Viewer.ViewerBackground =
      Low4(ByteAt(file, at + art_studio::Background, Viewer.ViewerBackground));
  CopyAvailable(file, at + art_studio::Colour, Viewer.ViewerColourMemory);
  return true;
}

bool LoadFliBytes(std::span<const uint8_t> file, FliPicture& picture) {
  const ViewerProbe probe = ProbeViewerFile(ViewerKind::Fli, file);
  if (!probe.accepted) return false;
  // Cleared first: a short file leaves zeros, a black background, not
  // whatever an earlier picture held.
  picture = FliPicture{};
  const size_t at = probe.offset;
  if (probe.raster_fli) {
    CopyAvailable(file, at + fli_raster::LineBackgrounds, picture.line_backgrounds);
    CopyAvailable(file, at + fli_raster::Colour, picture.colour);
    CopyAvailable(file, at + fli_raster::Screens, picture.screens);
    CopyAvailable(file, at + fli_raster::Bitmap, std::span(picture.bitmap).first(BitmapSize));
    picture.per_line_background = true;
    return true;
  }
  CopyAvailable(file, at + fli::Colour, picture.colour);
  CopyAvailable(file, at + fli::Screens, picture.screens);
  CopyAvailable(file, at + fli::Bitmap, picture.bitmap);
  Viewer.ViewerBackground = Low4(picture.bitmap[fli::Background - fli::Bitmap]);
  return true;
}

bool LoadHiresBytes(std::span<const uint8_t> file, HiresPicture& bitmap) {
  const ViewerProbe probe = ProbeViewerFile(ViewerKind::Hires, file);
  if (!probe.accepted) return false;
  CopyAvailable(file, probe.offset + hires::Bitmap, bitmap);
  return true;
}

void RefuseViewerFile() {
  DrawShadowText(75, 80, 7, 8, "No GFX files selected");
  DrawShadowText(92, 130, 13, 5, "press any key ...");
  if (App.ConvToPcFlag == 0) WaitEvent();
}

ViewerOutcome ShowCurrentMulticolour() {
  // The three files of the Koala layout without its background byte; a file
  // shorter than its part leaves the rest of the buffer as it was.
  const struct {
    std::string_view name;
    std::span<uint8_t> target;
  } parts[] = {
      {scratch::MulticolourBitmap, Viewer.ViewerBitmap},
      {scratch::MulticolourScreen, Viewer.ViewerScreenMemory},
      {scratch::MulticolourColour, Viewer.ViewerColourMemory},
  };
  std::vector<uint8_t> read[3];
  for (size_t i = 0; i < 3; ++i) {
    const std::string path = ScratchPath(parts[i].name);
    FileBytes file = ReadFileBytes(path, parts[i].target.size());
    if (!file.error.empty()) return Unreadable(path, std::move(file.error));
    read[i] = std::move(file.bytes);
  }
  EnterViewer();
  for (size_t i = 0; i < 3; ++i) CopyAvailable(read[i], 0, parts[i].target);
  Viewer.ViewerBackground = App.BackgroundColour;
  RenderMulticolour();
  ClosingWait();
  return {};
}

namespace {

// The steps the four file loaders share: read, enter the viewer, then draw
// with `show` or refuse.
template <typename Show>
ViewerOutcome ShowFile(std::string_view file_name, Show show) {
  FileBytes file = ReadFileBytes(file_name, ProbeLimit);
  if (!file.error.empty()) return Unreadable(file_name, std::move(file.error));
  EnterViewer();
  if (!show(std::span<const uint8_t>(file.bytes))) {
    RefuseViewerFile();
    ViewerOutcome refused;
    refused.refused = true;
    return refused;
  }
  ClosingWait();
  return {};
}

}  // namespace

ViewerOutcome ShowKoalaFile(std::string_view file_name) {
  return ShowFile(file_name, [](std::span<const uint8_t> bytes) {
    if (!LoadKoalaBytes(bytes)) return false;
    RenderMulticolour();
    return true;
  });
}

ViewerOutcome ShowArtStudioFile(std::string_view file_name) {
  return ShowFile(file_name, [](std::span<const uint8_t> bytes) {
    if (!LoadArtStudioBytes(bytes)) return false;
    RenderMulticolour();
    return true;
  });
}

ViewerOutcome ShowFliFile(std::string_view file_name) {
  return ShowFile(file_name, [](std::span<const uint8_t> bytes) {
    auto picture = std::make_unique<FliPicture>();
    if (!LoadFliBytes(bytes, *picture)) return false;
    RenderFli(*picture);
    return true;
  });
}

ViewerOutcome ShowHiresFile(std::string_view file_name) {
  return ShowFile(file_name, [](std::span<const uint8_t> bytes) {
    auto bitmap = std::make_unique<HiresPicture>();
    if (!LoadHiresBytes(bytes, *bitmap)) return false;
    RenderHires(*bitmap);
    return true;
  });
}

}  // namespace mirvolt
