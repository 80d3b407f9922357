/*
 * Builds Commodore picture files in memory, from picture data handed in or from the scratch files
 * of the last conversion. ComposeSavedFile is the path from scratch file to finished bytes: it
 * reads what the kind needs through ReadScratch, then passes it to the matching layout function.
 * Those functions start from a zeroed buffer with the load address in front and copy each block to
 * its offset in the layout. The first read that fails ends the work, and its heading and error
 * travel back in the result with no bytes.
 */
#include "commodore/picture_files.h"

#include <algorithm>
#include <cstring>

#include "platform/files.h"
#include "platform/scratch.h"
#include "state/app_state.h"

namespace mirvolt {

namespace {

// Low byte first: 0x6000 becomes 00 60, and a Koala buffer is 2 + 10,001 = 10,003 bytes. The zero
// fill matters, because bytes that no later step writes stay 0 in the file.
std::vector<uint8_t> WithLoadAddress(uint16_t load_address, size_t layout_size) {
  std::vector<uint8_t> bytes(LoadAddressSize + layout_size, 0);
  bytes[0] = static_cast<uint8_t>(load_address & 0xFF);
  bytes[1] = static_cast<uint8_t>(load_address >> 8);
  return bytes;
}

// Copies `data` into the layout that starts after the load address.
template <typename Data>
void Place(std::vector<uint8_t>& file, size_t layout_offset, const Data& data) {
  // Nothing is checked here: the offset plus the size of `data` must stay within the layout size
  // given to WithLoadAddress.
  std::copy(data.begin(), data.end(),
            file.begin() + static_cast<std::ptrdiff_t>(LoadAddressSize + layout_offset));
}

// Reads the scratch file `name` whole into `data`: a file of another size
// is no conversion of this program's and is refused.
PictureFileResult ReadScratch(std::string_view name, std::span<uint8_t> data) {
  PictureFileResult result;
  const auto fail = [&](std::string reason) {
    result.heading = "Cannot read " + std::string(name);
    result.error = std::move(reason);
    return result;
  };
  File file;
  if (const int error = file.Open(ScratchPath(name), File::Access::Read); error != 0)
    return fail(FileErrorMessage(error));
  const int64_t size = file.Size();
  if (size < 0) return fail(FileErrorMessage(file.error()));
  // The negative size is dealt with first, since the cast would turn it into a huge number.
  // Comparing before the read also refuses a longer file, whose first bytes would otherwise fill
  // `data` without complaint.
  if (static_cast<uint64_t>(size) != data.size())
    return fail("It holds " + std::to_string(size) + " bytes, not " + std::to_string(data.size()));
  const int64_t count = file.Read(data);
  if (count < 0) return fail(FileErrorMessage(file.error()));
  if (static_cast<uint64_t>(count) != data.size()) return fail("The file ended early");
  return result;
}

}  // namespace

// The format is tested first, so black and white without a finished conversion still gives
// nothing. The mode then goes before the format: black and white with FLI gives Hires.
std::optional<SavedKind> SavedKindOf(uint8_t converted_mode, uint8_t converted_format) {
  if (converted_format != FormatMultiColour && converted_format != FormatFli) return std::nullopt;
  if (converted_mode == ModeBlackWhite) return SavedKind::Hires;
  if (converted_mode != ModeColour && converted_mode != ModeGreyScale) return std::nullopt;
  return converted_format == FormatFli ? SavedKind::Fli : SavedKind::Koala;
}

std::string_view SavedExtension(SavedKind kind) {
  switch (kind) {
    case SavedKind::Koala:
      return ".KOA";
    case SavedKind::Fli:
      return ".FLI";
    case SavedKind::Hires:
      break;
  }
  return ".HIR";
}

// Koala 10,003 bytes, FLI 17,409, Hires 8,002.
size_t SavedFileSize(SavedKind kind) {
  switch (kind) {
    case SavedKind::Koala:
      return LoadAddressSize + koala::Size;
    case SavedKind::Fli:
      return LoadAddressSize + fli::Size;
    case SavedKind::Hires:
      break;
  }
  return LoadAddressSize + hires::Size;
}

ViewerKind ViewerKindOf(SavedKind kind) {
  switch (kind) {
    case SavedKind::Koala:
      return ViewerKind::Koala;
    case SavedKind::Fli:
      return ViewerKind::Fli;
    case SavedKind::Hires:
      break;
  }
  return ViewerKind::Hires;
}

std::vector<uint8_t> KoalaFile(const CommodoreBitmap& bitmap, const ScreenMemory& screen,
                               const ColourMemory& colour, uint8_t background) {
  std::vector<uint8_t> file = WithLoadAddress(koala::LoadAddress, koala::Size);
  Place(file, koala::Bitmap, bitmap);
  Place(file, koala::Screen, screen);
  Place(file, koala::Colour, colour);
  file[LoadAddressSize + koala::Background] = background;
  return file;
}

std::vector<uint8_t> ArtStudioFile(const CommodoreBitmap& bitmap, const ScreenMemory& screen,
                                   const ColourMemory& colour, uint8_t border, uint8_t background) {
  // Layout bytes 9002 to 9015, between the background and the colour memory, are never written and
  // stay 0.
  std::vector<uint8_t> file = WithLoadAddress(art_studio::LoadAddress, art_studio::Size);
  Place(file, art_studio::Bitmap, bitmap);
  Place(file, art_studio::Screen, screen);
  file[LoadAddressSize + art_studio::Border] = border;
  file[LoadAddressSize + art_studio::Background] = background;
  Place(file, art_studio::Colour, colour);
  return file;
}

std::vector<uint8_t> FliFile(std::span<const uint8_t> layout) {
  std::vector<uint8_t> file = WithLoadAddress(fli::LoadAddress, fli::Size);
  // A longer layout is cut to 17,407 bytes, so the copy cannot run past the buffer; a shorter one
  // leaves zeros at the end, the background byte included.
  Place(file, 0, layout.first(std::min(layout.size(), fli::Size)));
  return file;
}

std::vector<uint8_t> HiresFile(const CommodoreBitmap& bitmap) {
  std::vector<uint8_t> file = WithLoadAddress(hires::LoadAddress, hires::Size);
  Place(file, hires::Bitmap, bitmap);
  return file;
}

PictureFileResult ReadMulticolourScratch(MulticolourData& data) {
  PictureFileResult result = ReadScratch(scratch::MulticolourBitmap, data.bitmap);
  // Each read runs only if the one before succeeded, so `result` keeps the first failure; `data`
  // may by then be partly filled.
  if (result.ok()) result = ReadScratch(scratch::MulticolourScreen, data.screen);
  if (result.ok()) result = ReadScratch(scratch::MulticolourColour, data.colour);
  return result;
}

PictureFileResult ComposeSavedFile(SavedKind kind, uint8_t background) {
  PictureFileResult result;
  switch (kind) {
    case SavedKind::Koala: {
      MulticolourData data;
      result = ReadMulticolourScratch(data);
      if (result.ok()) result.bytes = KoalaFile(data.bitmap, data.screen, data.colour, background);
      break;
    }
    case SavedKind::Fli: {
      // Sized before the read, because ReadScratch takes the length of its span as the exact file
      // size it accepts.
      std::vector<uint8_t> layout(fli::Size);
      result = ReadScratch(scratch::Fli, layout);
      if (result.ok()) result.bytes = FliFile(layout);
      break;
    }
    case SavedKind::Hires: {
      CommodoreBitmap bitmap{};
      result = ReadScratch(scratch::Hires, bitmap);
      if (result.ok()) result.bytes = HiresFile(bitmap);
      break;
    }
  }
  return result;
}

}  // namespace mirvolt
