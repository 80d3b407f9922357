/*
 * Relates a window of any shape to the 4:3 picture inside it, and draws the arrow pointer either
 * into a frame or as a cursor image. PictureArea gives the rectangle that WindowToScreen and
 * ScreenToWindow then take, so both directions must be given the same area and screen size to
 * agree. Both pointer functions read the one PointerShape table. Nothing here keeps state between
 * calls.
 */
#include "platform/sdl_view.h"

#include <algorithm>

namespace mirvolt {

namespace {

constexpr int BaseWidth = 640, BaseHeight = 480;
constexpr uint32_t PointerWhite = 0xFFFFFFFF;
// The alpha byte is 0xFF, so the black outline stays distinct from the 0 that marks transparent
// pixels in PointerImage.
constexpr uint32_t PointerBlack = 0xFF000000;

// Rounds down also for negative numerators (positions left of the area).
int FloorDiv(int64_t numerator, int64_t denominator) {
  int64_t quotient = numerator / denominator;
  // Division truncates towards zero, so an inexact negative result is one too high: -5 / 2 gives
  // -2 and becomes -3.
  if ((numerator % denominator != 0) && ((numerator < 0) != (denominator < 0))) --quotient;
  return static_cast<int>(quotient);
}

}  // namespace

// Each row must hold PointerWidth characters, because the drawing functions index every column
// without checking the string's length.
const std::array<const char*, PointerHeight> PointerShape = {
    "X          ",  //
    "XX         ",  //
    "X.X        ",  //
    "X..X       ",  //
    "X...X      ",  //
    "X....X     ",  //
    "X.....X    ",  //
    "X......X   ",  //
    "X.......X  ",  //
    "X........X ",  //
    "X.....XXXXX",  //
    "X..X..X    ",  //
    "X.X X..X   ",  //
    "XX  X..X   ",  //
    "     X..X  ",  //
    "      XX   ",  //
};

ViewRect PictureArea(int window_width, int window_height) {
  if (window_width <= 0 || window_height <= 0) return {};
  // The narrower limit wins: a 1000 x 600 window allows 800 for its height, giving 800 x 600 at x
  // = 100; 640 x 600 stays 640 wide, giving 640 x 480 at y = 60.
  const int width = std::min(window_width, static_cast<int>(int64_t{window_height} * 4 / 3));
  const int height = static_cast<int>(int64_t{width} * 3 / 4);
  return {(window_width - width) / 2, (window_height - height) / 2, width, height};
}

ScreenPoint WindowToScreen(int window_x, int window_y, const ViewRect& area, int screen_width,
                           int screen_height) {
  if (area.width <= 0 || area.height <= 0) return {};
  const int x = FloorDiv(int64_t{window_x - area.x} * screen_width, area.width);
  const int y = FloorDiv(int64_t{window_y - area.y} * screen_height, area.height);
  return {std::clamp(x, 0, screen_width - 1), std::clamp(y, 0, screen_height - 1)};
}

ScreenPoint ScreenToWindow(int screen_x, int screen_y, const ViewRect& area, int screen_width,
                           int screen_height) {
  if (screen_width <= 0 || screen_height <= 0) return {area.x, area.y};
  // The pixel's centre, rounded down; where that falls short of the pixel
  // (a pixel not much wider than one window position), its first position.
  const auto centre = [](int pixel, int start, int size, int pixels) {
    const int64_t middle = (int64_t{pixel} * 2 + 1) * size / (int64_t{pixels} * 2);
    // The first window position inside the pixel, rounded up. With 320 pixels over 400 positions,
    // pixel 1 has middle 1, which maps back to pixel 0; first is 2, which maps back to 1.
    const int64_t first = (int64_t{pixel} * size + pixels - 1) / pixels;
    return start + static_cast<int>(std::max(middle, first));
  };
  return {centre(screen_x, area.x, area.width, screen_width),
          centre(screen_y, area.y, area.height, screen_height)};
}

int WindowScale(int usable_width, int usable_height) {
  int scale = DefaultWindowScale;
  // Stops at 1 even when 640 x 480 does not fit either.
  while (scale > 1 && (BaseWidth * scale > usable_width || BaseHeight * scale > usable_height))
    --scale;
  return scale;
}

void DrawPointer(uint32_t* frame, int width, int height, int pitch, int x, int y) {
  for (int row = 0; row < PointerHeight; ++row) {
    const int frame_y = y + row;
    if (frame_y < 0 || frame_y >= height) continue;
    for (int column = 0; column < PointerWidth; ++column) {
      const int frame_x = x + column;
      if (frame_x < 0 || frame_x >= width) continue;
      const char cell = PointerShape[static_cast<size_t>(row)][column];
      if (cell == ' ') continue;
      // The pitch counts pixels, not bytes, and may exceed the width.
      frame[static_cast<size_t>(frame_y) * static_cast<size_t>(pitch) +
            static_cast<size_t>(frame_x)] = cell == 'X' ? PointerBlack : PointerWhite;
    }
  }
}

std::vector<uint32_t> PointerImage(int scale) {
  scale = std::max(scale, 1);
  const int width = PointerWidth * scale, height = PointerHeight * scale;
  std::vector<uint32_t> image(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Dividing by the scale repeats each cell: at scale 2, x = 0 and x = 1 both read column 0.
      const char cell = PointerShape[static_cast<size_t>(y / scale)][x / scale];
      if (cell != ' ')
        image[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
            cell == 'X' ? PointerBlack : PointerWhite;
    }
  return image;
}

}  // namespace mirvolt
