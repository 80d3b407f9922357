/*
 * Turns Commodore picture files back into RGB images. DecodeC64 accepts a file only at the exact
 * length FileSize gives for its format, skips the load address, then works out a colour number for
 * each pixel from the bitmap and its cell and looks it up in the palette given, which
 * PaletteByName can supply. The offsets and bit helpers are the converter's own layouts, so a
 * change there changes the decoding too.
 */
#include "quality/c64_pictures.h"

#include "commodore/layouts.h"
#include "state/app_state.h"

namespace mirvolt_quality {

namespace {

// Each entry is red, green, blue from the high byte down: 0x68372B gives 104, 55, 43.
constexpr C64Palette FromHex(const std::array<uint32_t, 16>& hex) {
  C64Palette palette{};
  for (size_t i = 0; i < 16; ++i)
    palette[i] = Rgb{static_cast<uint8_t>(hex[i] >> 16), static_cast<uint8_t>(hex[i] >> 8),
                     static_cast<uint8_t>(hex[i])};
  return palette;
}

constexpr C64Palette Pepto =
    FromHex({0x000000, 0xFFFFFF, 0x68372B, 0x70A4B2, 0x6F3D86, 0x588D43, 0x352879, 0xB8C76F,
             0x6F4F25, 0x433900, 0x9A6759, 0x444444, 0x6C6C6C, 0x9AD284, 0x6C5EB5, 0x959595});
constexpr C64Palette Colodore =
    FromHex({0x000000, 0xFFFFFF, 0x813338, 0x75CEC8, 0x8E3C97, 0x56AC4D, 0x2E2C9B, 0xEDF071,
             0x8E5029, 0x553800, 0xC46C71, 0x4A4A4A, 0x7B7B7B, 0xA9FF9F, 0x706DEB, 0xB2B2B2});

// The program's palette in 6-bit units, widened as its display widens it.
C64Palette Classic() {
  C64Palette palette{};
  // Scales 0..63 to 0..255 in whole numbers, dropping the fraction: 63 gives 255, 32 gives 129.
  const auto widen = [](uint8_t v) { return static_cast<uint8_t>((v & 63) * 255 / 63); };
  for (size_t i = 0; i < 16; ++i) {
    const auto& c = mirvolt::CommodorePalette[i];
    palette[i] = Rgb{widen(c.red), widen(c.green), widen(c.blue)};
  }
  return palette;
}

}  // namespace

std::optional<C64Palette> PaletteByName(std::string_view name) {
  if (name == "classic") return Classic();
  if (name == "pepto") return Pepto;
  if (name == "colodore") return Colodore;
  return std::nullopt;
}

size_t FileSize(C64Format format) {
  switch (format) {
    case C64Format::Koala:
      return mirvolt::LoadAddressSize + mirvolt::koala::Size;
    case C64Format::Fli:
      return mirvolt::LoadAddressSize + mirvolt::fli::Size;
    case C64Format::FliShort:
      // The short form ends one byte after the bitmap, and that byte is the background colour
      // DecodeC64 reads.
      return mirvolt::LoadAddressSize + mirvolt::fli::Bitmap + mirvolt::BitmapSize + 1;
    case C64Format::Hires:
      break;
  }
  return mirvolt::LoadAddressSize + mirvolt::hires::Size;
}

std::optional<Image> DecodeC64(std::span<const uint8_t> file, C64Format format,
                               const C64Palette& palette) {
  using namespace mirvolt;
  // This check also keeps the unchecked indexing below within the data.
  if (file.size() != FileSize(format)) return std::nullopt;
  const std::span<const uint8_t> data = file.subspan(LoadAddressSize);
  Image image(PictureWidth, PictureHeight);
  for (int y = 0; y < PictureHeight; ++y) {
    for (int x = 0; x < PictureWidth; ++x) {
      const auto cell = static_cast<size_t>(CellOf(x, y));
      uint8_t colour = 0;
      switch (format) {
        case C64Format::Koala: {
          // Two screen pixels share one code, so x of 6 and 7 both ask for pair 3.
          const uint8_t code = MulticolourCode(data[koala::Bitmap + BitmapOffset(x, y)], x / 2);
          colour = CodeColour(code, data[koala::Background], data[koala::Screen + cell],
                              data[koala::Colour + cell]);
          break;
        }
        case C64Format::Fli:
        case C64Format::FliShort: {
          const uint8_t code = MulticolourCode(data[fli::Bitmap + BitmapOffset(x, y)], x / 2);
          // Each of a cell's eight lines has its own screen block, while colour memory is shared
          // by the whole cell: y = 13 reads block 5.
          const size_t screen = fli::Screens + FliBlockSize * static_cast<size_t>(y % 8) + cell;
          const size_t background =
              format == C64Format::Fli ? fli::Background : fli::Bitmap + BitmapSize;
          colour = CodeColour(code, data[background], data[screen], data[fli::Colour + cell]);
          break;
        }
        case C64Format::Hires:
          colour = HiresBit(data[hires::Bitmap + BitmapOffset(x, y)], x) ? 1 : 0;
          break;
      }
      // The mask keeps the index within the palette's 16 entries, whatever the upper four bits
      // hold.
      image.at(x, y) = palette[colour & 15];
    }
  }
  return image;
}

}  // namespace mirvolt_quality
