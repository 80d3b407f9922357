// Commodore picture files as Save writes them: the layouts of layouts.h,
// each behind the load address that Commodore software expects, composed
// from picture data or from the scratch files of the last conversion.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "commodore/layouts.h"
#include "commodore/viewer_loaders.h"

namespace mirvolt {

// The file kinds a conversion is saved as.
enum class SavedKind : uint8_t { Koala, Fli, Hires };

// The kind the conversion made with `converted_mode` and `converted_format`
// is saved as, chosen as the viewer's "Current" chooses what to show:
// "Black & White" is hires whatever the format. Nothing when no finished
// conversion is there (no format yet, or one that must be redone).
std::optional<SavedKind> SavedKindOf(uint8_t converted_mode, uint8_t converted_format);
// ".KOA", ".FLI", ".HIR".
std::string_view SavedExtension(SavedKind kind);
// The whole file's size, load address included.
size_t SavedFileSize(SavedKind kind);
// The viewer that shows a file of that kind.
ViewerKind ViewerKindOf(SavedKind kind);

// The layouts, each with its load address in front (low byte first).
std::vector<uint8_t> KoalaFile(const CommodoreBitmap& bitmap, const ScreenMemory& screen,
                               const ColourMemory& colour, uint8_t background);
std::vector<uint8_t> ArtStudioFile(const CommodoreBitmap& bitmap, const ScreenMemory& screen,
                                   const ColourMemory& colour, uint8_t border, uint8_t background);
// `layout` is the 17,407-byte FLI layout, as the FLI scratch file holds it.
std::vector<uint8_t> FliFile(std::span<const uint8_t> layout);
std::vector<uint8_t> HiresFile(const CommodoreBitmap& bitmap);

// The multicolour data of the last conversion, as its three scratch files
// hold it.
struct MulticolourData {
  CommodoreBitmap bitmap{};
  ScreenMemory screen{};
  ColourMemory colour{};
};

struct PictureFileResult {
  std::vector<uint8_t> bytes;
  std::string heading;  // names the file that failed: "Cannot read FBits.tmp"
  std::string error;    // the system's message or why the file is unusable
  bool ok() const { return error.empty(); }
};

// Reads the three multicolour scratch files whole into `data`. On failure
// the result names the file and the reason, and `data` is not to be used.
PictureFileResult ReadMulticolourScratch(MulticolourData& data);
// Reads the scratch files of the last conversion of `kind` and lays them
// out as the file Save writes; `background` is the multicolour conversion's
// background, which no scratch file holds (the FLI layout carries its own).
PictureFileResult ComposeSavedFile(SavedKind kind, uint8_t background);

}  // namespace mirvolt
