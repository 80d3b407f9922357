// The viewer's picture buffers and the three renderers that draw them into
// the viewer's frame with PlotViewerPixel, cell by cell in file order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "commodore/layouts.h"

namespace mirvolt {

// The multicolour sources (Koala, Art Studio, the current conversion) are
// read into these buffers, which keep their contents between views.
struct ViewerBuffers {
  CommodoreBitmap ViewerBitmap{};
  ScreenMemory ViewerScreenMemory{};
  ColourMemory ViewerColourMemory{};
  uint8_t ViewerBackground = 0;  // the colour of pixel code 0
  // The colours of codes 0 to 3 for the cell (or FLI cell row) being drawn.
  std::array<uint8_t, 4> CellColours{};
};
extern ViewerBuffers Viewer;
void ResetViewerBuffers();

// An FLI picture for one view: the colour block, the eight screen blocks
// and the bitmap block (the bitmap, the unused bytes and the background
// byte, as the 17,407-byte layout ends). Pictures that carry a background
// for each raster line keep them in `line_backgrounds`.
constexpr size_t FliBitmapBlockSize = fli::Size - fli::Bitmap;  // 8,191
struct FliPicture {
  std::array<uint8_t, FliBlockSize> colour{};
  std::array<uint8_t, FliBlockSize * FliScreenCount> screens{};
  std::array<uint8_t, FliBitmapBlockSize> bitmap{};
  bool per_line_background = false;
  std::array<uint8_t, PictureHeight> line_backgrounds{};
};

// A hires picture for one view: the 8,000-byte bitmap.
using HiresPicture = CommodoreBitmap;

// Draws Viewer's buffers: codes 0 to 3 of each cell in ViewerBackground, the
// two halves of the cell's screen byte and the low bits of its colour byte;
// each multicolour pixel two screen pixels wide.
void RenderMulticolour();
// Draws an FLI picture: as RenderMulticolour, but codes 1 and 2 of pixel row
// r come from screen block r, and code 0 is ViewerBackground, or the low
// four bits of the line's own background where the picture has them.
void RenderFli(const FliPicture& picture);
// Draws a hires bitmap: each 1 bit a white pixel, each 0 bit left black.
void RenderHires(const HiresPicture& bitmap);

}  // namespace mirvolt
