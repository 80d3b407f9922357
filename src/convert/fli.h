// The FLI conversion: a multicolour picture in which every pixel row of a
// 4 x 8 cell has two colours of its own, besides the cell's colour-memory
// colour and the black background. The picture is read through a window the
// user moves left by FliOffset screen pixels, so it stands that much further
// right in the result; the three leftmost cell columns are always black. The
// result is drawn into the converted panel and written to "FFLI.tmp".
#pragma once

#include <array>
#include <cstdint>

#include "commodore/layouts.h"
#include "convert/conversion_output.h"

namespace mirvolt {

// Multicolour pixels 0 to 11 (cell columns 0 to 2) are black, not read.
constexpr int FliBlackPixels = 12;
// The background of every FLI conversion.
constexpr uint8_t FliBackground = 0;

// The FLI picture as "FFLI.tmp" holds it: colour block, eight screen
// blocks, bitmap, unused bytes and the background, the last byte.
using FliFileImage = std::array<uint8_t, fli::Size>;

// The x at which multicolour pixel m (12 to 159) of a row is read.
constexpr int FliReadX(int m, int offset) { return PanelLeft + 2 * m - offset; }

// Reads the original panel through the window at `offset`, chooses every
// cell's colour and every cell row's two colours and codes, fills `image`
// (every byte no cell uses is 0) and draws the converted panel, which does
// not move with the offset.
void ConvertFliPanel(int offset, FliFileImage& image);

// The whole conversion at App.FliOffset: App.BackgroundColour set to 0 and
// "FFLI.tmp" replaced. App.ConversionFilesWhole tells whether it was written
// whole; when it was not, the result names it.
ConversionResult ConvertFli();

}  // namespace mirvolt
