// The original-image panel: the PC picture drawn in Commodore colours into
// the upper panel of the main screen, and its name beside it.
//
// The converters read the panel back pixel by pixel, so what is drawn here
// (colours, doubled columns, the clipped right edge) is what gets converted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "picture/bmp_reader.h"

namespace mirvolt {

// The picture area: the lowest picture row goes to row 243, the ones above
// it up to row 44; columns start at 18. A group of pixels (a byte of a 1-
// or 4-bit picture, one pixel of a deeper one) is drawn only when it starts
// left of column 337.
constexpr int PanelLeft = 18;
constexpr int PanelBottom = 243;
constexpr int PanelClipX = 337;
constexpr int PanelRows = 200;
// The colour the panels are cleared to before a picture is drawn.
constexpr int PanelBackground = 12;

// Where the open picture's first column and lowest row are drawn: the
// panel's own corner, unless the picture was fitted and is centred.
struct PanelOrigin {
  int left = PanelLeft;
  int bottom = PanelBottom;
};
extern PanelOrigin PictureOrigin;

// The "BMP name: " label and the area cleared for it, which ends before the
// frame of the colour bar.
constexpr int LabelX = 350;
constexpr int LabelY = 80;
constexpr int LabelClearRight = 598;
constexpr int LabelClearBottom = 90;
constexpr int LabelColour = 7;
constexpr int LabelShadowColour = 11;

// Reads the pixel data of the picture OpenBmpPicture opened, closes it,
// draws it with ColourMap under App.ConversionMode and writes the label
// "BMP name: " + App.PictureName. Hides the pointer once and shows it once.
// When the pixel data cannot be read nothing is drawn and the system's
// message comes back.
BmpResult DrawOriginalPanel();
// The same for pixel data already read: draws it and the label.
void DrawOriginalPanel(const PixelBuffer& pixels);

// The drawing alone: the rows of `pixels` as BmpInfo describes them. Every
// picture is two screen pixels per picture pixel wide, except in "Black &
// White", where it is one.
void DrawPanelPixels(const PixelBuffer& pixels);

// The picture pixels one stored row gives the panel, left to right, as far
// as the panel draws them: a byte of a 1- or 4-bit picture, or one pixel of
// a deeper one, only while pen.Room() says it starts left of the clip.
// Paletted pixels go to pen.Index, deeper ones to pen.Deep(row, pixel),
// which reads the pixel as it needs it. `width` is the count of pixels the
// row holds.
template <typename Pen>
void WalkPanelRow(std::span<const uint8_t> row, size_t width, int bits, Pen& pen) {
  switch (bits) {
    case 8:
      for (size_t px = 0; px < width && pen.Room(); ++px) pen.Index(row[px]);
      break;
    case 4:
      for (size_t b = 0; 2 * b < width && pen.Room(); ++b) {
        pen.Index(static_cast<uint8_t>(row[b] >> 4));
        if (2 * b + 1 < width) pen.Index(static_cast<uint8_t>(row[b] & 0x0F));
      }
      break;
    case 1:
      for (size_t b = 0; 8 * b < width && pen.Room(); ++b)
        for (size_t bit = 0; bit < 8 && 8 * b + bit < width; ++bit)
          pen.Index(static_cast<uint8_t>((row[b] >> (7 - bit)) & 1));
      break;
    case 16:
    case 24:
    case 32:
      for (size_t px = 0; px < width && pen.Room(); ++px) pen.Deep(row, px);
      break;
    default:
      break;
  }
}

// Pixel `px` of a 16-, 24- or 32-bit row in 6-bit units, as
// BmpTrueColourPixel reads it. `plain` says the open picture has 24 bits
// and no bit-field masks (PlainTrueColour): its pixels are then read
// directly, as the top six bits of their blue, green and red bytes.
inline PaletteEntry PanelTrueColour(std::span<const uint8_t> row, size_t px, bool plain) {
  if (plain && 3 * px + 2 < row.size())
    return PaletteEntry{static_cast<uint8_t>(row[3 * px + 2] >> 2),
                        static_cast<uint8_t>(row[3 * px + 1] >> 2),
                        static_cast<uint8_t>(row[3 * px] >> 2)};
  return BmpTrueColourPixel(row, static_cast<int64_t>(px));
}
inline bool PlainTrueColour() {
  return BmpInfo.bitsPerPixel == 24 && BmpInfo.compression != BmpBitFields;
}

// The count of pixels each row of `pixels` holds for the open picture:
// never its fill bytes.
size_t PanelRowPixels(const PixelBuffer& pixels);

// The colour numbers the panel shows once `pixels` (the open picture's, as
// BmpInfo describes them) are drawn into the cleared panel, without drawing:
// 320 x 200, rows from the top, PanelBackground where the picture does not
// reach. Colour matching must be set up for the picture (BuildColourMap).
std::vector<uint8_t> PanelColourNumbers(const PixelBuffer& pixels);

// Clears the label area and writes "BMP name: " + name, cut where the area
// ends; a character without a glyph is written as "?".
void DrawPictureLabel(std::string_view name);
// Clears the label area, so that no name shows.
void ClearPictureLabel();

}  // namespace mirvolt
