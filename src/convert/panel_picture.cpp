/*
 * Turns finished Commodore pictures back into 320 x 200 colour numbers; multicolour and FLI share
 * one decoder and differ only in where a cell's screen byte is found.
 */
#include "convert/panel_picture.h"

#include <algorithm>

namespace mirvolt {

namespace {

// `screen_byte` is given the pixel row as well as the cell, since FLI changes screen block from
// row to row.
std::vector<uint8_t> DecodeMulticolour(const CommodoreBitmap& bitmap, uint8_t background,
                                       auto screen_byte, auto colour_byte) {
  std::vector<uint8_t> pixels(static_cast<size_t>(PictureWidth * PictureHeight));
  for (int y = 0; y < PictureHeight; ++y)
    for (int m = 0; m < MulticolourWidth; ++m) {
      const auto n = static_cast<size_t>(CellOf(2 * m, y));
      const uint8_t code = MulticolourCode(bitmap[BitmapOffset(2 * m, y)], m);
      const uint8_t colour = CodeColour(code, background, screen_byte(n, y), colour_byte(n));
      // A multicolour pixel covers two screen pixels: m = 5 on row 1 fills 330 and 331.
      const auto at = static_cast<size_t>(y * PictureWidth + 2 * m);
      pixels[at] = colour;
      pixels[at + 1] = colour;
    }
  return pixels;
}

}  // namespace

std::vector<uint8_t> MulticolourPixels(const MulticolourPicture& picture) {
  return DecodeMulticolour(
      picture.bitmap, picture.background, [&](size_t n, int) { return picture.screen[n]; },
      [&](size_t n) { return picture.colour[n]; });
}

std::vector<uint8_t> FliPixels(const FliFileImage& image) {
  CommodoreBitmap bitmap;
  std::copy_n(image.begin() + fli::Bitmap, BitmapSize, bitmap.begin());
  // Row y reads screen block y % 8, so row 13 takes its colours from block 5.
  return DecodeMulticolour(
      bitmap, image[fli::Background],
      [&](size_t n, int y) { return image[fli::Screens + FliBlockSize * static_cast<size_t>(y % 8) + n]; },
      [&](size_t n) { return image[fli::Colour + n]; });
}

// The bit itself is stored as the colour number, 1 being white.
std::vector<uint8_t> HiresPixels(const CommodoreBitmap& bitmap) {
  std::vector<uint8_t> pixels(static_cast<size_t>(PictureWidth * PictureHeight));
  for (int y = 0; y < PictureHeight; ++y)
    for (int x = 0; x < PictureWidth; ++x)
      pixels[static_cast<size_t>(y * PictureWidth + x)] = HiresBit(bitmap[BitmapOffset(x, y)], x);
  return pixels;
}

}  // namespace mirvolt
