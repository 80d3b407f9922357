#include "ui/window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "platform/devices.h"
#include "platform/graphics.h"

namespace mirvolt {
namespace {

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetDevices();
    InitGraph(DisplayMode::Colour16);
    WindowSave = {};
  }
  void TearDown() override { WindowSave = {}; }
};

// Fills the whole screen with a pattern that holds every colour, so that a
// pixel written by mistake shows.
void PaintPattern() {
  for (int y = 0; y <= GetMaxY(); ++y)
    for (int x = 0; x <= GetMaxX(); ++x) PutPixel(x, y, (x * 7 + y * 3) % 16);
}

using Pixels = std::vector<uint8_t>;
Pixels Snapshot() { return Screen().pixels; }
int At(const Pixels& pixels, int x, int y) { return pixels[static_cast<size_t>(y * 640 + x)]; }

std::set<std::pair<int, int>> SetPixels() {
  std::set<std::pair<int, int>> set;
  for (int y = 0; y <= GetMaxY(); ++y)
    for (int x = 0; x <= GetMaxX(); ++x)
      if (GetPixel(x, y) != 0) set.insert({x, y});
  return set;
}

TEST_F(WindowTest, FillCheckerSetsOddPixelsWithExclusiveBounds) {
  FillChecker(0, 0, 4, 2, 9);
  const std::set<std::pair<int, int>> expected = {{1, 0}, {3, 0}, {0, 1}, {2, 1}};
  EXPECT_EQ(SetPixels(), expected);
  // Only the chosen pixels change: the others keep their colours.
  PaintPattern();
  const Pixels before = Snapshot();
  FillChecker(10, 20, 15, 23, 0);
  for (int y = 18; y < 26; ++y)
    for (int x = 8; x < 18; ++x) {
      const bool inside = x >= 10 && x < 15 && y >= 20 && y < 23;
      const int want = inside && (x + y) % 2 == 1 ? 0 : At(before, x, y);
      EXPECT_EQ(GetPixel(x, y), want) << "(" << x << ", " << y << ")";
    }
}

TEST_F(WindowTest, DrawFrameColoursAndThicknessesForBothStyles) {
  struct Case {
    int style;
    int face;
    int top_left;      // colour of the two-pixel top and left edges
    int bottom_right;  // colour of the one-pixel bottom and right edges
  };
  const Case cases[] = {
      {FrameSunken, 12, 0, 15},
      {FrameRaised, 12, 15, 0},
      {FrameSunken, 6, 0, 14},
      {FrameRaised, 2, 10, 0},
  };
  constexpr int x1 = 40, y1 = 30, x2 = 60, y2 = 45, background = 5;
  for (const Case& c : cases) {
    SetFillStyle(SolidFill, background);
    Bar(0, 0, 100, 100);
    DrawFrame(x1, y1, x2, y2, c.style, c.face);
    for (int y = y1 - 2; y <= y2 + 2; ++y)
      for (int x = x1 - 2; x <= x2 + 2; ++x) {
        const bool in_box = x >= x1 && x <= x2 && y >= y1 && y <= y2;
        int want = background;
        if (in_box && (y == y2 || x == x2))
          want = c.bottom_right;
        else if (in_box && (x <= x1 + 1 || y <= y1 + 1))
          want = c.top_left;
        ASSERT_EQ(GetPixel(x, y), want)
            << "style " << c.style << " face " << c.face << " at (" << x << ", " << y << ")";
      }
    // Later callers draw on in the colour of the last two edges.
    EXPECT_EQ(GetColor(), c.bottom_right) << "style " << c.style << " face " << c.face;
  }
}

TEST_F(WindowTest, WindowWithShadowKeepsItsCornersAndNothingBeyond) {
  PaintPattern();
  const Pixels before = Snapshot();
  constexpr int x1 = 100, y1 = 120, x2 = 260, y2 = 200, colour = 4;
  DrawWindow(x1, y1, x2, y2, 12, 0, colour, WithShadow, NoSave);
  for (int y = 0; y <= GetMaxY(); ++y)
    for (int x = 0; x <= GetMaxX(); ++x) {
      const bool right_corner = x > x2 && x <= x2 + 10 && y >= y1 && y < y1 + 10;
      const bool bottom_corner = x >= x1 && x < x1 + 10 && y > y2 && y <= y2 + 10;
      const bool beyond = x < x1 || y < y1 || x > x2 + 10 || y > y2 + 10;
      if (right_corner || bottom_corner || beyond) {
        ASSERT_EQ(GetPixel(x, y), At(before, x, y)) << "(" << x << ", " << y << ")";
      } else if (x > x2 || y > y2) {
        // The shadow strips: black on every other pixel.
        const int want = (x + y) % 2 == 1 ? 0 : At(before, x, y);
        ASSERT_EQ(GetPixel(x, y), want) << "shadow at (" << x << ", " << y << ")";
      }
    }
}

