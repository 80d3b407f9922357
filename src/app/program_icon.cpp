#include "app/program_icon.h"

#include <algorithm>

#include "state/app_state.h"

namespace mirvolt {
namespace {

// 6-bit colour units as the display shows them in 8 bits, 63 becoming 255.
uint8_t Shown(uint8_t units) { return static_cast<uint8_t>((units & 63) * 255 / 63); }

// The source pixel that output pixel `at` of `scaled` shows, of `source`
// pixels: the one under the output pixel's centre.
int Nearest(int at, int scaled, int source) {
  return static_cast<int>((2 * static_cast<long>(at) + 1) * source /
                          (2 * static_cast<long>(scaled)));
}

}  // namespace

IconResult MakeProgramIcon(int width, int height, std::span<const uint8_t> colours, int size) {
  IconResult result;
  if (width <= 0 || height <= 0 || size <= 0) {
    result.error = "a picture of " + std::to_string(width) + " x " + std::to_string(height) +
                   " pixels cannot become an icon of " + std::to_string(size);
    return result;
  }
  if (colours.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) {
    result.error = "the picture holds " + std::to_string(colours.size()) + " pixels, not " +
                   std::to_string(width * height);
    return result;
  }
  if (const auto bad = std::ranges::find_if(colours, [](uint8_t c) { return c >= IconMargin; });
      bad != colours.end()) {
    result.error = "colour " + std::to_string(*bad) + " is not a Commodore colour";
    return result;
  }

  const int longer = std::max(width, height);
  const int block = size / longer;
  // A whole block size keeps every pixel the same size; only a picture
  // larger than the icon is thinned out to the nearest pixels.
  const int scaled_width = block >= 1 ? width * block : std::max(1, width * size / longer);
  const int scaled_height = block >= 1 ? height * block : std::max(1, height * size / longer);
  const int left = (size - scaled_width) / 2;
  const int top = (size - scaled_height) / 2;

  PalettedPicture& icon = result.icon;
  icon.width = size;
  icon.height = size;
  for (const PaletteEntry& colour : CommodorePalette)
    icon.colours.push_back({Shown(colour.red), Shown(colour.green), Shown(colour.blue)});
  icon.colours.push_back({0, 0, 0});
  icon.transparent = IconMargin;
  icon.pixels.assign(static_cast<size_t>(size) * static_cast<size_t>(size), IconMargin);
  for (int y = 0; y < scaled_height; ++y) {
    const int source_y = Nearest(y, scaled_height, height);
    for (int x = 0; x < scaled_width; ++x) {
      const int source_x = Nearest(x, scaled_width, width);
      icon.pixels[static_cast<size_t>((top + y) * size + left + x)] =
          colours[static_cast<size_t>(source_y * width + source_x)];
    }
  }
  return result;
}

}  // namespace mirvolt
