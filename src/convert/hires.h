// The hires conversion for the "Black & White" treatment: the panel's
// 320 x 200 screen pixels become a bitmap of one bit per pixel, white the
// set bit and every other colour clear. The result is drawn into the
// converted panel and written to "Hires.tmp".
#pragma once

#include "commodore/layouts.h"
#include "convert/conversion_output.h"

namespace mirvolt {

// Reads the original panel cell by cell (8 x 8 screen pixels, left to right
// within a row of cells), fills `bitmap` and draws each pixel at once into
// the converted panel in black or white.
void ConvertHiresPanel(CommodoreBitmap& bitmap);

// The whole conversion: the panel as above and "Hires.tmp" replaced.
// App.ConversionFilesWhole tells whether it was written whole; when it was
// not, the result names it.
ConversionResult ConvertHires();

}  // namespace mirvolt
