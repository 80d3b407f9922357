/*
 * Checks the drawing functions by drawing on the one global screen and reading it back with
 * GetPixel or as a whole. InitGraph comes first in each test: it chooses the mode and starts from
 * black, so nothing is left over from the test before. The mode also decides how many bits of a
 * colour count and how image blocks are laid out.
 */
#include "platform/graphics.h"

#include <gtest/gtest.h>

#include "state/app_state.h"

namespace mirvolt {
namespace {

// Returns a copy, so a picture kept from before stays as it was while drawing goes on.
std::vector<uint8_t> Pixels() { return Screen().pixels; }

void Scribble() {
  // A recognisable pattern of every colour, so that round trips and
  // exclusive-or drawing have something to disturb.
  const int max_colour = CurrentMode() == DisplayMode::Colour256 ? 255 : 15;
  for (int y = 0; y <= GetMaxY(); ++y)
    for (int x = 0; x <= GetMaxX(); ++x) {
      // At (1, 1) the sum is 7 + 13 + 1 = 21, which gives colour 5 with 16 colours and 21 with
      // 256.
      PutPixel(x, y, (x * 7 + y * 13 + x * y) % (max_colour + 1));
    }
}

TEST(Graphics, ModesHaveTheirSizesAndStartBlack) {
  struct Case {
    DisplayMode mode;
    int max_x, max_y;
  } cases[] = {{DisplayMode::Colour16, 639, 479}, {DisplayMode::Colour256, 319, 199}};
  for (const auto& c : cases) {
    InitGraph(c.mode);
    EXPECT_EQ(GetMaxX(), c.max_x);
    EXPECT_EQ(GetMaxY(), c.max_y);
    // One byte is kept for each pixel in both modes, even where a colour needs only four bits.
    EXPECT_EQ(Screen().pixels.size(), static_cast<size_t>((c.max_x + 1) * (c.max_y + 1)));
    EXPECT_EQ(GetPixel(c.max_x, c.max_y), 0);
  }
}

TEST(Graphics, SixteenColourModeShowsColoursThroughRegistersThatAreNotTheirNumbers) {
  InitGraph(DisplayMode::Colour16);
  // Colour 6 is shown through register 20, so setting a colour has to go through this map.
  const DefaultPalette map = GetDefaultPalette();
  EXPECT_EQ(map[6], 20);
  EXPECT_EQ(map[8], 56);
  EXPECT_EQ(map[15], 63);
  SetCommodorePalette();
  // Colour 6 is Commodore blue, wherever its register is.
  const auto shown = ShownColour(Screen(), 6);
  // Registers hold 0 to 63 and shown colours 0 to 255: 50 * 255 / 63 is 202 in whole numbers.
  EXPECT_EQ(shown, (std::array<uint8_t, 3>{0, 0, 50 * 255 / 63}));
  // Register 6 itself was not the one changed.
  EXPECT_NE(GetRGBPalette(6), CommodorePalette[6]);
  // Reads the registers back through the same map, so App.DisplayPalette is in order of colour
  // number and not of register.
  ReadDisplayPalette();
  for (size_t i = 0; i < 16; ++i) EXPECT_EQ(App.DisplayPalette[i], CommodorePalette[i]) << i;
}

TEST(Graphics, TwoFiftySixColourModeStartsWithTheStandardTable) {
  InitGraph(DisplayMode::Colour256);
  EXPECT_EQ(GetRGBPalette(1), (PaletteEntry{0, 0, 42}));
  EXPECT_EQ(GetRGBPalette(6), (PaletteEntry{42, 21, 0}));
  EXPECT_EQ(GetRGBPalette(31), (PaletteEntry{63, 63, 63}));  // top of the grey ramp
  EXPECT_EQ(GetRGBPalette(32), (PaletteEntry{0, 0, 63}));    // the colour ring starts at blue
  EXPECT_EQ(GetRGBPalette(40), (PaletteEntry{63, 0, 0}));
  EXPECT_EQ(GetRGBPalette(48), (PaletteEntry{0, 63, 0}));
  EXPECT_EQ(GetRGBPalette(255), (PaletteEntry{0, 0, 0}));
}

TEST(Graphics, ExclusiveOrLinesDrawnTwiceLeaveTheScreenUnchanged) {
  InitGraph(DisplayMode::Colour16);
  Scribble();
  const auto before = Pixels();
  SetWriteMode(XorPut);
  SetColor(15);
  // Besides plain lines there are one that leaves the screen on both sides and one that is a
  // single point.
  const int lines[][4] = {{42, 44, 42, 243}, {0, 0, 639, 479}, {600, 10, 3, 400},
                          {-20, 5, 700, 9}, {10, 10, 10, 10}};
  for (int pass = 0; pass < 2; ++pass) {
    for (const auto& l : lines) Line(l[0], l[1], l[2], l[3]);
    Rectangle(100, 100, 200, 150);
    // The screen must differ after the first pass, or lines that draw nothing would pass the test.
    if (pass == 0) {
      EXPECT_NE(Pixels(), before);
    }
  }
  EXPECT_EQ(Pixels(), before);
}

TEST(Graphics, LinesBarsAndRectanglesIncludeBothEnds) {
  InitGraph(DisplayMode::Colour16);
  SetColor(2);
  Line(10, 5, 20, 5);
  EXPECT_EQ(GetPixel(10, 5), 2);
  EXPECT_EQ(GetPixel(20, 5), 2);
  EXPECT_EQ(GetPixel(21, 5), 0);
  SetFillStyle(SolidFill, 3);
  // Both corners belong to the bar: 3 columns by 2 rows make 6 pixels. The count below looks one
  // pixel further on each side, so a bar too large is noticed.
  Bar(30, 30, 32, 31);
  int filled = 0;
  for (int y = 29; y <= 32; ++y) {
    for (int x = 29; x <= 33; ++x) filled += GetPixel(x, y) == 3;
  }
  EXPECT_EQ(filled, 6);
  // The outline takes the colour from SetColor, 2, and not the fill colour 3; the inside stays
  // black.
  Rectangle(50, 50, 53, 52);
  EXPECT_EQ(GetPixel(53, 52), 2);
  EXPECT_EQ(GetPixel(51, 51), 0);
}

TEST(Graphics, DrawingOutsideTheScreenIsClipped) {
  InitGraph(DisplayMode::Colour16);
  SetFillStyle(SolidFill, 5);
  Bar(-100, -100, 10000, 10000);
  PutPixel(-1, 0, 7);
  PutPixel(640, 479, 7);
  SetColor(7);
  // This diagonal starts far outside but passes through (0, 0), so clipping must keep its course:
  // the pixel there is 7 and no longer the bar's 5.
  Line(-500, -500, 1200, 1200);
  OutTextXY(630, 475, "XYZ");
  EXPECT_EQ(GetPixel(0, 0), 7);
  // Reading outside the screen gives 0, though the bar was asked to cover that point too.
  EXPECT_EQ(GetPixel(-1, 0), 0);
  EXPECT_EQ(Screen().pixels.size(), 640u * 480u);
  const auto block = GetImage(600, 440, 700, 520);  // partly off screen
  // Nothing is compared after these two calls; they run a block over the top left and bottom right
  // corners, where a write outside the picture could happen.
  PutImage(-50, -50, block);
  PutImage(630, 470, block);
}

TEST(Graphics, GetPixelReturnsExactlyTheColourLastDrawn) {
  InitGraph(DisplayMode::Colour16);
  for (int c = 0; c < 16; ++c) {
    PutPixel(c, 0, c);
    EXPECT_EQ(GetPixel(c, 0), c);
  }
  PutPixel(0, 1, 0x1F);  // only four bits exist in this mode
  EXPECT_EQ(GetPixel(0, 1), 15);
  InitGraph(DisplayMode::Colour256);
  PutPixel(1, 1, 200);
  EXPECT_EQ(GetPixel(1, 1), 200);
}

TEST(Graphics, APixelRowDrawsAsItsPixelsOneByOneWouldClipped) {
  InitGraph(DisplayMode::Colour16);
  const std::vector<uint8_t> colours = {1, 2, 0x13, 4};
  // The row starts at -2, so its first two colours fall off the left edge and the third, 0x13,
  // lands on x = 0, cut to four bits: 3.
  PutPixelRow(-2, 5, colours);
  EXPECT_EQ(GetPixel(0, 5), 0x13 & 15);
  EXPECT_EQ(GetPixel(1, 5), 4);
  EXPECT_EQ(GetPixel(2, 5), 0);
  PutPixelRow(638, 6, colours);
  EXPECT_EQ(GetPixel(638, 6), 1);
  EXPECT_EQ(GetPixel(639, 6), 2);
  // The generation tells whether the screen was changed, so a row wholly above or below it must
  // leave the number alone.
  const uint64_t before = Screen().generation;
  PutPixelRow(0, 480, colours);
  PutPixelRow(0, -1, colours);
  EXPECT_EQ(Screen().generation, before) << "nothing drawn, nothing changed";
  PutPixelRow(100, 7, colours);
  EXPECT_GT(Screen().generation, before);
}

TEST(Graphics, ImageBlocksRoundTripInBothModes) {
  for (const DisplayMode mode : {DisplayMode::Colour16, DisplayMode::Colour256}) {
    InitGraph(mode);
    Scribble();
    const auto reference = Pixels();
    const auto columns = static_cast<size_t>(GetMaxX() + 1);
    // Widths that end inside a byte and on a byte edge.
    for (const int width : {1, 7, 8, 9, 71}) {
      const auto block = GetImage(5, 6, 5 + width - 1, 6 + 20);
      // The block covers rows 6 to 26, both included, and its length must agree with what
      // ImageSize works out for the same corners.
      ASSERT_EQ(block.size(), ImageSize(5, 6, 5 + width - 1, 26));
      SetFillStyle(SolidFill, 0);
      // The whole screen is blacked first, so what is found inside afterwards can only come from
      // the block, and anything outside it is an overrun.
      Bar(0, 0, GetMaxX(), GetMaxY());
      PutImage(5, 6, block);
      for (int y = 0; y <= GetMaxY(); ++y)
        for (int x = 0; x <= GetMaxX(); ++x) {
          const bool inside = x >= 5 && x < 5 + width && y >= 6 && y <= 26;
          const int expected =
              inside ? reference[static_cast<size_t>(y) * columns + static_cast<size_t>(x)] : 0;
          ASSERT_EQ(GetPixel(x, y), expected) << "mode " << int(mode) << " width " << width;
        }
      // Puts the pattern back for the next width, which is again compared with the same reference.
      for (size_t i = 0; i < reference.size(); ++i)
        PutPixel(static_cast<int>(i % columns), static_cast<int>(i / columns), reference[i]);
    }
  }
}

TEST(Graphics, PutImageReadsThePlaneLayoutOfStoredPictures) {
  InitGraph(DisplayMode::Colour16);
  // A 10 x 1 picture: W = 9, H = 0, then four plane rows of 2 bytes each,
  // colour bit 3 first. Pixel 0 is colour 9 (planes 8 and 1), pixel 9 is 6.
  const std::vector<uint8_t> block = {9,    0,     0, 0,
                                      0x80, 0x00,  // bit 3
                                      0x00, 0x40,  // bit 2
                                      0x00, 0x40,  // bit 1
                                      0x80, 0x00,  // bit 0
                                      0,    0};
  // Four bytes of header, four planes of 2 bytes and 2 closing bytes make 14.
  ASSERT_EQ(block.size(), ImageSize(0, 0, 9, 0));
  PutImage(100, 200, block);
  EXPECT_EQ(GetPixel(100, 200), 9);
  // Pixel 9 is the second bit from the left in the second byte of each plane, 0x40. It is set in
  // the planes for 4 and 2, which make 6.
  EXPECT_EQ(GetPixel(109, 200), 6);
  for (int x = 101; x < 109; ++x) EXPECT_EQ(GetPixel(x, 200), 0);
}

}  // namespace
}  // namespace mirvolt
