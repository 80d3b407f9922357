#include <gtest/gtest.h>

#include <array>
#include <map>

#include "platform/graphics.h"

namespace mirvolt {
namespace {

using Glyph = std::array<uint8_t, 8>;

// The accented letters, at their codes of the PC's code page 437.
bool Accented(int code) { return (code >= 128 && code <= 154) || (code >= 160 && code <= 165) || code == 225; }

TEST(BuiltInFont, PrintableCodesHaveDistinctGlyphsAndOthersNone) {
  std::map<Glyph, int> seen;
  for (int code = 0; code <= 255; ++code) {
    const Glyph glyph = BuiltInGlyph(static_cast<unsigned char>(code));
    const bool blank = glyph == Glyph{};
    if (code < 33 || (code > 126 && !Accented(code))) {
      EXPECT_TRUE(blank) << "code " << code;
      continue;
    }
    EXPECT_FALSE(blank) << "code " << code;
    // Two codes with the same picture would be a glyph pasted twice.
    const auto [at, fresh] = seen.emplace(glyph, code);
    EXPECT_TRUE(fresh) << "codes " << at->second << " and " << code << " look alike";
  }
}

TEST(BuiltInFont, Utf8TextShowsEachCharacterTheFontHasAsItselfAndAnyOtherAsOneQuestionMark) {
  const struct {
    const char* text;
    const char* shown;
  } cases[] = {
      {"plain ASCII", "plain ASCII"},
      {"caf\xC3\xA9", "caf\x82"},                         // café
      {"\xC3\x91" "and\xC3\xBA", "\xA5" "and\xA3"},  // Ñandú
      {"Stra\xC3\x9F" "e \xC3\x86r\xC3\xB8", "Stra\xE1" "e \x92r?"},  // Straße Ærø: no ø
      {"\xE6\x97\xA5\xE6\x9C\xAC", "??"},                  // two CJK characters
      {"smile \xF0\x9F\x98\x80", "smile ?"},               // four bytes, one character
      {"caf\xE9", "caf?"},                                  // Latin-1, not UTF-8
      {"\xC0\xAF", "??"},                                   // an overlong "/"
      {"\xED\xA0\x80", "???"},                              // a surrogate
      {"end\xC3", "end?"},                                  // cut inside a character
      {"tab\tbell\x07", "tab?bell?"},
  };
  for (const auto& c : cases) EXPECT_EQ(PrintableText(c.text, 43), c.shown) << c.text;
  // The length counts characters, not bytes.
  EXPECT_EQ(PrintableText("\xC3\xA9\xC3\xA9\xC3\xA9", 2), "\x82\x82");
}

TEST(BuiltInFont, TextShowsTheGlyphBitsOverAnUntouchedBackground) {
  InitGraph(DisplayMode::Colour16);
  SetFillStyle(SolidFill, 4);
  Bar(0, 0, 40, 20);
  SetColor(1);
  OutTextXY(5, 6, "Hi");
  for (int y = 0; y <= 20; ++y)
    for (int x = 0; x <= 40; ++x) {
      const int column = x - 5, row = y - 6;
      bool set = false;
      if (column >= 0 && column < 16 && row >= 0 && row < 8) {
        const Glyph glyph = BuiltInGlyph(column < 8 ? 'H' : 'i');
        set = (glyph[static_cast<size_t>(row)] & (0x80 >> (column % 8))) != 0;
      }
      ASSERT_EQ(GetPixel(x, y), set ? 1 : 4) << "(" << x << ", " << y << ")";
    }
  // The capital H: two-pixel strokes joined by a bar on row 3.
  EXPECT_EQ(BuiltInGlyph('H')[0], 0xCC);
  EXPECT_EQ(BuiltInGlyph('H')[3], 0xFC);
}

}  // namespace
}  // namespace mirvolt
