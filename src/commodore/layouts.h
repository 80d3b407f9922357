// The Commodore 64 picture data and every file that carries it, described
// once: the converters write the scratch files from these offsets, the
// viewer reads the picture files and the scratch files with them, and Save
// writes picture files with them.
//
// A picture is 320 x 200 screen pixels in 40 x 25 cells of 8 x 8; cell
// n = 40 * cell row + cell column, pixel rows 0 to 7 top to bottom inside it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace mirvolt {

constexpr int CellColumns = 40;
constexpr int CellRows = 25;
constexpr int CellCount = CellColumns * CellRows;  // 1000
constexpr int PictureWidth = 320;                  // screen pixels
constexpr int PictureHeight = 200;
constexpr int MulticolourWidth = 160;  // multicolour pixels, two screen pixels each

constexpr size_t BitmapSize = 8000;
constexpr size_t ScreenMemorySize = 1000;
constexpr size_t ColourMemorySize = 1000;
// FLI keeps its colour memory and each of its eight screen memories in a
// block of 1,024 bytes, as the machine's memory holds them.
constexpr size_t FliBlockSize = 1024;
constexpr int FliScreenCount = 8;

// Byte 8n + r holds pixel row r of cell n. Multicolour reading: four 2-bit
// codes, leftmost pixel in bits 7 and 6. Hires reading: eight pixels,
// leftmost in bit 7, a 1 bit white.
using CommodoreBitmap = std::array<uint8_t, BitmapSize>;
// Byte n for cell n: high four bits the colour of code 1, low four bits the
// colour of code 2.
using ScreenMemory = std::array<uint8_t, ScreenMemorySize>;
// Byte n for cell n: low four bits the colour of code 3.
using ColourMemory = std::array<uint8_t, ColourMemorySize>;
// Block r gives codes 1 and 2 of pixel row r of every cell (bytes 0 to 999
// of each block are used).
using FliScreenMemories = std::array<std::array<uint8_t, FliBlockSize>, FliScreenCount>;

// The multicolour pixel codes.
constexpr uint8_t CodeBackground = 0;
constexpr uint8_t CodeScreenHigh = 1;
constexpr uint8_t CodeScreenLow = 2;
constexpr uint8_t CodeColourMemory = 3;

// The cell that holds screen pixel (x, y) of the 320 x 200 picture.
constexpr int CellOf(int x, int y) { return (y / 8) * CellColumns + x / 8; }
// The bitmap byte that holds screen pixel (x, y).
constexpr size_t BitmapOffset(int x, int y) {
  return static_cast<size_t>(8 * CellOf(x, y) + y % 8);
}
// The 2-bit code of multicolour pixel m (0 to 159) in its bitmap byte.
constexpr uint8_t MulticolourCode(uint8_t bitmap_byte, int m) {
  return static_cast<uint8_t>((bitmap_byte >> (6 - 2 * (m % 4))) & 3);
}
// Puts code `code` of multicolour pixel m into its bitmap byte.
constexpr uint8_t WithMulticolourCode(uint8_t bitmap_byte, int m, uint8_t code) {
  const int shift = 6 - 2 * (m % 4);
  return static_cast<uint8_t>((bitmap_byte & ~(3 << shift)) | ((code & 3) << shift));
}
// True when hires pixel x (0 to 319) is set in its bitmap byte.
constexpr bool HiresBit(uint8_t bitmap_byte, int x) { return (bitmap_byte >> (7 - x % 8)) & 1; }

// The colour a multicolour code shows in a cell: 0 the background, 1 and 2
// the halves of the screen byte, 3 the low bits of the colour byte. The
// background is passed as it is; the caller decides whether to mask it.
constexpr uint8_t CodeColour(uint8_t code, uint8_t background, uint8_t screen_byte,
                             uint8_t colour_byte) {
  switch (code & 3) {
    case CodeBackground:
      return background;
    case CodeScreenHigh:
      return static_cast<uint8_t>(screen_byte >> 4);
    case CodeScreenLow:
      return static_cast<uint8_t>(screen_byte & 15);
    default:
      return static_cast<uint8_t>(colour_byte & 15);
  }
}

// A Commodore picture file may start with the 2-byte load address that the
// machine's loader reads; these are the ones the writers put there and the
// readers skip.
constexpr size_t LoadAddressSize = 2;

// Koala Painter, 10,001 bytes (after any load address).
namespace koala {
constexpr size_t Bitmap = 0;
constexpr size_t Screen = 8000;
constexpr size_t Colour = 9000;
constexpr size_t Background = 10000;
constexpr size_t Size = 10001;
constexpr uint16_t LoadAddress = 0x6000;
}  // namespace koala

// Advanced Art Studio, 10,016 bytes: the border colour stands after the
// screen memory and the background after it, as that program writes them.
namespace art_studio {
constexpr size_t Bitmap = 0;
constexpr size_t Screen = 8000;
constexpr size_t Border = 9000;
constexpr size_t Background = 9001;
constexpr size_t Colour = 9016;
constexpr size_t Size = 10016;
constexpr uint16_t LoadAddress = 0x2000;
}  // namespace art_studio

// FLI, 17,407 bytes (after any load address): the colour block, the eight
// screen blocks, the bitmap, then unused bytes up to the background, the
// last byte.
namespace fli {
constexpr size_t Colour = 0;
constexpr size_t Screens = 1024;  // block r at Screens + FliBlockSize * r
constexpr size_t Bitmap = 9216;
constexpr size_t Background = 17406;
constexpr size_t Size = 17407;
constexpr uint16_t LoadAddress = 0x3C00;
}  // namespace fli

// FLI as most pictures in the wild carry it, 17,474 bytes with its load
// address: a background colour for each of the 200 raster lines (in a
// 256-byte block), then the colour block, the eight screen blocks and the
// bitmap.
namespace fli_raster {
constexpr size_t LineBackgrounds = 0;  // 200 bytes, then 56 unused
constexpr size_t LineBackgroundCount = 200;
constexpr size_t Colour = 256;
constexpr size_t Screens = 1280;
constexpr size_t Bitmap = 9472;
constexpr size_t Size = 17472;
constexpr uint16_t LoadAddress = 0x3B00;
}  // namespace fli_raster

// Hires, the bitmap alone.
namespace hires {
constexpr size_t Bitmap = 0;
constexpr size_t Size = 8000;
constexpr uint16_t LoadAddress = 0x2000;
}  // namespace hires

// The scratch files through which a conversion reaches the viewer, in the
// private scratch folder. The three multicolour files together are the
// Koala layout without its background byte; FFLI.tmp is the FLI layout
// without load address.
namespace scratch {
inline constexpr std::string_view MulticolourBitmap = "FBits.tmp";  // 8,000: CommodoreBitmap
inline constexpr std::string_view MulticolourColour = "Kolory1.tmp";  // 1,000: ColourMemory
inline constexpr std::string_view MulticolourScreen = "Kolory2.tmp";  // 1,000: ScreenMemory
inline constexpr std::string_view Fli = "FFLI.tmp";                   // 17,407
inline constexpr std::string_view Hires = "Hires.tmp";                // 8,000, hires reading
}  // namespace scratch

}  // namespace mirvolt