TEST_F(WindowTest, WindowEdgesPanelAndStateLeftBehind) {
  constexpr int x1 = 30, y1 = 70, x2 = 245, y2 = 228, top = 12, bottom = 3, colour = 3;
  const int highlight = EdgeColourTable[colour];
  ASSERT_EQ(highlight, 15);
  SetWriteMode(XorPut);
  SetColor(9);
  DrawWindow(x1, y1, x2, y2, top, bottom, colour, NoShadow, NoSave);

  EXPECT_EQ(GetPixel(x1, 150), highlight);  // outer left
  EXPECT_EQ(GetPixel(100, y1), highlight);  // outer top
  EXPECT_EQ(GetPixel(x2, 150), 11);         // outer right
  EXPECT_EQ(GetPixel(100, y2), 11);         // outer bottom
  EXPECT_EQ(GetPixel(x1, y2), highlight);   // the bottom edge starts one pixel in
  EXPECT_EQ(GetPixel(x1 + 1, y1 + 1), colour);

  const int left = x1 + 5, right = x2 - 5, panel_top = y1 + 5 + top, panel_bottom = y2 - 5 - bottom;
  EXPECT_EQ(GetPixel(left, 150), 0);
  EXPECT_EQ(GetPixel(left + 1, 150), 0);
  EXPECT_EQ(GetPixel(left + 2, 150), colour);
  EXPECT_EQ(GetPixel(100, panel_top), 0);
  EXPECT_EQ(GetPixel(100, panel_top + 1), 0);
  EXPECT_EQ(GetPixel(100, panel_top + 2), colour);
  EXPECT_EQ(GetPixel(100, panel_top - 1), colour);  // the title band is the window's face
  EXPECT_EQ(GetPixel(right, 150), highlight);
  EXPECT_EQ(GetPixel(100, panel_bottom), highlight);
  EXPECT_EQ(GetPixel(100, panel_bottom + 1), colour);
  // At the panel's corners the black edges keep the top left, the right
  // edge starts below the top one, and the bottom edge starts one pixel in.
  EXPECT_EQ(GetPixel(right, panel_top), 0);
  EXPECT_EQ(GetPixel(right, panel_top + 1), highlight);
  EXPECT_EQ(GetPixel(left, panel_bottom), 0);
  EXPECT_EQ(GetPixel(left + 1, panel_bottom), highlight);
  EXPECT_EQ(GetPixel(x2, y1), 11);

  // Drawing colour, copy mode and a solid fill in the window's colour stay set.
  EXPECT_EQ(GetColor(), highlight);
  EXPECT_EQ(GetWriteMode(), CopyPut);
  Bar(400, 400, 401, 401);
  EXPECT_EQ(GetPixel(400, 400), colour);
}

