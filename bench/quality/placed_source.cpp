/*
 * Draws a picture into a 320 x 200 image through the program's own reader. PlaceSource opens and
 * reads the file, then walks the stored rows and hands each pixel's colour to a Pen, which writes
 * image and mask together. The reader's results sit in BmpInfo, BmpPalette and PictureOrigin, so
 * one placement has to end before the next begins.
 */
#include "quality/placed_source.h"

#include <algorithm>

#include "picture/bmp_reader.h"
#include "picture/original_panel.h"
#include "picture/picture_file.h"

namespace mirvolt_quality {

namespace {

constexpr int Width = 320;
constexpr int Height = 200;
constexpr int FirstRow = mirvolt::PanelBottom - mirvolt::PanelRows + 1;

Rgb Widen(mirvolt::PaletteEntry c) {
  // Spreads 0 to 63 over 0 to 255, rounding down: 63 gives 255, 32 gives 129.
  const auto widen = [](uint8_t v) { return static_cast<uint8_t>((v & 63) * 255 / 63); };
  return Rgb{widen(c.red), widen(c.green), widen(c.blue)};
}

// Walks one stored row as the panel draws it.
struct Pen {
  PlacedSource& placed;
  int row = 0;
  int x = 0;
  int step = 2;
  void Put(Rgb colour) {
    // Clipped column by column, so a wide pixel across an edge is drawn in part; x still moves on
    // by the full step.
    for (int k = 0; k < step; ++k) {
      const int column = x + k - mirvolt::PanelLeft;
      if (column >= 0 && column < Width) {
        placed.image.at(column, row) = colour;
        placed.covered[static_cast<size_t>(row * Width + column)] = 1;
      }
    }
    x += step;
  }
  bool Room() const { return x < mirvolt::PanelClipX; }
};

}  // namespace

PlacedSource PlaceSource(const std::string& path, bool fit, int pixel_width, bool linear) {
  using namespace mirvolt;
  PlacedSource placed;
  placed.image = Image(Width, Height);
  placed.covered.assign(static_cast<size_t>(Width * Height), 0);
  BmpResult result = OpenPictureFile(path, FitRequest{fit, pixel_width, linear});
  PixelBuffer pixels;
  if (result.ok()) result = ReadBmpPixelData(pixels);
  if (!result.ok()) {
    CloseBmpPicture();
    placed.error = result.error;
    return placed;
  }
  const int64_t width = BmpInfo.width;
  const int bits = BmpInfo.bitsPerPixel;
  const bool eight_bit = bits == 24 && BmpInfo.compression == BmpUncompressed;
  // No more pixels than the stored row holds: width 10 at 4 bits with a stride of 4 bytes gives 8.
  const int64_t per_row = bits == 0 ? 0 : std::min<int64_t>(width, pixels.row_stride * 8 / bits);
  const auto count = static_cast<size_t>(std::max<int64_t>(per_row, 0));
  const int rows = std::min(pixels.rows, PanelRows);
  for (int r = 0; r < rows; ++r) {
    // Row 0 is the picture's lowest. A row outside is skipped without ending the loop, as later,
    // higher ones may be inside.
    const int row = PictureOrigin.bottom - r - FirstRow;
    if (row < 0 || row >= Height) continue;
    Pen pen{placed, row, PictureOrigin.left, pixel_width};
    const auto bytes = pixels.Row(r);
    // The panel draws a byte of a 1- or 4-bit picture, or one deeper
    // pixel, when it starts left of the clip.
    if (bits == 8) {
      for (size_t px = 0; px < count && pen.Room(); ++px) pen.Put(Widen(BmpPalette[bytes[px]]));
    } else if (bits == 4) {
      for (size_t b = 0; 2 * b < count && pen.Room(); ++b) {
        pen.Put(Widen(BmpPalette[bytes[b] >> 4]));
        // With an odd count the last low half is padding: of 5 pixels, the third byte gives one.
        if (2 * b + 1 < count) pen.Put(Widen(BmpPalette[bytes[b] & 0x0F]));
      }
    } else if (bits == 1) {
      for (size_t b = 0; 8 * b < count && pen.Room(); ++b)
        for (size_t bit = 0; bit < 8 && 8 * b + bit < count; ++bit)
          pen.Put(Widen(BmpPalette[(bytes[b] >> (7 - bit)) & 1]));
    } else if (eight_bit) {
      for (size_t px = 0; px < count && pen.Room(); ++px)
        pen.Put(Rgb{bytes[3 * px + 2], bytes[3 * px + 1], bytes[3 * px]});
    } else if (bits > 8) {
      for (size_t px = 0; px < count && pen.Room(); ++px)
        pen.Put(Widen(BmpTrueColourPixel(bytes, static_cast<int64_t>(px))));
    }
  }
  CloseBmpPicture();
  return placed;
}

}  // namespace mirvolt_quality
