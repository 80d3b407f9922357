#include "ui/window.h"

#include "platform/devices.h"
#include "platform/graphics.h"
#include "ui/bitmap_font.h"

namespace mirvolt {

const std::array<uint8_t, 16> EdgeColourTable = {15, 0, 10, 15, 10, 13, 14, 9,
                                                 7,  8, 7,  0,  15, 7,  0,  1};

WindowSaveSlot WindowSave;

namespace {

// The shade of a window's outer edge; frames and the inner panel use black.
constexpr int WindowShadeColour = 11;
constexpr int FrameShadeColour = 0;
// The checkered shadow is this wide and starts this far from the window's
// top and left, so that it looks cast to the lower right.
constexpr int ShadowSize = 10;
// The inner panel's edges lie this far inside the window's.
constexpr int PanelInset = 5;

int Highlight(int colour) { return EdgeColourTable[static_cast<size_t>(colour & 15)]; }

}  // namespace

void DrawWindow(int x1, int y1, int x2, int y2, int top, int bottom, int colour, bool shadow,
                bool save) {
  SetWriteMode(CopyPut);
  // The saved area always takes in the shadow strips, shadow or not. It is
  // taken before this routine hides the pointer: the caller has hidden it,
  // so the pointer is not in the copy.
  if (save) {
    WindowSave.x = x1;
    WindowSave.y = y1;
    WindowSave.block = GetImage(x1, y1, x2 + ShadowSize, y2 + ShadowSize);
  }
  SetFillStyle(SolidFill, colour);
  Bar(x1, y1, x2, y2);

  SetLineStyle(0, 0, 1);
  HideMouse();
  const int highlight = Highlight(colour);
  SetColor(highlight);
  Line(x1, y1, x1, y2);
  Line(x1, y1, x2, y1);
  SetColor(WindowShadeColour);
  Line(x1 + 1, y2, x2, y2);
  Line(x2, y1, x2, y2);

  // The sunken inner panel: its face is the window's own colour.
  const int left = x1 + PanelInset, right = x2 - PanelInset;
  const int panel_top = y1 + PanelInset + top, panel_bottom = y2 - PanelInset - bottom;
  SetColor(FrameShadeColour);
  Line(left, panel_top, left, panel_bottom);
  Line(left + 1, panel_top, left + 1, panel_bottom);
  Line(left, panel_top, right, panel_top);
  Line(left, panel_top + 1, right, panel_top + 1);
  SetColor(highlight);
  Line(left + 1, panel_bottom, right, panel_bottom);
  Line(right, panel_top + 1, right, panel_bottom);

  if (shadow) {
    FillChecker(x2 + 1, y1 + ShadowSize, x2 + ShadowSize + 1, y2 + 1, 0);
    FillChecker(x1 + ShadowSize, y2 + 1, x2 + ShadowSize + 1, y2 + ShadowSize + 1, 0);
  }
  ShowMouse();
}

void RestoreWindow() {
  HideMouse();
  // With nothing saved there is nothing to put back; the hide and show still
  // pair up.
  if (!WindowSave.block.empty()) {
    PutImage(WindowSave.x, WindowSave.y, WindowSave.block, CopyPut);
    std::vector<uint8_t>().swap(WindowSave.block);
  }
  ShowMouse();
}

void DrawFrame(int x1, int y1, int x2, int y2, int style, int colour) {
  HideMouse();
  const bool sunken = style == FrameSunken;
  SetColor(sunken ? FrameShadeColour : Highlight(colour));
  Line(x1, y1, x1, y2);
  Line(x1, y1, x2, y1);
  Line(x1 + 1, y1, x1 + 1, y2);
  Line(x1, y1 + 1, x2, y1 + 1);
  SetColor(sunken ? Highlight(colour) : FrameShadeColour);
  Line(x1, y2, x2, y2);
  Line(x2, y1, x2, y2);
  ShowMouse();
}

void FillChecker(int x1, int y1, int x2, int y2, int colour) {
  for (int y = y1; y < y2; ++y) {
    // The first x of the row with x + y odd; (x + y) & 1 holds for negative
    // sums too.
    const int first = ((x1 + y) & 1) ? x1 : x1 + 1;
    for (int x = first; x < x2; x += 2) PutPixel(x, y, colour);
  }
}

void DrawShadowText(int x, int y, int colour, int shadow_colour, std::string_view text) {
  SetColor(shadow_colour);
  OutTextXY(x + 1, y + 1, text);
  SetColor(colour);
  OutTextXY(x, y, text);
}

void DrawFontText(int x, int y, int colour, int shadow_colour, std::string_view text) {
  DrawBitmapText(x + 1, y + 1, shadow_colour, text);
  DrawBitmapText(x, y, colour, text);
}

// Each set bit of a glyph plots one pixel in the colour, replacing what was
// there; clear bits leave the screen alone, so the background shows through.
// The drawing colour and the write mode are not touched. A character whose
// code lies outside 32 to 167, or whose record is empty, draws nothing and
// takes only the one-pixel gap; an empty text draws nothing at all.
int DrawBitmapText(int x, int y, int colour, std::string_view text) {
  for (const char c : text) {
    const BitmapGlyph glyph = GlyphOf(static_cast<unsigned char>(c));
    for (int r = 0; r < glyph.height; ++r) {
      const unsigned mask = glyph.rows[static_cast<size_t>(r)];
      for (int k = 0; mask >> k != 0; ++k) {
        if (mask >> k & 1u) PutPixel(x + k, y + r, colour);
      }
    }
    x += glyph.width + 1;
  }
  return x;
}

int BitmapTextWidth(std::string_view text) {
  int width = 0;
  for (const char c : text) width += GlyphOf(static_cast<unsigned char>(c)).width + 1;
  return width;
}

namespace {

// One arrowhead with its tip at (x, y): pointing left for d = +1 and right
// for d = -1, or, turned, up for d = +1 and down for d = -1.
void ArrowH(int x, int y, int colour, int d) {
  Line(x, y, x + 10 * d, y + 4 * d);
  Line(x, y, x + 10 * d, y - 4 * d);
  Line(x + 4 * d, y, x + 8 * d, y + 3 * d);
  Line(x + 4 * d, y, x + 8 * d, y - 3 * d);
  PutPixel(x + 2 * d, y, colour);
  PutPixel(x + 3 * d, y, colour);
}

void ArrowV(int x, int y, int colour, int d) {
  Line(x, y, x + 4 * d, y + 10 * d);
  Line(x, y, x - 4 * d, y + 10 * d);
  Line(x, y + 4 * d, x + 3 * d, y + 8 * d);
  Line(x, y + 4 * d, x - 3 * d, y + 8 * d);
  PutPixel(x, y + 2 * d, colour);
  PutPixel(x, y + 3 * d, colour);
}

}  // namespace

// The second figure of a double arrow lies 9 pixels further right or lower,
// whichever way the arrows point.
void DrawDoubleArrowH(int x, int y, int colour, int direction) {
  SetColor(colour);
  ArrowH(x, y, colour, direction);
  ArrowH(x + 9, y, colour, direction);
}

void DrawDoubleArrowV(int x, int y, int colour, int direction) {
  SetColor(colour);
  ArrowV(x, y, colour, direction);
  ArrowV(x, y + 9, colour, direction);
}

void DrawArrowV(int x, int y, int colour, int direction) {
  SetColor(colour);
  ArrowV(x, y, colour, direction);
}

}  // namespace mirvolt
