/*
 * Builds Commodore 64 programs in memory by putting data behind ready-assembled machine code. For
 * a picture, ProbeViewerFile first judges the size and tells whether a load address comes first;
 * the parts of the layout are then copied from that offset, in an order of the program's own. The
 * slideshow gets its seconds and a list of disk names instead. Nothing is written to disk and no
 * state is shared: a refusal comes back as an error text with no bytes.
 */
#include "commodore/viewer_prg.h"

#include <algorithm>

#include "commodore/viewer_code.h"

namespace mirvolt {

namespace {

namespace code = viewer_code;

// The slideshow's resident part, its seconds and the names after them, is
// copied into its pages at $C000 whole.
static_assert(code::slideshow::symbols::names - code::slideshow::symbols::resident +
                      SlideshowMaxFiles * (1 + DiskNameMax) + 1 <=
                  code::slideshow::symbols::resident_pages * 256,
              "the slideshow's names must fit its resident pages");

// The assembled program behind its load address, ready for its data.
template <size_t N>
std::vector<uint8_t> ProgramFile(const uint8_t (&bytes)[N]) {
  std::vector<uint8_t> file(LoadAddressSize + N);
  // The address goes in low byte first, as the KERNAL's LOAD expects: $0801 becomes 01 08.
  file[0] = viewer_prg::LoadAddress & 0xFF;
  file[1] = viewer_prg::LoadAddress >> 8;
  std::copy(bytes, bytes + N, file.begin() + LoadAddressSize);
  // Room for a whole FLI layout, more than any of these programs appends, so the later appends
  // need no reallocation.
  file.reserve(file.size() + fli::Size);
  return file;
}

// Appends `count` bytes of the layout from `at` on; bytes a short file does
// not have are 0, as the viewer's loaders leave them.
void AppendLayout(std::vector<uint8_t>& prg, std::span<const uint8_t> file, size_t at,
                  size_t count) {
  // The test comes first because file.size() - at is unsigned and would wrap for a part that
  // starts past the end.
  const std::span<const uint8_t> held =
      at < file.size() ? file.subspan(at, std::min(count, file.size() - at))
                       : std::span<const uint8_t>();
  prg.insert(prg.end(), held.begin(), held.end());
  // The part takes up exactly `count` bytes either way, so what follows keeps its place: 8,000
  // wanted and 7,990 held adds 10 zeros.
  prg.resize(prg.size() + count - held.size(), 0);
}

uint8_t LayoutByte(std::span<const uint8_t> file, size_t at) {
  return at < file.size() ? static_cast<uint8_t>(file[at] & 15) : 0;
}

PrgResult Refused(std::string_view what, std::string_view sizes, size_t size) {
  return {{}, std::string(what) + " has " + std::string(sizes) + " bytes, not " +
                  std::to_string(size)};
}

// The multicolour viewer's data: bitmap, screen, colour memory, background
// and border.
PrgResult MulticolourPrg(std::span<const uint8_t> file, size_t bitmap, size_t screen,
                         size_t colour, uint8_t background, uint8_t border) {
  // 8,000 + 1,000 + 1,000 + 2 bytes go behind the code. No lengths or offsets are stored with
  // them, so the order here must stay the one the assembled code reads.
  PrgResult result{ProgramFile(code::multicolour::Bytes), {}};
  AppendLayout(result.bytes, file, bitmap, BitmapSize);
  AppendLayout(result.bytes, file, screen, ScreenMemorySize);
  AppendLayout(result.bytes, file, colour, ColourMemorySize);
  result.bytes.push_back(background);
  result.bytes.push_back(border);
  return result;
}

// The hires viewer's data: bitmap, border, then 0 and one screen byte for
// every cell, or 1 and a screen byte for each.
constexpr uint8_t WhiteOnBlack = 0x10;  // 1 bits white, 0 bits black
PrgResult HiresPrg(std::span<const uint8_t> file, std::span<const uint8_t> cells) {
  const ViewerProbe probe = ProbeViewerFile(ViewerKind::Hires, file);
  if (!probe.accepted) return Refused("A hires picture", "8,000 or 8,002", file.size());
  constexpr uint8_t BlackBorder = 0;
  PrgResult result{ProgramFile(code::hires::Bytes), {}};
  AppendLayout(result.bytes, file, probe.offset + hires::Bitmap, BitmapSize);
  result.bytes.push_back(BlackBorder);
  // The count of cells picks the form: a single byte serves the whole picture and makes 8,003
  // bytes of data, a full ScreenMemory makes 9,002.
  result.bytes.push_back(cells.size() == 1 ? 0 : 1);
  result.bytes.insert(result.bytes.end(), cells.begin(), cells.end());
  return result;
}

// A disk name's character for one PC character.
char DiskCharacter(char c) {
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '-' || c == '.')
    return c;
  // Bytes from 128 up end here whether char is signed or not, as do characters such as * and ?,
  // which the drive reads as wildcards.
  return '-';
}

}  // namespace

PrgResult MakeMulticolourViewerPrg(std::span<const uint8_t> koala_file) {
  const ViewerProbe probe = ProbeViewerFile(ViewerKind::Koala, koala_file);
  if (!probe.accepted) return Refused("A Koala picture", "10,001 to 10,003", koala_file.size());
  const size_t at = probe.offset;
  // Koala pictures carry no border: the background frames the picture.
  const uint8_t background = LayoutByte(koala_file, at + koala::Background);
  return MulticolourPrg(koala_file, at + koala::Bitmap, at + koala::Screen, at + koala::Colour,
                        background, background);
}

