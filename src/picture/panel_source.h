// The colours the original panel was drawn from. The panel holds Commodore
// colour numbers only; a conversion that dithers needs the picture's own
// colours at the same places, before they were matched.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "picture/bmp_reader.h"
#include "platform/graphics.h"

namespace mirvolt {

constexpr int PanelSourceWidth = 320;   // screen pixels, columns 18 to 337
constexpr int PanelSourceHeight = 200;  // rows 44 to 243

// For each screen pixel of the panel's picture area, row by row from the
// top: the 6-bit colour of the picture pixel drawn there, placed as the
// panel places it (PictureOrigin, doubled columns, the clipped right edge),
// or, where the picture did not draw, the colour the screen shows there
// now, which `shown` holds as colour numbers (320 x 200, rows from the
// top); `covered` is 1 where the picture drew. `colours8` holds the same
// colours in 8 bits as the file gives them (the screen's colours widened),
// of which `colours` is the 6-bit part. `pixels` is the open picture's
// pixel data, as BmpInfo describes it.
struct PanelSourceGrid {
  std::vector<PaletteEntry> colours;
  std::vector<std::array<uint8_t, 3>> colours8;
  std::vector<uint8_t> covered;
};
PanelSourceGrid PanelSourceColours(const PixelBuffer& pixels, std::span<const uint8_t> shown);
// The same, with what the screen's panel shows now.
PanelSourceGrid PanelSourceColours(const PixelBuffer& pixels);

}  // namespace mirvolt
