/*
 * Draws decoded picture buffers pixel by pixel, walking the cells left to right and top to bottom,
 * and calls ViewerFrameDrawn once after the last. The multicolour and FLI paths first put a cell's
 * four colours into the shared Viewer.CellColours and then plot bitmap bytes through that table,
 * so the colours must be set before each plot.
 */
#include "commodore/viewer_renderers.h"

#include "commodore/viewer_display.h"

namespace mirvolt {

ViewerBuffers Viewer;

void ResetViewerBuffers() { Viewer = ViewerBuffers{}; }

namespace {

constexpr uint8_t HiresWhite = 1;

// Draws pixel row r of a cell whose top left corner is (x0, y0) from one
// bitmap byte in the multicolour reading, with Viewer.CellColours.
void PlotMulticolourRow(int x0, int y, uint8_t bitmap_byte) {
  for (int m = 0; m < 4; ++m) {
    const uint8_t colour = Viewer.CellColours[MulticolourCode(bitmap_byte, m)];
    PlotViewerPixel(x0 + 2 * m, y, colour);
    PlotViewerPixel(x0 + 2 * m + 1, y, colour);
  }
}

void SetCellColours(uint8_t background, uint8_t screen_byte, uint8_t colour_byte) {
  for (uint8_t code = 0; code < 4; ++code)
    Viewer.CellColours[code] = CodeColour(code, background, screen_byte, colour_byte);
}

}  // namespace

void RenderMulticolour() {
  for (int n = 0; n < CellCount; ++n) {
    // Cell 41 is the second of the second row, so its corner is (8, 8).
    const int x0 = 8 * (n % CellColumns), y0 = 8 * (n / CellColumns);
    const auto cell = static_cast<size_t>(n);
    SetCellColours(Viewer.ViewerBackground, Viewer.ViewerScreenMemory[cell],
                   Viewer.ViewerColourMemory[cell]);
    for (int r = 0; r < 8; ++r)
      PlotMulticolourRow(x0, y0 + r, Viewer.ViewerBitmap[BitmapOffset(x0, y0 + r)]);
  }
  ViewerFrameDrawn();
}

void RenderFli(const FliPicture& picture) {
  for (int n = 0; n < CellCount; ++n) {
    const int x0 = 8 * (n % CellColumns), y0 = 8 * (n / CellColumns);
    const auto cell = static_cast<size_t>(n);
    for (int r = 0; r < 8; ++r) {
      const int y = y0 + r;
      // The line backgrounds are stored as the file had them, so they are masked here;
      // LoadFliBytes has already masked ViewerBackground.
      const uint8_t background =
          picture.per_line_background
              ? static_cast<uint8_t>(picture.line_backgrounds[static_cast<size_t>(y)] & 15)
              : Viewer.ViewerBackground;
      // Set again for each pixel row, since each row has its own screen block: row 3 of cell 41
      // reads byte 3 * 1,024 + 41 = 3,113. The colour byte is the same for all eight rows.
      SetCellColours(background, picture.screens[FliBlockSize * static_cast<size_t>(r) + cell],
                     picture.colour[cell]);
      PlotMulticolourRow(x0, y, picture.bitmap[BitmapOffset(x0, y)]);
    }
  }
  ViewerFrameDrawn();
}

void RenderHires(const HiresPicture& bitmap) {
  for (int n = 0; n < CellCount; ++n) {
    const int x0 = 8 * (n % CellColumns), y0 = 8 * (n / CellColumns);
    for (int r = 0; r < 8; ++r) {
      const uint8_t byte = bitmap[BitmapOffset(x0, y0 + r)];
      // 0 bits plot nothing, so the frame must be black before this runs.
      for (int m = 0; m < 8; ++m)
        if (HiresBit(byte, m)) PlotViewerPixel(x0 + m, y0 + r, HiresWhite);
    }
  }
  ViewerFrameDrawn();
}

}  // namespace mirvolt
