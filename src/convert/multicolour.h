// The multicolour conversion: the picture in the original panel becomes a
// Commodore multicolour picture of 160 x 200 pixels in cells of 4 x 8, each
// cell showing the picture's one background colour and three colours of its
// own. The result is drawn into the converted panel and written to the
// scratch files "FBits.tmp", "Kolory1.tmp" and "Kolory2.tmp".
#pragma once

#include <cstdint>

#include "commodore/layouts.h"
#include "convert/conversion_output.h"

namespace mirvolt {

struct MulticolourPicture {
  CommodoreBitmap bitmap{};
  ScreenMemory screen{};
  ColourMemory colour{};
  uint8_t background = 0;
};

// Reads the original panel back from the screen (multicolour pixel m of a
// row at x = 18 + 2m), chooses the background and every cell's colours and
// codes, and draws the converted panel.
//
// The background is the most frequent of the 32,000 pixels read, the lowest
// colour number winning a tie: the colour that, kept out of the cells' own
// three, leaves the most pixels exactly as they are.
void ConvertMulticolourPanel(MulticolourPicture& picture);

// The whole conversion: the panel as above, App.BackgroundColour set, and
// the three scratch files replaced. App.ConversionFilesWhole tells whether
// all three were written whole; when one was not, the result names it.
ConversionResult ConvertMulticolour();

}  // namespace mirvolt
