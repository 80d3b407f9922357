// Runnable Commodore 64 programs: a viewer PRG for each picture kind, and
// the slideshow PRG that a disk of several viewers starts with.
//
// A viewer is one PRG file loaded at $0801: a BASIC line "SYS 2061", the
// display code, then the picture's data packed behind it. The code moves
// the data where the VIC-II shows it, shows the picture until a key (or the
// slideshow's time) and gives the machine back to BASIC with the text
// screen as it was, so viewers can be run one after another.
//
// The viewers take the picture files as Save writes them and as the viewer
// reads them (with or without their 2-byte load address), so existing
// Commodore picture files become viewers too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "commodore/picture_files.h"
#include "commodore/viewer_loaders.h"

namespace mirvolt {

// Every PRG of this file: BASIC's start, and where the SYS line jumps.
namespace viewer_prg {
constexpr uint16_t LoadAddress = 0x0801;
constexpr uint16_t Entry = 0x080D;  // 2061: JMP to the viewer's code
// One byte after the JMP: seconds the picture stays up, 0 = until a key.
// The slideshow sets it after loading a viewer and calls Entry.
constexpr uint16_t SecondsByte = 0x0810;
// The value a viewer returns in A: why it ended.
constexpr uint8_t EndedByTime = 0;
constexpr uint8_t EndedByKey = 1;
constexpr uint8_t EndedByStop = 3;  // RUN/STOP: the slideshow ends too
}  // namespace viewer_prg

// A PRG file's bytes with its load address in front, or why none was made.
struct PrgResult {
  std::vector<uint8_t> bytes;
  std::string error;  // "A Koala picture has 10,001 to 10,003 bytes, not 9000"
  bool ok() const { return error.empty(); }
};

// The viewers, each from a picture file's bytes as Save writes them:
// Koala (10,001 to 10,003 bytes), Advanced Art Studio (10,016 or 10,018,
// shown by the multicolour viewer with its own border), FLI (17,401 to
// 17,410) and hires (8,000 or 8,002, shown white on black). Sizes the
// viewer does not take are refused with a sentence naming the size.
PrgResult MakeMulticolourViewerPrg(std::span<const uint8_t> koala_file);
PrgResult MakeArtStudioViewerPrg(std::span<const uint8_t> art_studio_file);
PrgResult MakeFliViewerPrg(std::span<const uint8_t> fli_file);
PrgResult MakeHiresViewerPrg(std::span<const uint8_t> hires_file);
// A hires viewer whose cells have colours of their own: the high four bits
// of a cell's screen byte colour its 1 bits, the low four its 0 bits.
PrgResult MakeHiresViewerPrg(std::span<const uint8_t> hires_file,
                             const ScreenMemory& cell_colours);
// The viewer for a file of `kind`, as SHOW COMMODORE's entries know them.
PrgResult MakeViewerPrg(ViewerKind kind, std::span<const uint8_t> file);
// The viewer for the file Save writes for a conversion of `kind`.
PrgResult MakeViewerPrg(SavedKind kind, std::span<const uint8_t> saved_file);

// Disk file names: PETSCII bytes as the directory holds them, without the
// $A0 bytes that pad them to 16.
constexpr size_t DiskNameMax = 16;
// The disk name of a PC file: the base name without folder and extension,
// letters upper case (PETSCII $41 to $5A), digits, space and - . kept,
// every other byte '-' (so a UTF-8 letter becomes two), cut to 16 bytes;
// "PICTURE" when nothing is left. Two PC names can give one disk name: the
// disk writer decides.
std::string DiskFileName(std::string_view pc_file_name);

// The slideshow: a BASIC line and the code that loads each viewer PRG of
// `file_names` in turn from the device it was loaded from (the KERNAL's
// SETLFS, SETNAM and LOAD, each to its own address), calls it with
// `seconds` (0: each picture waits for a key; at most 255) and loads the
// next when it ends, from the first again after the last; RUN/STOP ends
// the show. Names are disk names as above (1 to 16 bytes each); at least
// one, at most SlideshowMaxFiles, else refused.
constexpr size_t SlideshowMaxFiles = 128;  // more than a disk holds viewers
PrgResult MakeSlideshowPrg(const std::vector<std::string>& file_names, int seconds);

}  // namespace mirvolt