TEST_F(WindowTest, RestoreWindowGivesBackTheScreenExactly) {
  struct Case {
    int x1, y1, x2, y2;
    bool shadow;
  };
  // The last window's shadow strips run off the right and bottom of the screen.
  const Case cases[] = {
      {200, 150, 440, 330, WithShadow},
      {50, 70, 270, 160, NoShadow},
      {500, 400, 635, 475, WithShadow},
  };
  for (const Case& c : cases) {
    PaintPattern();
    const Pixels before = Snapshot();
    DrawWindow(c.x1, c.y1, c.x2, c.y2, 0, 0, 4, c.shadow, SaveBackground);
    ASSERT_NE(Snapshot(), before);
    RestoreWindow();
    EXPECT_EQ(Snapshot(), before) << "window at " << c.x1 << ", " << c.y1;
    EXPECT_TRUE(WindowSave.block.empty());
  }
  // With nothing saved, RestoreWindow changes nothing.
  const Pixels before = Snapshot();
  RestoreWindow();
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(WindowTest, EveryRoutineLeavesThePointerAsItFoundIt) {
  // Routines that hide the pointer must show it again exactly once; the
  // others must not touch it. Either way a caller's own hide still holds
  // afterwards, and its show makes the pointer visible again.
  const std::pair<const char*, std::function<void()>> routines[] = {
      {"DrawWindow", [] { DrawWindow(10, 30, 200, 150, 0, 0, 4, WithShadow, SaveBackground); }},
      {"RestoreWindow", [] { RestoreWindow(); }},
      {"DrawFrame", [] { DrawFrame(10, 10, 50, 20, FrameRaised, 12); }},
      {"FillChecker", [] { FillChecker(0, 0, 30, 30, 0); }},
      {"DrawShadowText", [] { DrawShadowText(5, 5, 1, 0, "Open"); }},
      {"DrawFontText", [] { DrawFontText(5, 5, 1, 0, "Open"); }},
      {"DrawDoubleArrowH", [] { DrawDoubleArrowH(100, 100, 1, 1); }},
      {"DrawDoubleArrowV", [] { DrawDoubleArrowV(100, 100, 1, -1); }},
      {"DrawArrowV", [] { DrawArrowV(100, 100, 1, 1); }},
  };
  for (const auto& [name, draw] : routines) {
    ResetDevices();
    ShowMouse();
    draw();
    EXPECT_TRUE(MouseVisible()) << name;
    HideMouse();
    draw();
    EXPECT_FALSE(MouseVisible()) << name << " showed the pointer the caller had hidden";
    ShowMouse();
    EXPECT_TRUE(MouseVisible()) << name << " left a hide unmatched";
    RestoreWindow();
  }
}

TEST_F(WindowTest, ShadowTextDrawsTheShadowFirstAndLeavesTheColour) {
  // Where the shadow and the text overlap, the text wins.
  DrawShadowText(20, 30, 7, 11, "MI");
  // 'M' has its left stroke in columns 0 and 1 of rows 0 to 6.
  EXPECT_EQ(GetPixel(20, 30), 7);
  EXPECT_EQ(GetPixel(21, 31), 7);
  EXPECT_EQ(GetPixel(22, 35), 11);  // the shadow of row 4, column 1: one right, one down
  EXPECT_EQ(GetPixel(20, 37), 0);
  EXPECT_EQ(GetPixel(21, 37), 11);  // the shadow of the stroke's foot
  EXPECT_EQ(GetColor(), 7);
  // The same text in plain OutTextXY passes gives the same picture.
  const Pixels drawn = Snapshot();
  InitGraph(DisplayMode::Colour16);
  SetColor(11);
  OutTextXY(21, 31, "MI");
  SetColor(7);
  OutTextXY(20, 30, "MI");
  EXPECT_EQ(Snapshot(), drawn);
}

TEST_F(WindowTest, HorizontalArrowsPointTheWayOfTheirDirection) {
  struct Case {
    int direction;
    int least_x, greatest_x;  // the pair's extent for a tip at x = 100
  };
  // The second figure is 9 pixels to the right for either direction.
  const Case cases[] = {{+1, 100, 119}, {-1, 90, 109}};
  for (const Case& c : cases) {
    InitGraph(DisplayMode::Colour16);
    DrawDoubleArrowH(100, 50, 6, c.direction);
    EXPECT_EQ(GetColor(), 6);
    const auto pixels = SetPixels();
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(pixels.begin()->first, c.least_x) << c.direction;
    EXPECT_EQ(pixels.rbegin()->first, c.greatest_x) << c.direction;
    const int d = c.direction;
    for (const int tip : {100, 109}) {
      for (const auto& [dx, dy] : std::vector<std::pair<int, int>>{
               {0, 0}, {2, 0}, {3, 0}, {4, 0}, {10, 4}, {10, -4}, {8, 3}, {8, -3}}) {
        EXPECT_EQ(GetPixel(tip + dx * d, 50 + dy), 6)
            << "direction " << d << " tip " << tip << " offset " << dx << ", " << dy;
      }
    }
    for (const auto& [x, y] : pixels) EXPECT_LE(std::abs(y - 50), 4);
  }
}

TEST_F(WindowTest, VerticalArrowsTurnTheFigureAndDoubleIt) {
  for (const int d : {+1, -1}) {
    InitGraph(DisplayMode::Colour16);
    DrawArrowV(200, 100, 2, d);
    EXPECT_EQ(GetColor(), 2);
    const auto first = SetPixels();
    for (const auto& [dx, dy] : std::vector<std::pair<int, int>>{
             {0, 0}, {0, 2}, {0, 3}, {0, 4}, {4, 10}, {-4, 10}, {3, 8}, {-3, 8}}) {
      EXPECT_EQ(GetPixel(200 + dx * d, 100 + dy * d), 2) << d << ": " << dx << ", " << dy;
    }
    for (const auto& [x, y] : first) {
      EXPECT_LE(std::abs(x - 200), 4);
      EXPECT_LE(std::abs(y - 100), 10);
      EXPECT_EQ((y - 100) * d >= 0, true) << "pointing " << (d > 0 ? "up" : "down");
    }
    InitGraph(DisplayMode::Colour16);
    DrawArrowV(200, 109, 2, d);
    auto both = SetPixels();
    both.insert(first.begin(), first.end());
    InitGraph(DisplayMode::Colour16);
    DrawDoubleArrowV(200, 100, 2, d);
    EXPECT_EQ(SetPixels(), both) << "direction " << d;
  }
}

}  // namespace
}  // namespace mirvolt
