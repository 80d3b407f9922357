#include <gtest/gtest.h>

#include <array>
#include <map>

#include "platform/graphics.h"

namespace mirvolt {
namespace {

using Glyph = std::array<uint8_t, 8>;

TEST(BuiltInFont, PrintableCodesHaveDistinctGlyphsAndOthersNone) {
  std::map<Glyph, int> seen;
  for (int code = 0; code <= 255; ++code) {
    const Glyph glyph = BuiltInGlyph(static_cast<unsigned char>(code));
    const bool blank = glyph == Glyph{};
    if (code < 33 || code > 126) {
      EXPECT_TRUE(blank) << "code " << code;
      continue;
    }
    EXPECT_FALSE(blank) << "code " << code;
    // Two codes with the same picture would be a glyph pasted twice.
    const auto [at, fresh] = seen.emplace(glyph, code);
    EXPECT_TRUE(fresh) << "codes " << at->second << " and " << code << " look alike";
  }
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
