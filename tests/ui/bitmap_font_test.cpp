#include "ui/bitmap_font.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/devices.h"
#include "platform/graphics.h"
#include "ui/window.h"

namespace mirvolt {
namespace {

// The advances of codes 32 to 126, sixteen to a line, and of the Polish
// letters of the Mazovia code page.
constexpr int AsciiWidths[] = {
    6, 3, 6, 8, 8, 9, 8, 3,  7, 6, 8, 6, 3, 6,  3,  8,  // 32 to 47
    8, 4, 7, 7, 8, 7, 7, 7,  8, 7, 3, 6, 6, 7,  6,  7,  // 48 to 63
    7, 8, 8, 7, 8, 7, 7, 7,  7, 3, 6, 8, 6, 11, 11, 8,  // 64 to 79
    8, 8, 8, 7, 7, 7, 8, 11, 8, 9, 7, 4, 8, 4,  8,  8,  // 80 to 95
    3, 7, 7, 7, 7, 7, 6, 7,  7, 3, 6, 8, 3, 11, 7,  7,  // 96 to 111
    7, 7, 6, 6, 6, 7, 7, 11, 7, 7, 7, 7, 3, 7,  8,      // 112 to 126
};
struct PolishLetter {
  int code;
  int width;
  const char* name;
};
constexpr PolishLetter PolishLetters[] = {
    {134, 8, "a ogonek"}, {141, 7, "c acute"},  {143, 8, "A ogonek"}, {144, 7, "E ogonek"},
    {145, 7, "e ogonek"}, {146, 7, "l stroke"}, {149, 7, "C acute"},  {152, 7, "S acute"},
    {156, 6, "L stroke"}, {158, 6, "s acute"},  {160, 7, "Z acute"},  {161, 7, "Z dot"},
    {162, 7, "o acute"},  {163, 8, "O acute"},  {164, 7, "n acute"},  {165, 11, "N acute"},
    {166, 8, "z acute"},  {167, 8, "z dot"},
};

int ExpectedWidth(int code) {
  if (code <= 126) return AsciiWidths[code - 32];
  for (const auto& letter : PolishLetters)
    if (letter.code == code) return letter.width;
  return 0;
}

bool IsPolish(int code) { return ExpectedWidth(code) != 0 && code > 126; }
bool IsLetterOrDigit(int code) {
  return (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z') ||
         (code >= '0' && code <= '9') || IsPolish(code);
}

// Heights: glyphs that reach below the bottom line have fixed heights;
// letters, digits and the space take the line height 14; the other
// punctuation and symbols either end on the bottom line (14) or above it
// (5 to 13), and the apostrophe, minus, equals, plus and asterisk above it.
void ExpectHeightRule(int code, int height) {
  const std::string_view reach17 = "gjpqy", reach16 = ",Q", reach15 = "[]", above = "'-=+*";
  const bool ascii = code <= 126;
  const char c = static_cast<char>(code);
  if (ascii && reach17.find(c) != std::string_view::npos) {
    EXPECT_EQ(height, 17);
  } else if ((ascii && reach16.find(c) != std::string_view::npos) || code == 134 || code == 143 ||
             code == 144 || code == 145) {
    EXPECT_EQ(height, 16);
  } else if (ascii && reach15.find(c) != std::string_view::npos) {
    EXPECT_EQ(height, 15);
  } else if (IsLetterOrDigit(code) || code == ' ') {
    EXPECT_EQ(height, 14);
  } else if (ascii && above.find(c) != std::string_view::npos) {
    EXPECT_GE(height, 5);
    EXPECT_LE(height, 13);
  } else {
    EXPECT_GE(height, 5);
    EXPECT_LE(height, 14);
  }
}

int TopRow(const BitmapGlyph& glyph) {
  for (int r = 0; r < glyph.height; ++r)
    if (glyph.rows[static_cast<size_t>(r)] != 0) return r;
  return -1;
}
int BottomRow(const BitmapGlyph& glyph) {
  for (int r = glyph.height - 1; r >= 0; --r)
    if (glyph.rows[static_cast<size_t>(r)] != 0) return r;
  return -1;
}

TEST(BitmapFont, MetricTableMatchesTheListedWidthsAndTheHeightRule) {
  int empty_records = 0;
  for (int code = BitmapFontFirstCode; code <= BitmapFontLastCode; ++code) {
    SCOPED_TRACE(testing::Message() << "code " << code);
    const BitmapGlyph glyph = GlyphOf(code);
    const auto record = GlyphRecordBytes(code);
    EXPECT_EQ(record[0], glyph.width);
    EXPECT_EQ(record[1], glyph.height);
    EXPECT_EQ(glyph.width, ExpectedWidth(code));
    if (ExpectedWidth(code) == 0) {
      // A code without a glyph has an all-zero record.
      for (const uint8_t byte : record) EXPECT_EQ(byte, 0);
      ++empty_records;
      continue;
    }
    ExpectHeightRule(code, glyph.height);
    // Every pixel lies inside the advance and the rows used, and column 0
    // stays blank; the record format would allow pixels beyond the advance,
    // but this face has none.
    for (size_t r = 0; r < GlyphRowCount; ++r) {
      const unsigned mask = glyph.rows[r];
      EXPECT_EQ(mask & 1u, 0u) << "row " << r;
      EXPECT_EQ(mask >> glyph.width, 0u) << "row " << r << " beyond the width";
      if (static_cast<int>(r) >= glyph.height) {
        EXPECT_EQ(mask, 0u) << "row " << r;
      }
    }
    // The glyph's lowest row is the last one it uses (the space has none).
    if (code != ' ') {
      EXPECT_EQ(BottomRow(glyph), glyph.height - 1);
    }
  }
  EXPECT_EQ(empty_records, 23);
}

TEST(BitmapFont, RecordsLieAt36BytesPerCodeAndCapitalAIsAsGiven) {
  for (int code = BitmapFontFirstCode; code <= BitmapFontLastCode; ++code)
    ASSERT_EQ(GlyphRecordBytes(code).data(), BitmapFont.data() + 36 * (code - 32));
  const std::vector<uint8_t> a = {8,    14, 0x00, 0, 0x00, 0, 0x7C, 0, 0xC6, 0, 0xC6, 0,
                                  0xC6, 0,  0xC6, 0, 0xFE, 0, 0xC6, 0, 0xC6, 0, 0xC6, 0,
                                  0xC6, 0,  0xC6, 0, 0xC6, 0, 0,    0, 0,    0, 0,    0};
  const auto record = GlyphRecordBytes('A');
  EXPECT_EQ(std::vector<uint8_t>(record.begin(), record.end()), a);
  const BitmapGlyph space = GlyphOf(' ');
  EXPECT_EQ(space.width, 6);
  EXPECT_EQ(space.height, 14);
  for (const uint16_t row : space.rows) EXPECT_EQ(row, 0);
  EXPECT_TRUE(GlyphOf(31).Empty());
  EXPECT_TRUE(GlyphOf(168).Empty());
}

TEST(BitmapFont, LettersKeepToTheirZones) {
  struct Zone {
    std::string_view letters;
    int top, bottom;
  };
  const Zone zones[] = {
      {"ABCDEFGHIJKLMNOPRSTUVWXYZ0123456789", 2, 13},
      {"Q", 2, 15},
      {"acemnorsuvwxz", 6, 13},
      {"bdfhkl", 2, 13},
      {"gjpqy", -1, 16},                    // the top depends on the letter
      {"\x8f\x90", 2, 15},                  // A and E with ogonek
      {"\x95\x98\xa0\xa1\xa3\xa5", 0, 13},  // accented capitals
      {"\x86\x91", 6, 15},                  // a and e with ogonek
      {"\x8d\x9e\xa2\xa4\xa6\xa7", 3, 13},  // accented small letters
      {"\x92\x9c", 2, 13},                  // l and L with stroke
  };
  for (const Zone& zone : zones)
    for (const char c : zone.letters) {
      const BitmapGlyph glyph = GlyphOf(static_cast<unsigned char>(c));
      const int code = static_cast<unsigned char>(c);
      if (zone.top >= 0) {
        EXPECT_EQ(TopRow(glyph), zone.top) << "code " << code;
      }
      EXPECT_EQ(BottomRow(glyph), zone.bottom) << "code " << code;
    }
}

class BitmapTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetDevices();
    InitGraph(DisplayMode::Colour16);
  }
};

void PaintPattern(int x1, int y1, int x2, int y2) {
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) PutPixel(x, y, (x * 5 + y * 3) % 16);
}

