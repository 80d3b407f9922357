// The multicolour conversion: the picture in the original panel becomes a
// Commodore multicolour picture of 160 x 200 pixels in cells of 4 x 8, each
// cell showing the picture's one background colour and three colours of its
// own. The result is drawn into the converted panel and written to the
// scratch files "FBits.tmp", "Kolory1.tmp" and "Kolory2.tmp".
#pragma once

#include <cstdint>

#include "commodore/layouts.h"
#include "convert/conversion_output.h"
#include "convert/panel_picture.h"

namespace mirvolt {

// The program's own conversion of `panel` (multicolour pixel m of a row is
// the left screen pixel of its pair, x = 2m): the background and every
// cell's colours chosen from the colour numbers the panel shows, and the
// codes chosen again by `dither` from the picture's own colours, which
// `panel` then holds.
//
// The background is the most frequent of the 32,000 pixels read, the lowest
// colour number winning a tie: the colour that, kept out of the cells' own
// three, leaves the most pixels exactly as they are.
MulticolourPicture ClassicMulticolour(const PanelPicture& panel, DitherMethod dither);

// Reads the original panel back from the screen, converts it without
// dithering and draws the converted panel.
void ConvertMulticolourPanel(MulticolourPicture& picture);

// The whole conversion: the panel as above, App.BackgroundColour set, and
// the three scratch files replaced. App.ConversionFilesWhole tells whether
// all three were written whole; when one was not, the result names it.
ConversionResult ConvertMulticolour();

}  // namespace mirvolt
