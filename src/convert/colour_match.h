// Colour matching: every PC colour is shown and converted as one of the 16
// Commodore colours, chosen by the colour treatment (ConversionMode).
//
// The rule: the distance between two colours is the sum of the absolute
// differences of red, green and blue in 6-bit units, unweighted. A colour
// counts as grey when red equals the mean of its three components (the sum
// is three times red). "Color" offers all 16 colours, but only the grey ones
// to a grey PC colour; "Grey Scale" only the grey ones; "Black & White" black
// and white. Of the candidates the nearest wins, and of equally near ones the
// lowest colour number.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "platform/graphics.h"

namespace mirvolt {

// PC palette index to Commodore colour, for the picture loaded last under
// the treatment chosen then.
using ColourMapTable = std::array<uint8_t, 256>;
extern ColourMapTable ColourMap;

// True when the sum of the three components is three times red.
bool CountsAsGrey(PaletteEntry colour);
// The sum of the absolute per-channel differences.
int ColourDistance(PaletteEntry a, PaletteEntry b);
// The Commodore colour that `colour` is shown as under `mode` (ModeColour,
// ModeGreyScale or ModeBlackWhite), `commodore` being the 16 colours.
uint8_t MatchColour(PaletteEntry colour, uint8_t mode,
                    const std::array<PaletteEntry, 16>& commodore);

// Maps all 256 entries of BmpPalette into ColourMap under App.ConversionMode,
// against App.DisplayPalette, and sets true-colour matching up for the same
// treatment and colours (anew only when either has changed).
void BuildColourMap();
// The Commodore colour of one true-colour pixel (6-bit units), under the
// treatment and colours of the last BuildColourMap: the 16 distances are
// summed side by side from a table per channel, with no cache to fill.
uint8_t MatchTrueColour(PaletteEntry colour);
// MatchTrueColour of each pixel of a row of 8-bit blue, green and red, as
// far as both the row and `colours` reach, taking the top 6 bits of each.
void MatchTrueColourRow(std::span<const uint8_t> bgr, std::span<uint8_t> colours);

}  // namespace mirvolt
