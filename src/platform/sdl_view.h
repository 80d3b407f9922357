// Where the screen sits in the window and how window positions map back to
// screen pixels. Every mode fills the same 4:3 picture area, as a monitor
// showed each of them: 640 x 480 with square pixels, 320 x 200 and the
// 640 x 400 text page with taller ones. A window of another shape gets black
// bars. Pure functions, testable without a window.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace mirvolt {

struct ViewRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const ViewRect&, const ViewRect&) = default;
};

// The picture area in a window (or drawable) of the given size: the largest
// 4:3 rectangle that fits, centred.
ViewRect PictureArea(int window_width, int window_height);

// The screen pixel under a window position, for a screen of
// `screen_width` x `screen_height` pixels shown in `area`. Positions in the
// bars map to the nearest edge pixel.
struct ScreenPoint {
  int x = 0;
  int y = 0;
  friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};
ScreenPoint WindowToScreen(int window_x, int window_y, const ViewRect& area, int screen_width,
                           int screen_height);
// The window position at the centre of a screen pixel; WindowToScreen of it
// gives the pixel back whenever a screen pixel covers at least one window
// position.
ScreenPoint ScreenToWindow(int screen_x, int screen_y, const ViewRect& area, int screen_width,
                           int screen_height);

// The window scale to open with: DefaultWindowScale unless the usable
// desktop is too small for it, then the largest whole number that fits (at
// least 1). The window shows 640 x 480 pixels times the scale.
constexpr int DefaultWindowScale = 2;
int WindowScale(int usable_width, int usable_height);

// The program's pointer: a white arrow with a black outline, its tip at the
// top left. Each row is one screen row; ' ' is transparent.
constexpr int PointerWidth = 11;
constexpr int PointerHeight = 16;
extern const std::array<const char*, PointerHeight> PointerShape;

// Draws the pointer with its tip at (x, y) into a frame of 32-bit pixels
// (0xAARRGGBB), `pitch` pixels a row, clipped to the frame.
void DrawPointer(uint32_t* frame, int width, int height, int pitch, int x, int y);

// The pointer as an image for the system's colour cursor: every screen pixel
// of the arrow as `scale` x `scale` pixels, so that it has the size of the
// scaled screen; (PointerWidth * scale) x (PointerHeight * scale) pixels,
// 0xAARRGGBB, transparent (0) around the arrow.
std::vector<uint32_t> PointerImage(int scale);

}  // namespace mirvolt