PrgResult MakeArtStudioViewerPrg(std::span<const uint8_t> art_studio_file) {
  const ViewerProbe probe = ProbeViewerFile(ViewerKind::ArtStudio, art_studio_file);
  if (!probe.accepted)
    return Refused("An Art Studio picture", "10,016 or 10,018", art_studio_file.size());
  const size_t at = probe.offset;
  // The file holds the border before the background, the program takes them the other way round.
  return MulticolourPrg(art_studio_file, at + art_studio::Bitmap, at + art_studio::Screen,
                        at + art_studio::Colour,
                        LayoutByte(art_studio_file, at + art_studio::Background),
                        LayoutByte(art_studio_file, at + art_studio::Border));
}

PrgResult MakeFliViewerPrg(std::span<const uint8_t> fli_file) {
  const ViewerProbe probe = ProbeViewerFile(ViewerKind::Fli, fli_file);
  if (!probe.accepted) return Refused("An FLI picture", "17,401 to 17,410", fli_file.size());
  // The probe accepts the 17,474-byte layout too, so it must be turned away before the offsets of
  // the plain layout are applied to it.
  if (probe.raster_fli)
    return {{}, "An FLI picture with a background for each raster line is not made a viewer"};
  const size_t at = probe.offset;
  PrgResult result{ProgramFile(code::fli::Bytes), {}};
  // Here the background goes first, unlike in the multicolour data. A 17,401-byte file ends before
  // it and gets 0, black.
  result.bytes.push_back(LayoutByte(fli_file, at + fli::Background));
  // Each block's first 1,000 bytes: the 24 bytes behind them are unused.
  AppendLayout(result.bytes, fli_file, at + fli::Colour, ColourMemorySize);
  // Closes the gaps: the blocks lie 1,024 bytes apart in the file but 1,000 apart in the program,
  // so block 3 moves from 3,072 to 3,000 within its part.
  for (size_t r = 0; r < FliScreenCount; ++r)
    AppendLayout(result.bytes, fli_file, at + fli::Screens + FliBlockSize * r, ScreenMemorySize);
  AppendLayout(result.bytes, fli_file, at + fli::Bitmap, BitmapSize);
  return result;
}

PrgResult MakeHiresViewerPrg(std::span<const uint8_t> hires_file) {
  return HiresPrg(hires_file, std::span<const uint8_t>(&WhiteOnBlack, 1));
}

PrgResult MakeHiresViewerPrg(std::span<const uint8_t> hires_file,
                             const ScreenMemory& cell_colours) {
  return HiresPrg(hires_file, cell_colours);
}

PrgResult MakeViewerPrg(ViewerKind kind, std::span<const uint8_t> file) {
  switch (kind) {
    case ViewerKind::Koala:
      return MakeMulticolourViewerPrg(file);
    case ViewerKind::ArtStudio:
      return MakeArtStudioViewerPrg(file);
    case ViewerKind::Fli:
      return MakeFliViewerPrg(file);
    case ViewerKind::Hires:
      break;
  }
  return MakeHiresViewerPrg(file);
}

PrgResult MakeViewerPrg(SavedKind kind, std::span<const uint8_t> saved_file) {
  switch (kind) {
    case SavedKind::Koala:
      return MakeMulticolourViewerPrg(saved_file);
    case SavedKind::Fli:
      return MakeFliViewerPrg(saved_file);
    case SavedKind::Hires:
      break;
  }
  return MakeHiresViewerPrg(saved_file);
}

std::string DiskFileName(std::string_view pc_file_name) {
  if (const size_t slash = pc_file_name.find_last_of('/'); slash != std::string_view::npos)
    pc_file_name.remove_prefix(slash + 1);
  // Looked for only once the folder is gone, or the dot in "v1.2/SUNSET" would cut the name short.
  // A dot in front is kept, so ".koa" becomes ".KOA" and not an empty name.
  if (const size_t dot = pc_file_name.find_last_of('.'); dot != std::string_view::npos && dot > 0)
    pc_file_name = pc_file_name.substr(0, dot);
  std::string name;
  for (const char c : pc_file_name.substr(0, DiskNameMax)) name.push_back(DiskCharacter(c));
  return name.empty() ? "PICTURE" : name;
}

PrgResult MakeSlideshowPrg(const std::vector<std::string>& file_names, int seconds) {
  if (file_names.empty()) return {{}, "A slideshow needs at least one picture"};
  if (file_names.size() > SlideshowMaxFiles)
    return {{}, "A slideshow takes at most " + std::to_string(SlideshowMaxFiles) +
                    " pictures, not " + std::to_string(file_names.size())};
  if (seconds < 0 || seconds > 255)
    return {{}, "A slideshow's time is 0 to 255 seconds, not " + std::to_string(seconds)};
  PrgResult result{ProgramFile(code::slideshow::Bytes), {}};
  result.bytes.push_back(static_cast<uint8_t>(seconds));
  for (const std::string& name : file_names) {
    // An empty name would be stored as length 0, which is the end mark, and would hide the names
    // after it.
    if (name.empty() || name.size() > DiskNameMax)
      return {{}, "A disk file name has 1 to 16 characters: \"" + name + "\""};
    result.bytes.push_back(static_cast<uint8_t>(name.size()));
    result.bytes.insert(result.bytes.end(), name.begin(), name.end());
  }
  // For 5 seconds and the names A and SUN the data is 5, 1, 'A', 3, 'S', 'U', 'N', 0.
  result.bytes.push_back(0);
  return result;
}

}  // namespace mirvolt
