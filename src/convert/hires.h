// The hires conversion for the "Black & White" treatment: the panel's
// 320 x 200 screen pixels become a bitmap of one bit per pixel, white the
// set bit and every other colour clear. The result is drawn into the
// converted panel and written to "Hires.tmp".
#pragma once

#include "commodore/layouts.h"
#include "convert/conversion_output.h"
#include "convert/panel_picture.h"

namespace mirvolt {

// The program's own conversion of `panel`: white sets a pixel's bit, every
// other colour clears it, and with `dither` the bits are chosen again from
// the picture's own colours, which `panel` then holds.
CommodoreBitmap ClassicHires(const PanelPicture& panel, DitherMethod dither);

// Reads the original panel back from the screen, converts it without
// dithering and draws the converted panel.
void ConvertHiresPanel(CommodoreBitmap& bitmap);

// The whole conversion: the panel as above and "Hires.tmp" replaced.
// App.ConversionFilesWhole tells whether it was written whole; when it was
// not, the result names it.
ConversionResult ConvertHires();

}  // namespace mirvolt
