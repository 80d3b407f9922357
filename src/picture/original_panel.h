// The original-image panel: the PC picture drawn in Commodore colours into
// the upper panel of the main screen, and its name beside it.
//
// The converters read the panel back pixel by pixel, so what is drawn here
// (colours, doubled columns, the clipped right edge) is what gets converted.
#pragma once

#include <string_view>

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

// Clears the label area and writes "BMP name: " + name, cut where the area
// ends; a character without a glyph is written as "?".
void DrawPictureLabel(std::string_view name);
// Clears the label area, so that no name shows.
void ClearPictureLabel();

}  // namespace mirvolt
