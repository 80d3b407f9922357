// The program's icon for desktop menus: a stored picture scaled into a
// square with crisp pixels, in the Commodore colours as the window shows
// them, the margin see-through.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/png_writer.h"

namespace mirvolt {

// Index of the see-through margin in an icon's colour table; 0 to 15 are the
// Commodore colours.
constexpr uint8_t IconMargin = 16;

struct IconResult {
  PalettedPicture icon;
  std::string error;  // what is wrong with the picture; empty on success
  bool ok() const { return error.empty(); }
};

// Scales a picture of `width` x `height` Commodore colour numbers, row by row
// from the top, into a `size` x `size` icon, centred, its shape kept. Each
// pixel becomes a block of the largest whole size that fits; a picture
// larger than the icon takes the nearest pixel instead, so that no colour is
// ever blended with another.
IconResult MakeProgramIcon(int width, int height, std::span<const uint8_t> colours, int size);

}  // namespace mirvolt