TEST_F(BitmapTextTest, TwoCapitalAsAdvanceNinePixelsEach) {
  constexpr int x = 100, y = 50, colour = 7;
  EXPECT_EQ(DrawBitmapText(x, y, colour, "AA"), x + 18);
  EXPECT_EQ(BitmapTextWidth("AA"), 18);
  const BitmapGlyph a = GlyphOf('A');
  for (int py = y - 2; py < y + 20; ++py)
    for (int px = x - 2; px < x + 22; ++px) {
      const int column = px - x, row = py - y;
      const bool set = a.PixelSet(row, column) || a.PixelSet(row, column - 9);
      ASSERT_EQ(GetPixel(px, py), set ? colour : 0) << "(" << column << ", " << row << ")";
    }
  // The second A's left stroke starts at column 1 of its cell, x + 10.
  EXPECT_EQ(GetPixel(x + 9, y + 3), 0);
  EXPECT_EQ(GetPixel(x + 10, y + 3), colour);
}

TEST_F(BitmapTextTest, EveryGlyphChangesOnlyThePixelsOfItsSetBits) {
  constexpr int x = 300, y = 200, colour = 9;
  for (int code = BitmapFontFirstCode; code <= BitmapFontLastCode; ++code) {
    PaintPattern(x - 4, y - 4, x + 24, y + 24);
    const std::vector<uint8_t> before = Screen().pixels;
    const BitmapGlyph glyph = GlyphOf(code);
    const int end = DrawBitmapText(x, y, colour, std::string(1, static_cast<char>(code)));
    EXPECT_EQ(end, x + glyph.width + 1) << "code " << code;
    for (int py = y - 4; py <= y + 24; ++py)
      for (int px = x - 4; px <= x + 24; ++px) {
        const int was = before[static_cast<size_t>(py * 640 + px)];
        const int want = glyph.PixelSet(py - y, px - x) ? colour : was;
        ASSERT_EQ(GetPixel(px, py), want)
            << "code " << code << " at (" << px - x << ", " << py - y << ")";
      }
  }
}

