#include "picture/panel_source.h"

#include <algorithm>

#include "picture/original_panel.h"
#include "state/app_state.h"

namespace mirvolt {

namespace {

constexpr int PanelFirstRow = PanelBottom - PanelRows + 1;

// Walks one stored row as the panel draws it, handing each picture pixel's
// colour to the screen columns it covers.
struct SourcePen {
  PanelSourceGrid& grid;
  int row = 0;  // from the top of the panel
  int x = PanelLeft;
  int step = 2;
  void Put(const std::array<uint8_t, 3>& colour) {
    const PaletteEntry six_bit{static_cast<uint8_t>(colour[0] >> 2),
                               static_cast<uint8_t>(colour[1] >> 2),
                               static_cast<uint8_t>(colour[2] >> 2)};
    for (int k = 0; k < step; ++k) {
      const int column = x + k - PanelLeft;
      if (column >= 0 && column < PanelSourceWidth) {
        const auto at = static_cast<size_t>(row * PanelSourceWidth + column);
        grid.colours[at] = six_bit;
        grid.colours8[at] = colour;
        grid.covered[at] = 1;
      }
    }
    x += step;
  }
  bool Room() const { return x < PanelClipX; }
};

}  // namespace

PanelSourceGrid PanelSourceColours(const PixelBuffer& pixels) {
  PanelSourceGrid grid;
  grid.colours.resize(static_cast<size_t>(PanelSourceWidth * PanelSourceHeight));
  grid.colours8.resize(grid.colours.size());
  grid.covered.assign(grid.colours.size(), 0);
  auto widen = [](uint8_t six_bit) { return static_cast<uint8_t>(six_bit << 2 | six_bit >> 4); };
  for (int y = 0; y < PanelSourceHeight; ++y)
    for (int x = 0; x < PanelSourceWidth; ++x) {
      const auto at = static_cast<size_t>(y * PanelSourceWidth + x);
      const PaletteEntry& shown =
          App.DisplayPalette[static_cast<size_t>(GetPixel(PanelLeft + x, PanelFirstRow + y) & 15)];
      grid.colours[at] = shown;
      grid.colours8[at] = {widen(shown.red), widen(shown.green), widen(shown.blue)};
    }

  const int64_t width = BmpInfo.width;
  const int bits = BmpInfo.bitsPerPixel;
  const int64_t per_row = bits == 0 ? 0 : std::min<int64_t>(width, pixels.row_stride * 8 / bits);
  const auto count = static_cast<size_t>(std::max<int64_t>(per_row, 0));
  const int rows = std::min(pixels.rows, PanelRows);
  for (int r = 0; r < rows; ++r) {
    const int row = PictureOrigin.bottom - r - PanelFirstRow;
    if (row < 0 || row >= PanelSourceHeight) continue;
    SourcePen pen{grid, row, PictureOrigin.left, App.ConversionMode == ModeBlackWhite ? 1 : 2};
    const auto bytes = pixels.Row(r);
    // The same groups and the same bound as the panel's drawing: a byte of
    // a 1- or 4-bit picture, or one deeper pixel, starts left of the clip.
    if (bits == 8) {
      for (size_t px = 0; px < count && pen.Room(); ++px) pen.Put(BmpPalette8[bytes[px]]);
    } else if (bits == 4) {
      for (size_t b = 0; 2 * b < count && pen.Room(); ++b) {
        pen.Put(BmpPalette8[bytes[b] >> 4]);
        if (2 * b + 1 < count) pen.Put(BmpPalette8[bytes[b] & 0x0F]);
      }
    } else if (bits == 1) {
      for (size_t b = 0; 8 * b < count && pen.Room(); ++b)
        for (size_t bit = 0; bit < 8 && 8 * b + bit < count; ++bit)
          pen.Put(BmpPalette8[(bytes[b] >> (7 - bit)) & 1]);
    } else if (bits > 8) {
      for (size_t px = 0; px < count && pen.Room(); ++px)
        pen.Put(BmpTrueColourPixel8(bytes, static_cast<int64_t>(px)));
    }
  }
  return grid;
}

}  // namespace mirvolt
