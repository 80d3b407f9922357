// Dithering for the batch converter: once a converter has chosen every
// cell's colours from the panel as always, each pixel's code can be chosen
// again from the picture's own colours, by a 4 x 4 Bayer matrix or by
// Floyd-Steinberg error diffusion in 6-bit red, green and blue. Only the
// colours a pixel's cell (or cell row, in FLI) holds are ever chosen, so
// the result is a legal picture of its format.
//
// The program's own screens start at "none"; OTHER's "Dither" switch and
// the batch converter's --dither choose another.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "commodore/layouts.h"
#include "convert/panel_picture.h"
#include "platform/graphics.h"

namespace mirvolt {

// The dithering asked for, App.Dither, by the name the converters' callers
// set it under; resetting puts it back to "none".
struct ConversionOptions {
  DitherMethod& dither;
};
extern ConversionOptions ConversionSettings;
void ResetConversionOptions();

// "none", "ordered" or "error", as a command line names them.
std::optional<DitherMethod> DitherByName(std::string_view name);

// The codes a pixel may take and the colours they show: colours[c] for
// code c, c below count. A count of 1 keeps the pixel at code 0.
struct CodeChoice {
  std::array<uint8_t, 4> colours{};
  int count = 4;
};

// A pixel that DitherCodes leaves with the code it had.
constexpr uint8_t KeepCode = 0xFF;

// Chooses a code for each of width x 200 pixels, row by row from the top:
// source[i] is the pixel's own colour, choices(x, y) its cell's codes.
// Where `covered` (when not empty) is 0 no picture was drawn: the pixel gets
// KeepCode and takes no part in the diffusion, so the panel around a small
// picture converts as it always does. Distances are those of colour
// matching, against App.DisplayPalette.
std::vector<uint8_t> DitherCodes(DitherMethod method, int width,
                                 std::span<const PaletteEntry> source,
                                 const std::function<CodeChoice(int x, int y)>& choices,
                                 std::span<const uint8_t> covered = {});

// The codes of a converted picture chosen again by `method`, among the
// colours it gave each cell, from the picture's own colours in `panel`
// (FLI's read through the window at `offset`). They do nothing under
// "none".
void DitherMulticolour(DitherMethod method, const PanelPicture& panel,
                       MulticolourPicture& picture);
void DitherFli(DitherMethod method, const PanelPicture& panel, int offset, FliFileImage& image);
void DitherHires(DitherMethod method, const PanelPicture& panel, CommodoreBitmap& bitmap);

}  // namespace mirvolt
