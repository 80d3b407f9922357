// What a conversion takes and what it gives, as plain data: the picture of
// the original panel on one side, the Commodore picture on the other. A
// conversion neither reads nor draws the screen, so that the program's
// panel and a picture decoded without a screen can feed the same one.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "commodore/layouts.h"
#include "picture/picture_builder.h"
#include "state/app_state.h"

namespace mirvolt {

// The panel's picture area: screen columns 18 to 337, rows 44 to 243.
constexpr int PanelPictureWidth = PictureWidth;
constexpr int PanelPictureHeight = PictureHeight;

// The picture a conversion starts from, 320 x 200 screen pixels, rows from
// the top. `shown` holds the Commodore colour number the panel shows at each
// pixel. `colours` holds the picture's own colour there, 8 bits a channel,
// placed as the panel places it (doubled columns outside "Black & White");
// where the picture did not draw, the colour the panel shows, and `covered`
// is 0. Both are empty when the conversion asked does not need them.
struct PanelPicture {
  std::vector<uint8_t> shown;
  std::vector<Rgb8> colours;
  std::vector<uint8_t> covered;

  uint8_t Shown(int x, int y) const {
    return shown[static_cast<size_t>(y * PanelPictureWidth + x)];
  }
  bool HasColours() const { return !colours.empty(); }
};

// A Koala multicolour picture: 160 x 200 pixels in cells of 4 x 8, each
// cell showing the picture's background and three colours of its own.
struct MulticolourPicture {
  CommodoreBitmap bitmap{};
  ScreenMemory screen{};
  ColourMemory colour{};
  uint8_t background = 0;
};

// An FLI picture as "FFLI.tmp" holds it: colour block, eight screen
// blocks, bitmap, unused bytes and the background, the last byte.
using FliFileImage = std::array<uint8_t, fli::Size>;

// Each kind of picture decoded into 320 x 200 colour numbers, rows from the
// top: every pixel in the colour its code stands for in its cell (or cell
// row), which is what the converted panel shows.
std::vector<uint8_t> MulticolourPixels(const MulticolourPicture& picture);
std::vector<uint8_t> FliPixels(const FliFileImage& image);
std::vector<uint8_t> HiresPixels(const CommodoreBitmap& bitmap);

}  // namespace mirvolt
