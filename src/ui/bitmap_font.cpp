#include "ui/bitmap_font.h"

namespace mirvolt {

// Placeholder until the glyphs are drawn: every record is empty, so text in
// this font takes one pixel per character and draws nothing.
const std::array<uint8_t, BitmapFontGlyphCount * GlyphRecordSize> BitmapFont{};

std::span<const uint8_t, GlyphRecordSize> GlyphRecordBytes(int code) {
  return std::span<const uint8_t, GlyphRecordSize>(
      BitmapFont.data() + GlyphRecordSize * static_cast<size_t>(code - BitmapFontFirstCode),
      GlyphRecordSize);
}

BitmapGlyph GlyphOf(int code) {
  if (code < BitmapFontFirstCode || code > BitmapFontLastCode) return {};
  const auto record = GlyphRecordBytes(code);
  BitmapGlyph glyph;
  glyph.width = record[0];
  glyph.height = record[1];
  for (size_t r = 0; r < GlyphRowCount; ++r) {
    glyph.rows[r] = static_cast<uint16_t>(record[2 + 2 * r] | record[3 + 2 * r] << 8);
  }
  return glyph;
}

}  // namespace mirvolt
