/*
 * Checks how a small picture of Commodore colours is turned into a square icon of a given size. A
 * picture that fits is enlarged by a whole factor and centred, a larger one is thinned by leaving
 * out columns and rows, and what is left over is filled with a see-through margin. The tests work
 * out the expected source pixel for each place on their own and compare it with the result of
 * MakeProgramIcon. Its error text has to be checked before the icon is used.
 */
#include "app/program_icon.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "state/app_state.h"

namespace mirvolt {
namespace {

// A picture in which neighbouring pixels differ, so that a pixel taken from
// the wrong place shows.
std::vector<uint8_t> Pattern(int width, int height) {
  // Going right adds 7 and going down adds 3, modulo 16, so direct neighbours differ and each
  // value stays a valid colour from 0 to 15.
  std::vector<uint8_t> colours;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) colours.push_back(static_cast<uint8_t>((x * 7 + y * 3) % 16));
  return colours;
}

// Pixels are stored row by row; x and y must lie within the icon, as nothing here checks them.
uint8_t IconAt(const PalettedPicture& icon, int x, int y) {
  return icon.pixels[static_cast<size_t>(y * icon.width + x)];
}

TEST(ProgramIconTest, EachPixelBecomesAWholeBlockCentredWithASeeThroughMargin) {
  struct Case {
    int width, height, size;
    int block, left, top;
  };
  // The block is the icon size divided by the longer side, rounded down, and the odd pixel of
  // margin goes right or below. For the logo, 256 / 71 gives 3; it then covers 213 x 204, leaving
  // 43 and 52, so it starts at 21 and 26.
  const Case cases[] = {
      {71, 68, 256, 3, 21, 26},  // the logo in the large icon
      {2, 1, 64, 32, 0, 16},
      {1, 3, 64, 21, 21, 0},
      {64, 64, 64, 1, 0, 0},
  };
  for (const Case& c : cases) {
    const auto colours = Pattern(c.width, c.height);
    const IconResult result = MakeProgramIcon(c.width, c.height, colours, c.size);
    ASSERT_TRUE(result.ok()) << result.error;
    const PalettedPicture& icon = result.icon;
    ASSERT_EQ(icon.width, c.size);
    ASSERT_EQ(icon.height, c.size);
    for (int y = 0; y < c.size; ++y) {
      for (int x = 0; x < c.size; ++x) {
        const int source_x = x - c.left, source_y = y - c.top;
        // Has to be settled before the division below: it rounds towards zero, so -1 / 3 would
        // give 0 and a margin pixel would pass for column 0.
        const bool inside = source_x >= 0 && source_x < c.width * c.block && source_y >= 0 &&
                            source_y < c.height * c.block;
        const uint8_t expected =
            inside
                ? colours[static_cast<size_t>((source_y / c.block) * c.width + source_x / c.block)]
                : IconMargin;
        ASSERT_EQ(IconAt(icon, x, y), expected)
            << c.width << " x " << c.height << " in " << c.size << " at (" << x << ", " << y << ")";
      }
    }
  }
}

TEST(ProgramIconTest, ALargerPictureKeepsTheNearestPixelsInOrder) {
  // The logo in the small icon: 71 x 68 thinned to 64 x 61, one row of
  // margin above.
  const auto colours = Pattern(71, 68);
  const IconResult result = MakeProgramIcon(71, 68, colours, 64);
  ASSERT_TRUE(result.ok()) << result.error;
  const PalettedPicture& icon = result.icon;
  // The height shrinks with the width: 68 * 64 / 71 gives 61 rows. Of the 3 left over, one lies
  // above and two below, in rows 62 and 63.
  for (int x = 0; x < 64; ++x) {
    EXPECT_EQ(IconAt(icon, x, 0), IconMargin) << x;
    EXPECT_EQ(IconAt(icon, x, 62), IconMargin) << x;
    EXPECT_EQ(IconAt(icon, x, 63), IconMargin) << x;
  }
  // Each icon pixel is a source pixel, taken from columns and rows that
  // move on by one or two: nothing blended, nothing out of order.
  int previous_x = -1;
  for (int x = 0; x < 64; ++x) {
    // Takes the source pixel under the middle of the icon pixel: x = 0 gives 71 / 128 = 0, and x =
    // 63 gives 127 * 71 / 128 = 70. Starting previous_x at -1 lets the first column count as a
    // step of one.
    const int source_x = (2 * x + 1) * 71 / 128;
    EXPECT_TRUE(source_x - previous_x == 1 || source_x - previous_x == 2) << x;
    previous_x = source_x;
    for (int y = 0; y < 61; ++y) {
      const int source_y = (2 * y + 1) * 68 / 122;
      ASSERT_EQ(IconAt(icon, x, y + 1), colours[static_cast<size_t>(source_y * 71 + source_x)])
          << "(" << x << ", " << y << ")";
    }
  }
  // Together with the steps checked above, this shows that the columns run right across the
  // picture to its last one.
  EXPECT_EQ(previous_x, 70);
}

TEST(ProgramIconTest, TheColourTableIsTheCommodorePaletteAsShownAndASeeThroughEntry) {
  const IconResult result = MakeProgramIcon(1, 1, std::vector<uint8_t>{5}, 64);
  ASSERT_TRUE(result.ok()) << result.error;
  ASSERT_EQ(result.icon.colours.size(), 17u);
  EXPECT_EQ(result.icon.transparent, IconMargin);
  for (size_t i = 0; i < 16; ++i) {
    const PaletteEntry& c = CommodorePalette[i];
    // Stretches 0 to 63 over 0 to 255, multiplying before dividing: 32 becomes 8160 / 63 = 129.
    // With 255 / 63 worked out first, 63 would end at 252 and white would be missed.
    const std::array<uint8_t, 3> shown = {static_cast<uint8_t>(c.red * 255 / 63),
                                          static_cast<uint8_t>(c.green * 255 / 63),
                                          static_cast<uint8_t>(c.blue * 255 / 63)};
    EXPECT_EQ(result.icon.colours[i], shown) << "colour " << i;
  }
  EXPECT_EQ((result.icon.colours[1]), (std::array<uint8_t, 3>{255, 255, 255}));
}

TEST(ProgramIconTest, AFaultyPictureIsRefusedWithAReason) {
  struct Case {
    const char* what;
    int width, height, size;
    std::vector<uint8_t> colours;
    const char* reason;
  };
  // Each case breaks one rule only. With no width, 0 x 1 asks for 0 pixels and 0 are given, so the
  // pixel count alone would not refuse it; in the last case 16 is one past the highest colour.
  const Case cases[] = {
      {"no width", 0, 1, 64, {}, "cannot become an icon"},
      {"no icon size", 1, 1, 0, {1}, "cannot become an icon"},
      {"too few pixels", 2, 2, 64, {1, 2, 3}, "holds 3 pixels, not 4"},
      {"not a Commodore colour", 2, 1, 64, {1, 16}, "colour 16 is not a Commodore colour"},
  };
  for (const Case& c : cases) {
    const IconResult result = MakeProgramIcon(c.width, c.height, c.colours, c.size);
    // Looks for a part of the message, so its other words may change. A picture accepted by
    // mistake has an empty error and fails here too.
    EXPECT_NE(result.error.find(c.reason), std::string::npos) << c.what << ": " << result.error;
  }
}

}  // namespace
}  // namespace mirvolt
