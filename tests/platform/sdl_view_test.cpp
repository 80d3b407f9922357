#include "platform/sdl_view.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <vector>

namespace mirvolt {

void PrintTo(const ViewRect& r, std::ostream* out) {
  *out << r.width << " x " << r.height << " at " << r.x << ", " << r.y;
}
void PrintTo(const ScreenPoint& p, std::ostream* out) { *out << p.x << ", " << p.y; }

namespace {

TEST(SdlViewTest, PictureAreaIsTheLargestCentredFourByThree) {
  struct Case {
    int window_width, window_height;
    ViewRect area;
  } cases[] = {
      {1280, 960, {0, 0, 1280, 960}},
      {1600, 900, {200, 0, 1200, 900}},   // wide: bars left and right
      {1280, 1200, {0, 120, 1280, 960}},  // tall: bars above and below
      {641, 480, {0, 0, 640, 480}},       // an odd pixel goes to the right
      {0, 480, {0, 0, 0, 0}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PictureArea(c.window_width, c.window_height), c.area)
        << c.window_width << " x " << c.window_height;
}

TEST(SdlViewTest, WindowPositionsMapToScreenPixelsThroughTheBars) {
  const ViewRect wide = PictureArea(1600, 900);  // 1200 x 900 at x 200
  struct Case {
    int window_x, window_y, screen_width, screen_height;
    ScreenPoint pixel;
  } cases[] = {
      {200, 0, 640, 480, {0, 0}},
      {201, 1, 640, 480, {0, 0}},
      {1399, 899, 640, 480, {639, 479}},
      {800, 450, 640, 480, {320, 240}},
      {100, 450, 640, 480, {0, 240}},     // in the left bar
      {1500, 950, 640, 480, {639, 479}},  // beyond the right bar and the bottom
      {-30, -30, 640, 480, {0, 0}},       // outside the window, held button
      {1399, 899, 320, 200, {319, 199}},  // the viewer's mode fills the same area
      {800, 450, 320, 200, {160, 100}},
      {800, 449, 640, 400, {320, 199}},  // the text page's taller pixels
  };
  for (const Case& c : cases)
    EXPECT_EQ(WindowToScreen(c.window_x, c.window_y, wide, c.screen_width, c.screen_height),
              c.pixel)
        << c.window_x << ", " << c.window_y << " on " << c.screen_width << " x " << c.screen_height;
}

// Placing the pointer warps the system pointer; the move that comes back
// must land on the same pixel, or the pointer would creep.
TEST(SdlViewTest, PlacedPointerMapsBackToItsPixel) {
  const ViewRect areas[] = {PictureArea(1280, 960), PictureArea(1600, 900), PictureArea(700, 525),
                            PictureArea(640, 480)};
  const int sizes[][2] = {{640, 480}, {320, 200}, {640, 400}};
  for (const ViewRect& area : areas) {
    for (const auto& size : sizes) {
      for (int y = 0; y < size[1]; y += 7) {
        for (int x = 0; x < size[0]; x += 3) {
          const ScreenPoint at = ScreenToWindow(x, y, area, size[0], size[1]);
          ASSERT_EQ(WindowToScreen(at.x, at.y, area, size[0], size[1]), (ScreenPoint{x, y}))
              << "pixel " << x << ", " << y << " in an area " << area.width << " wide";
        }
      }
    }
  }
}

TEST(SdlViewTest, WindowScaleIsTwoUnlessTheDesktopIsTooSmall) {
  EXPECT_EQ(WindowScale(1920, 1040), 2);
  EXPECT_EQ(WindowScale(1366, 740), 1);
  EXPECT_EQ(WindowScale(600, 400), 1);
}

TEST(SdlViewTest, PointerIsAnOutlinedArrowClippedToTheFrame) {
  for (const char* row : PointerShape) ASSERT_EQ(std::strlen(row), size_t{PointerWidth}) << row;
  constexpr uint32_t Background = 0xFF123456;
  constexpr int Width = 20, Height = 20, Pitch = 24;
  std::vector<uint32_t> frame(Pitch * Height, Background);
  DrawPointer(frame.data(), Width, Height, Pitch, 2, 3);
  const auto at = [&](int x, int y) { return frame[static_cast<size_t>(y * Pitch + x)]; };
  EXPECT_EQ(at(2, 3), 0xFF000000u);  // the tip, outlined in black
  EXPECT_EQ(at(3, 5), 0xFFFFFFFFu);  // white inside
  EXPECT_EQ(at(3, 3), Background);   // transparent beside the tip
  EXPECT_EQ(at(1, 3), Background);

  // Near the corner only what lies inside is drawn; the pitch padding stays.
  std::fill(frame.begin(), frame.end(), Background);
  DrawPointer(frame.data(), Width, Height, Pitch, Width - 3, Height - 2);
  EXPECT_EQ(at(Width - 3, Height - 2), 0xFF000000u);
  for (int y = 0; y < Height; ++y)
    for (int x = Width; x < Pitch; ++x) ASSERT_EQ(at(x, y), Background) << x << ", " << y;
  DrawPointer(frame.data(), Width, Height, Pitch, -5, -20);  // wholly outside: nothing
}

TEST(SdlViewTest, TheCursorImageIsTheArrowWithEachPixelScaledUp) {
  for (const int scale : {1, 2, 3}) {
    SCOPED_TRACE(scale);
    const std::vector<uint32_t> image = PointerImage(scale);
    const int width = PointerWidth * scale;
    ASSERT_EQ(image.size(), static_cast<size_t>(width * PointerHeight * scale));
    // Every image pixel is the arrow's pixel it covers, drawn as DrawPointer
    // draws it, and transparent where the arrow is.
    std::vector<uint32_t> arrow(PointerWidth * PointerHeight, 0);
    DrawPointer(arrow.data(), PointerWidth, PointerHeight, PointerWidth, 0, 0);
    for (int y = 0; y < PointerHeight * scale; ++y)
      for (int x = 0; x < width; ++x)
        ASSERT_EQ(image[static_cast<size_t>(y * width + x)],
                  arrow[static_cast<size_t>(y / scale * PointerWidth + x / scale)])
            << x << ", " << y;
  }
  EXPECT_EQ(PointerImage(0), PointerImage(1));  // never smaller than the screen's pixels
  EXPECT_EQ(PointerImage(2)[0], 0xFF000000u);   // the tip, top left
  EXPECT_EQ(PointerImage(2)[2], 0u);
}

}  // namespace
}  // namespace mirvolt
