// The FLI conversion: a multicolour picture in which every pixel row of a
// 4 x 8 cell has two colours of its own, besides the cell's colour-memory
// colour and the background (black, or in the best quality the colour that
// fits the picture best). The picture is read through a window the user
// moves left by FliOffset screen pixels, so it stands that much further
// right in the result; the three leftmost cell columns show the background. The
// result is drawn into the converted panel and written to "FFLI.tmp".
#pragma once

#include <array>
#include <cstdint>

#include "commodore/layouts.h"
#include "convert/conversion_output.h"
#include "convert/panel_picture.h"

namespace mirvolt {

// Multicolour pixels 0 to 11 (cell columns 0 to 2) are black, not read.
constexpr int FliBlackPixels = 12;
// The background of every classic FLI conversion.
constexpr uint8_t FliBackground = 0;
// The largest offset the window moves by.
constexpr uint8_t FliOffsetLimit = 24;

// The x at which multicolour pixel m (12 to 159) of a row is read.
constexpr int FliReadX(int m, int offset) { return PanelLeft + 2 * m - offset; }

// The program's own conversion of `panel` read through the window at
// `offset`: every cell's colour and every cell row's two colours and codes
// chosen from the colour numbers the panel shows, every byte no cell uses
// 0, and the codes chosen again by `dither` from the picture's own colours,
// which `panel` then holds. The result does not move with the offset.
FliFileImage ClassicFli(const PanelPicture& panel, int offset, DitherMethod dither);

// Reads the original panel back from the screen, converts it without
// dithering and draws the converted panel.
void ConvertFliPanel(int offset, FliFileImage& image);

// The whole conversion at App.FliOffset: App.BackgroundColour set to the
// picture's background (0 in the classic quality) and
// "FFLI.tmp" replaced. App.ConversionFilesWhole tells whether it was written
// whole; when it was not, the result names it.
ConversionResult ConvertFli();

}  // namespace mirvolt