TEST_F(BitmapTextTest, CharactersWithoutAGlyphDrawNothingAndTakeTheGap) {
  struct Case {
    std::string text;
    int advance;
  };
  const Case cases[] = {
      {"", 0},     {"\n", 1},  // below 32
      {"\x7f", 1},             // an empty record
      {"\x87", 1},             // an empty record between the Polish letters
      {"\xa8", 1},             // beyond 167
      {"\xff", 1}, {"\x01I", 1 + 4},
  };
  for (const Case& c : cases) {
    InitGraph(DisplayMode::Colour16);
    PaintPattern(0, 0, 60, 30);
    const std::vector<uint8_t> before = Screen().pixels;
    EXPECT_EQ(DrawBitmapText(20, 10, 15, c.text), 20 + c.advance) << c.text.size();
    EXPECT_EQ(BitmapTextWidth(c.text), c.advance);
    if (c.text.size() <= 1) {
      EXPECT_EQ(Screen().pixels, before);
    }
  }
}

TEST_F(BitmapTextTest, FontTextDrawsShadowThenTextAndLeavesTheDrawingState) {
  SetColor(9);
  SetWriteMode(XorPut);
  PaintPattern(0, 0, 120, 40);
  DrawFontText(10, 10, 15, 0, "Image");
  EXPECT_EQ(GetColor(), 9);
  EXPECT_EQ(GetWriteMode(), XorPut);
  // Each pixel shows the text where its glyph is set, else the shadow where
  // the glyph one pixel up and left is set, else the pattern.
  const std::vector<uint8_t> drawn = Screen().pixels;
  InitGraph(DisplayMode::Colour16);
  PaintPattern(0, 0, 120, 40);
  std::vector<bool> text(640 * 41), shadow(640 * 41);
  int x = 10;
  for (const char c : std::string_view("Image")) {
    const BitmapGlyph glyph = GlyphOf(c);
    for (int r = 0; r < 17; ++r)
      for (int k = 0; k < 16; ++k)
        if (glyph.PixelSet(r, k)) {
          text[static_cast<size_t>((10 + r) * 640 + x + k)] = true;
          shadow[static_cast<size_t>((11 + r) * 640 + x + k + 1)] = true;
        }
    x += glyph.width + 1;
  }
  for (int py = 0; py <= 40; ++py)
    for (int px = 0; px <= 120; ++px) {
      const size_t at = static_cast<size_t>(py * 640 + px);
      const int want = text[at] ? 15 : shadow[at] ? 0 : GetPixel(px, py);
      ASSERT_EQ(drawn[at], want) << "(" << px << ", " << py << ")";
    }
}

}  // namespace
}  // namespace mirvolt
