// The program's own proportional font: the panel titles, the splash and the
// About box are written in it.
//
// The font is 136 glyph records of 36 bytes for the codes 32 to 167: byte 0
// the width (the advance before the one-pixel gap), byte 1 the height (the
// rows used, 0 in a record without a glyph), then 17 row masks of 16 bits,
// little-endian, where bit k is the pixel k columns right of the glyph's left
// edge. Row 0 lies on the y the text is drawn at: glyphs hang from a top
// line. Capitals stand on rows 2 to 13, letters without ascenders on rows 6
// to 13, descenders reach row 16, and column 0 is blank in every glyph.
// Codes 32 to 126 and the 18 Polish letters of the Mazovia code page have
// glyphs; the other codes from 127 on have empty records.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace mirvolt {

constexpr int BitmapFontFirstCode = 32;
constexpr int BitmapFontLastCode = 167;
constexpr size_t BitmapFontGlyphCount = BitmapFontLastCode - BitmapFontFirstCode + 1;  // 136
constexpr size_t GlyphRecordSize = 36;
constexpr size_t GlyphRowCount = 17;

// The records of codes 32 to 167 one after the other: the record of code c
// starts at byte 36 * (c - 32).
extern const std::array<uint8_t, BitmapFontGlyphCount * GlyphRecordSize> BitmapFont;

// The 36 bytes of one record; code must lie in 32 to 167.
std::span<const uint8_t, GlyphRecordSize> GlyphRecordBytes(int code);

// One record read out of its bytes.
struct BitmapGlyph {
  int width = 0;
  int height = 0;
  std::array<uint16_t, GlyphRowCount> rows{};
  bool Empty() const { return width == 0 && height == 0; }
  bool PixelSet(int row, int column) const {
    return row >= 0 && row < height && column >= 0 && column < 16 &&
           (rows[static_cast<size_t>(row)] >> column & 1u) != 0;
  }
};

// The glyph of a code; a code outside 32 to 167 gives an empty glyph.
BitmapGlyph GlyphOf(int code);

}  // namespace mirvolt
