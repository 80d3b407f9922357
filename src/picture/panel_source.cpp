/*
 * Gives each cell of the panel the colour the picture itself has there, before any matching to the
 * Commodore colours. The grid is first filled from the colour numbers shown on the panel, then the
 * picture is walked over it with the same origin, step and clip as the panel's drawing, and the
 * cells it reaches are overwritten and marked as covered. That agreement is what ties a grid cell
 * to the same pixel on the screen.
 */
#include "picture/panel_source.h"

#include <algorithm>

#include "picture/original_panel.h"
#include "state/app_state.h"

namespace mirvolt {

namespace {

constexpr int PanelFirstRow = PanelBottom - PanelRows + 1;

// Walks one stored row as the panel draws it, handing each picture pixel's
// colour, in 8 bits as the file gives it, to the screen columns it covers.
struct SourcePen {
  PanelSourceGrid& grid;
  int row = 0;  // from the top of the panel
  int x = PanelLeft;
  int step = 2;
  void Put(const std::array<uint8_t, 3>& colour) {
    // Drops the two lowest bits, so 255 becomes 63 and 200 becomes 50.
    const PaletteEntry six_bit{static_cast<uint8_t>(colour[0] >> 2),
                               static_cast<uint8_t>(colour[1] >> 2),
                               static_cast<uint8_t>(colour[2] >> 2)};
    for (int k = 0; k < step; ++k) {
      const int column = x + k - PanelLeft;
      // Cells outside the grid are passed over while x still advances, because a byte of a 1- or
      // 4-bit picture may run beyond the clip.
      if (column >= 0 && column < PanelSourceWidth) {
        const auto at = static_cast<size_t>(row * PanelSourceWidth + column);
        grid.colours[at] = six_bit;
        grid.colours8[at] = colour;
        grid.covered[at] = 1;
      }
    }
    x += step;
  }
  void Index(uint8_t index) { Put(BmpPalette8[index]); }
  void Deep(std::span<const uint8_t> row_bytes, size_t px) {
    Put(BmpTrueColourPixel8(row_bytes, static_cast<int64_t>(px)));
  }
  bool Room() const { return x < PanelClipX; }
};

}  // namespace

// `shown` holds colour numbers row by row from the top; they last only in cells the picture does
// not cover.
PanelSourceGrid PanelSourceColours(const PixelBuffer& pixels, std::span<const uint8_t> shown) {
  PanelSourceGrid grid;
  grid.colours.resize(static_cast<size_t>(PanelSourceWidth * PanelSourceHeight));
  grid.colours8.resize(grid.colours.size());
  grid.covered.assign(grid.colours.size(), 0);
  // Repeats the top two bits at the bottom so that the full range is reached: 63 becomes 255, 32
  // becomes 130, and 0 stays 0.
  auto widen = [](uint8_t six_bit) { return static_cast<uint8_t>(six_bit << 2 | six_bit >> 4); };
  for (size_t at = 0; at < grid.colours.size() && at < shown.size(); ++at) {
    // The mask keeps the index between 0 and 15.
    const PaletteEntry& colour = App.DisplayPalette[static_cast<size_t>(shown[at] & 15)];
    grid.colours[at] = colour;
    grid.colours8[at] = {widen(colour.red), widen(colour.green), widen(colour.blue)};
  }

  const size_t count = PanelRowPixels(pixels);
  const int rows = std::min(pixels.rows, PanelRows);
  for (int r = 0; r < rows; ++r) {
    const int row = PictureOrigin.bottom - r - PanelFirstRow;
    if (row < 0 || row >= PanelSourceHeight) continue;
    SourcePen pen{grid, row, PictureOrigin.left, App.ConversionMode == ModeBlackWhite ? 1 : 2};
    // The same groups and the same bound as the panel's drawing.
    WalkPanelRow(pixels.Row(r), count, BmpInfo.bitsPerPixel, pen);
  }
  return grid;
}

// Takes the colour numbers from the screen as it is at the call, so the panel has to be drawn
// first.
PanelSourceGrid PanelSourceColours(const PixelBuffer& pixels) {
  std::vector<uint8_t> shown(static_cast<size_t>(PanelSourceWidth * PanelSourceHeight));
  for (int y = 0; y < PanelSourceHeight; ++y)
    for (int x = 0; x < PanelSourceWidth; ++x)
      shown[static_cast<size_t>(y * PanelSourceWidth + x)] =
          static_cast<uint8_t>(GetPixel(PanelLeft + x, PanelFirstRow + y));
  return PanelSourceColours(pixels, shown);
}

}  // namespace mirvolt
