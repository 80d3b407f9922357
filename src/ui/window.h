// Windows, frames, checkered fills, arrows and text with a drop shadow: the
// drawing vocabulary of the 640 x 480 screen.
//
// Pointer rule: DrawWindow (for its edges and shadow), RestoreWindow and
// DrawFrame hide the pointer themselves and show it again; the text
// routines, FillChecker and the arrows do not, and rely on the caller.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace mirvolt {

// The highlight colour of a bevel, by face colour.
extern const std::array<uint8_t, 16> EdgeColourTable;

// The one saved window background.
struct WindowSaveSlot {
  int x = 0;
  int y = 0;
  std::vector<uint8_t> block;  // empty when nothing is saved
};
extern WindowSaveSlot WindowSave;

constexpr bool WithShadow = true;
constexpr bool NoShadow = false;
constexpr bool SaveBackground = true;
constexpr bool NoSave = false;
constexpr int FrameSunken = 0;
constexpr int FrameRaised = 1;

// A window over (x1, y1)-(x2, y2): bevelled outer edge, sunken inner panel
// whose top edge is moved down by `top` and bottom edge up by `bottom`,
// an optional checkered shadow, and optionally the background saved first
// (the area includes the 10-pixel shadow strips). Leaves the fill solid in
// `colour`, the drawing colour EdgeColourTable[colour], and copy mode.
void DrawWindow(int x1, int y1, int x2, int y2, int top, int bottom, int colour, bool shadow,
                bool save);
// Puts the saved background back and releases it.
void RestoreWindow();
// A bevel around the rectangle, not filled: two-pixel top and left edges,
// one-pixel bottom and right edges.
void DrawFrame(int x1, int y1, int x2, int y2, int style, int colour);
// Sets the pixels with x1 <= x < x2, y1 <= y < y2 and x + y odd.
void FillChecker(int x1, int y1, int x2, int y2, int colour);
// Text in the built-in 8 x 8 font, first at (x + 1, y + 1) in the shadow
// colour, then at (x, y). Leaves the drawing colour at `colour`.
void DrawShadowText(int x, int y, int colour, int shadow_colour, std::string_view text);
// The same two passes with the program's bitmap font.
void DrawFontText(int x, int y, int colour, int shadow_colour, std::string_view text);
// One pass of the bitmap font at (x, y); returns the x after the text.
int DrawBitmapText(int x, int y, int colour, std::string_view text);
// Width in pixels of a text in the bitmap font (each glyph's width plus the
// one-pixel gap).
int BitmapTextWidth(std::string_view text);

// Arrow figures; direction +1 or -1. H points left for +1, V points up.
void DrawDoubleArrowH(int x, int y, int colour, int direction);
void DrawDoubleArrowV(int x, int y, int colour, int direction);
void DrawArrowV(int x, int y, int colour, int direction);

}  // namespace mirvolt
