/*
 * Opens small BMPs built in memory, draws them into the main screen's original panel and compares
 * the screen with values worked out from the stored rows. Show takes a picture through the whole
 * path: screen and reader reset, bytes opened, colour map built, panel drawn. The tests then look
 * at single pixels or hand ExpectPanel a function for the whole area. The picture sits at the
 * panel's lower left, with row r at y 243 - r and its first column at x 18. Screen, reader, App
 * and pointer are shared state, so a test sets them up again before it draws.
 */
#include "picture/original_panel.h"

#include <gtest/gtest.h>

#include <string>

#include "bmp_test_support.h"
#include "platform/devices.h"
#include "ui/window.h"

namespace mirvolt {
namespace {

using testing_bmp::BuildBmp;
using testing_bmp::Rgb;
using testing_bmp::StoreRows;
using testing_bmp::TestBmp;

// The colour StartMainScreen fills the panel with; a pixel the drawing leaves alone keeps it.
constexpr int Background = 12;

// Loads a picture built in memory as the load sequence does: panel cleared,
// headers read, colours matched, panel drawn.
BmpResult Show(const TestBmp& bmp, uint8_t mode = ModeColour) {
  // Static, so the bytes stay alive after Show returns, until the next call replaces them.
  static std::vector<uint8_t> held;
  testing_bmp::StartMainScreen(mode);
  // The label is drawn from this name; the last label test expects "BMP name: PICTURE".
  App.PictureName = "PICTURE";
  held = BuildBmp(bmp);
  const BmpResult opened = OpenBmpBytes(held);
  // A refused picture leaves the panel cleared: nothing is matched or drawn after a failed open.
  if (!opened.ok()) return opened;
  BuildColourMap();
  return DrawOriginalPanel();
}

// Checks every pixel of the cleared panel area, (16, 43)-(338, 243), against
// expected(x, y); the frame around it must stay as it was.
void ExpectPanel(const std::function<int(int, int)>& expected, const std::string& what) {
  int wrong = 0;
  for (int y = 43; y <= 243; ++y) {
    for (int x = 16; x <= 338; ++x) {
      const int want = expected(x, y);
      // The count goes up only on a mismatch and runs on past five, so the log stays short while
      // the check below still gives the total out of 323 x 201 pixels.
      if (GetPixel(x, y) != want && ++wrong <= 5) {
        ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") is " << GetPixel(x, y)
                      << ", expected " << want;
      }
    }
  }
  EXPECT_EQ(wrong, 0) << what;
}

// Left edge and lowest row are fixed because pictures are anchored at the lower left; only the
// right edge and the top depend on size, mode and clipping. A top of 44 means all 200 rows are in
// use.
bool InPicture(int x, int y, int right, int top) {
  return x >= 18 && x <= right && y >= top && y <= 243;
}

// In "Color" a picture pixel is two screen columns wide, so 160 of the 320 stored columns reach
// from x 18 to 337.
TEST(OriginalPanel, A320By200EightBitPictureFillsThePanelWithItsLeftHalfDoubled) {
  TestBmp bmp;
  bmp.width = 320;
  bmp.height = 200;
  bmp.colours = testing_bmp::CommodoreColours(256);
  bmp.pixel_data = StoreRows(320, 200, 8, [](int x, int row) { return (x + row) % 256; });
  ASSERT_TRUE(Show(bmp).ok());
  ExpectPanel(
      [](int x, int y) {
        if (!InPicture(x, y, 337, 44)) return Background;
        // The table repeats every 16 entries and 256 is a multiple of 16, so the stored % 256
        // drops out. At (20, 242) the picture pixel is x 1, row 1, which shows colour 2.
        return ((x - 18) / 2 + (243 - y)) % 16;
      },
      "320 x 200 in Color");
}

TEST(OriginalPanel, ShortAndTallPicturesFillTheLowestRows) {
  for (const int height : {100, 260}) {
    TestBmp bmp;
    bmp.width = 8;
    bmp.height = height;
    bmp.colours = testing_bmp::CommodoreColours(256);
    // Row r shows colour r % 11, never the background's 12.
    bmp.pixel_data = StoreRows(8, height, 8, [](int, int row) { return row % 11; });
    ASSERT_TRUE(Show(bmp).ok());
    // 100 rows start at y 144; of 260 rows the lowest 200 show and the upper 60 are cut off at y
    // 44.
    const int top = height >= 200 ? 44 : 244 - height;
    ExpectPanel(
        [top](int x, int y) {
          if (!InPicture(x, y, 33, top)) return Background;
          return (243 - y) % 11;
        },
        std::to_string(height) + " rows");
  }
}

TEST(OriginalPanel, EachDepthFillsItsColumnsUpToTheClipEdge) {
  struct Case {
    const char* name;
    uint16_t bits;
    uint8_t mode;
    // 400 pixels are wider than the panel in either mode, so the clip edge and not the picture's
    // width decides the last column.
    int width;
    int last_column;  // the rightmost column drawn
  } cases[] = {
      {"8 bits in Color", 8, ModeColour, 400, 337},
      {"8 bits in Black & White: column 337 untouched", 8, ModeBlackWhite, 400, 336},
      {"4 bits in Color: the byte at 334 fills up to 337", 4, ModeColour, 400, 337},
      {"4 bits in Black & White", 4, ModeBlackWhite, 400, 337},
      {"1 bit in Color: 20 bytes a row", 1, ModeColour, 400, 337},
      {"1 bit in Black & White: 40 bytes a row", 1, ModeBlackWhite, 400, 337},
      {"24 bits in Color", 24, ModeColour, 400, 337},
      {"32 bits in Black & White", 32, ModeBlackWhite, 400, 336},
  };
  for (const Case& c : cases) {
    TestBmp bmp;
    bmp.width = c.width;
    bmp.height = 3;
    bmp.bits = c.bits;
    // Black and white pixels in turn; as true colour 0x000000 and 0xFFFFFF.
    if (c.bits <= 8) bmp.colours = {Rgb{0, 0, 0}, Rgb{255, 255, 255}};
    auto value = [&c](int x, int) -> uint32_t {
      const uint32_t white = static_cast<uint32_t>(x % 2);
      return c.bits >= 24 ? white * 0xFFFFFF : white;
    };
    bmp.pixel_data = StoreRows(c.width, 3, c.bits, value);
    ASSERT_TRUE(Show(bmp, c.mode).ok()) << c.name;
    // Screen columns per picture pixel: one in "Black & White", two otherwise.
    const int step = c.mode == ModeBlackWhite ? 1 : 2;
    ExpectPanel(
        [&](int x, int y) {
          if (!InPicture(x, y, c.last_column, 241)) return Background;
          return ((x - 18) / step) % 2;
        },
        c.name);
  }
}

TEST(OriginalPanel, RowsFollowTheirStrideAndFillBytesAreNotDrawn) {
  struct Case {
    uint16_t bits;
    int width;
    // Bytes per stored row, worked out by hand: 101 pixels of 8 bits are 808 bits, rounded up to
    // 26 units of 32 bits, or 104 bytes.
    int stride;
  } cases[] = {{8, 101, 104}, {4, 20, 12}, {1, 100, 16}, {24, 45, 136}, {4, 5, 4}};
  for (const Case& c : cases) {
    TestBmp bmp;
    bmp.width = c.width;
    bmp.height = 4;
    bmp.bits = c.bits;
    if (c.bits <= 8) bmp.colours = testing_bmp::CommodoreColours(1 << c.bits);
    // Colour 1 in row 0 and 3, colour 0 in rows 1 and 2; fill bits all set.
    auto value = [&c](int, int row) -> uint32_t {
      const uint32_t on = row == 0 || row == 3;
      return c.bits == 24 ? on * 0xFFFFFF : on;
    };
    bmp.pixel_data = StoreRows(c.width, 4, c.bits, value);
    // The loop below places the fill bits by c.stride, so the buffer must really have that stride
    // before it is written to.
    ASSERT_EQ(bmp.pixel_data.size(), static_cast<size_t>(4 * c.stride));
    for (int row = 0; row < 4; ++row) {
      // Set the fill bits of each row, which must not show.
      const int used_bits = c.width * c.bits;
      // Bits count from the highest of each byte, as BMP pixels do. For 5 pixels of 4 bits the
      // first fill bit is 20: byte 2, mask 0x08. That sets the low half of byte 2 and the whole of
      // byte 3.
      for (int bit = used_bits; bit < c.stride * 8; ++bit) {
        uint8_t& byte = bmp.pixel_data[static_cast<size_t>(row * c.stride + bit / 8)];
        byte = static_cast<uint8_t>(byte | (0x80 >> (bit % 8)));
      }
    }
    ASSERT_TRUE(Show(bmp).ok()) << c.width << " at " << c.bits;
    // Two screen columns a pixel: 5 pixels end at x 27, 101 pixels at x 219.
    const int right = std::min(337, 18 + 2 * c.width - 1);
    ExpectPanel(
        [&](int x, int y) {
          if (!InPicture(x, y, right, 240)) return Background;
          const int row = 243 - y;
          return row == 0 || row == 3 ? 1 : 0;
        },
        std::to_string(c.width) + " at " + std::to_string(c.bits) + " bits");
  }
}

TEST(OriginalPanel, TwoColourPicturesShowTheirTableMatched) {
  // White first: a 0 bit shows white, the right way round.
  struct Case {
    std::vector<Rgb> table;
    int zero_colour;
    int one_colour;
  } cases[] = {
      {{Rgb{255, 255, 255}, Rgb{0, 0, 0}}, 1, 0},
      {{Rgb{0, 0, 0}, Rgb{255, 255, 255}}, 0, 1},
      {{Rgb{180, 20, 20}, Rgb{0, 0, 200}}, 2, 6},
  };
  for (const Case& c : cases) {
    TestBmp bmp;
    bmp.width = 16;
    bmp.bits = 1;
    bmp.colours = c.table;
    // Eight 0 bits, then eight 1 bits. Doubled, they cover x 18 to 33 and x 34 to 49; the checks
    // below read both ends of each run.
    bmp.pixel_data = StoreRows(16, 1, 1, [](int x, int) { return x < 8 ? 0 : 1; });
    ASSERT_TRUE(Show(bmp).ok());
    EXPECT_EQ(GetPixel(18, 243), c.zero_colour);
    EXPECT_EQ(GetPixel(33, 243), c.zero_colour);
    EXPECT_EQ(GetPixel(34, 243), c.one_colour);
    EXPECT_EQ(GetPixel(49, 243), c.one_colour);
  }
}

TEST(OriginalPanel, TrueColourPixelsMatchLikePaletteEntriesUnderEachTreatment) {
  const uint32_t colours[] = {0x000064, 0x282828, 0x285000, 0xFFFFFF, 0xB41414,
                              0x804020, 0x7C7C80, 0x0000FC, 0xF0F050, 0x3CF03C};
  for (const uint16_t bits : {uint16_t{24}, uint16_t{32}}) {
    for (const uint8_t mode : {ModeColour, ModeGreyScale, ModeBlackWhite}) {
      TestBmp bmp;
      bmp.width = 10;
      bmp.bits = bits;
      bmp.pixel_data = StoreRows(10, 1, bits, [&](int x, int) { return colours[x]; });
      ASSERT_TRUE(Show(bmp, mode).ok());
      const int step = mode == ModeBlackWhite ? 1 : 2;
      for (int x = 0; x < 10; ++x) {
        const uint32_t rgb = colours[x];
        // The top six bits of each channel, the range of a PaletteEntry: 0x804020 becomes (32, 16,
        // 8). The expected colour then comes from the same MatchColour call for 24 and 32 bits.
        const PaletteEntry six_bit{static_cast<uint8_t>(rgb >> 18 & 63),
                                   static_cast<uint8_t>(rgb >> 10 & 63),
                                   static_cast<uint8_t>(rgb >> 2 & 63)};
        EXPECT_EQ(GetPixel(18 + step * x, 243), MatchColour(six_bit, mode, App.DisplayPalette))
            << bits << " bits, mode " << int{mode} << ", pixel " << x;
      }
    }
  }
}

// The same index 150 is shown twice: first inside a full white table, where it gives colour 1,
// then past a table of 100 white entries, where it must give 0 and not white.
TEST(OriginalPanel, EntriesBeyondTheColoursUsedShowBlack) {
  TestBmp white;
  white.colours.assign(256, Rgb{255, 255, 255});
  white.pixel_data = {150, 0, 0, 0};
  ASSERT_TRUE(Show(white).ok());
  EXPECT_EQ(GetPixel(18, 243), 1);
  TestBmp bmp;
  bmp.colours_used = 100;
  bmp.colours.assign(100, Rgb{255, 255, 255});
  bmp.pixel_data = {150, 0, 0, 0};
  ASSERT_TRUE(Show(bmp).ok());
  EXPECT_EQ(GetPixel(18, 243), 0);
}

TEST(OriginalPanel, TopDownAndRunLengthPicturesShowTheRightWayUp) {
  TestBmp top_down;
  top_down.width = 2;
  // A negative height marks rows stored from the top down, so the last stored row, the 5s, must
  // land at y 243.
  top_down.height = -2;
  top_down.colours = testing_bmp::CommodoreColours(16);
  top_down.pixel_data = {7, 7, 0, 0, 5, 5, 0, 0};  // the top row first
  ASSERT_TRUE(Show(top_down).ok());
  EXPECT_EQ(GetPixel(18, 243), 5);
  EXPECT_EQ(GetPixel(18, 242), 7);

  TestBmp rle4;
  rle4.width = 4;
  rle4.height = 2;
  rle4.bits = 4;
  rle4.compression = BmpRle4;
  rle4.colours = testing_bmp::CommodoreColours(16);
  // Four pixels alternating 2 and 7, end of line, four pixels of 9, end of picture. The first line
  // is the lowest. Four doubled pixels end at x 25, so x 26 keeps the background.
  rle4.pixel_data = {4, 0x27, 0, 0, 4, 0x99, 0, 1};
  ASSERT_TRUE(Show(rle4).ok());
  EXPECT_EQ(GetPixel(18, 243), 2);
  EXPECT_EQ(GetPixel(20, 243), 7);
  EXPECT_EQ(GetPixel(25, 242), 9);
  EXPECT_EQ(GetPixel(26, 242), Background);
}

// The label as it should look: the area cleared and the text drawn with
// its shadow, on an otherwise untouched screen.
std::vector<uint8_t> ExpectedLabel(const std::string& text) {
  testing_bmp::StartMainScreen();
  SetFillStyle(SolidFill, 12);
  Bar(LabelX, LabelY, LabelClearRight, LabelClearBottom);
  DrawShadowText(LabelX, LabelY, 7, 11, text);
  return Screen().pixels;
}

TEST(OriginalPanel, TheLabelNamesThePictureAndIsCutBeforeTheColourBar) {
  struct Case {
    std::string name;
    // Names are cut to 21 characters, and a byte that cannot be shown becomes one question mark
    // each.
    std::string shown;
  } cases[] = {
      {"SUNSET", "BMP name: SUNSET"},
      {"A_VERY_LONG_PICTURE_NAME_INDEED", "BMP name: A_VERY_LONG_PICTURE_N"},
      {"caf\xE9\x01", "BMP name: caf??"},
  };
  for (const Case& c : cases) {
    // Built before the screen is reset below, since ExpectedLabel draws on the same screen that
    // DrawPictureLabel is then tested on.
    const std::vector<uint8_t> expected = ExpectedLabel(c.shown);
    testing_bmp::StartMainScreen();
    // A long name from before must vanish entirely.
    DrawShadowText(LabelX, LabelY, 7, 11, "BMP name: XXXXXXXXXXXXXXXXXXXXX");
    DrawPictureLabel(c.name);
    EXPECT_EQ(Screen().pixels, expected) << c.name;
  }
  // Nothing reaches the colour bar's frame at x 599.
  testing_bmp::StartMainScreen();
  DrawPictureLabel(std::string(40, 'W'));
  for (int y = 70; y <= 100; ++y) {
    for (int x = 599; x < 640; ++x) ASSERT_EQ(GetPixel(x, y), 0) << x << "," << y;
  }
  ClearPictureLabel();
  for (int y = LabelY; y <= LabelClearBottom; ++y) {
    for (int x = LabelX; x <= LabelClearRight; ++x) ASSERT_EQ(GetPixel(x, y), 12) << x << "," << y;
  }
}

TEST(OriginalPanel, DrawingWritesTheLabelAndKeepsThePointerBalanced) {
  TestBmp bmp;
  bmp.pixel_data = {0, 0, 0, 0};
  bmp.colours = testing_bmp::CommodoreColours(256);
  // The screen with only the label on it, taken before Show redraws it. Only the label's area is
  // compared later, because the panel now holds a picture.
  const std::vector<uint8_t> labelled = [] {
    ExpectedLabel("BMP name: PICTURE");
    return Screen().pixels;
  }();
  ResetMouse();
  ShowMouse();
  ASSERT_TRUE(Show(bmp).ok());
  EXPECT_TRUE(MouseVisible());
  for (int x = LabelX; x <= LabelClearRight; ++x) {
    for (int y = LabelY; y <= LabelClearBottom; ++y) {
      const size_t at = static_cast<size_t>(y * 640 + x);
      ASSERT_EQ(Screen().pixels[at], labelled[at]) << x << "," << y;
    }
  }
  // A caller that hid the pointer finds it still hidden, and one show away.
  HideMouse();
  // Hides and shows are counted, so drawing must pair its own. With one hide outstanding
  // beforehand, the single ShowMouse below has to bring the pointer back.
  ASSERT_TRUE(Show(bmp).ok());
  EXPECT_FALSE(MouseVisible());
  ShowMouse();
  EXPECT_TRUE(MouseVisible());
  ResetMouse();
}

TEST(OriginalPanel, WithoutAnOpenPictureNothingIsDrawn) {
  testing_bmp::StartMainScreen();
  // StartMainScreen has reset the reader, so no picture is open. The refusal must come before
  // anything is drawn, the label included.
  const std::vector<uint8_t> before = Screen().pixels;
  EXPECT_FALSE(DrawOriginalPanel().ok());
  EXPECT_EQ(Screen().pixels, before);
}

}  // namespace
}  // namespace mirvolt
