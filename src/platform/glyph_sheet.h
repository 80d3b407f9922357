// Fonts drawn as text in the source, so that a person can see a letter and
// correct it. A sheet is a run of bands; a band is a fixed number of strings,
// one per pixel row, with its glyphs side by side, separated by one space
// column. 'X' is a set pixel and '.' a clear one; a glyph is as wide as its
// columns in the band. The sheet is read at compile time, and a malformed
// band (rows of different lengths, separators that do not line up, a stray
// character, a glyph count that does not match) stops the build.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace mirvolt {

constexpr size_t MaxGlyphRows = 17;
constexpr size_t MaxGlyphColumns = 16;

struct SheetGlyph {
  uint8_t width = 0;
  uint8_t last_row = 0;  // the lowest row with a set pixel
  bool empty = true;     // no pixel set at all
  // Row r of the glyph: bit k set when column k (from the left) is 'X'.
  std::array<uint16_t, MaxGlyphRows> rows{};
};

namespace glyph_sheet_detail {
// Reached only from a constant evaluation of a malformed sheet, where it is
// not a constant expression and so turns the mistake into a build error.
inline void SheetError(const char* what) { throw what; }
}  // namespace glyph_sheet_detail

template <size_t Count, size_t RowsPerBand, size_t Lines>
constexpr std::array<SheetGlyph, Count> ReadGlyphSheet(const std::string_view (&lines)[Lines]) {
  static_assert(RowsPerBand > 0 && RowsPerBand <= MaxGlyphRows);
  static_assert(Lines % RowsPerBand == 0, "a sheet holds whole bands");
  using glyph_sheet_detail::SheetError;
  std::array<SheetGlyph, Count> glyphs{};
  size_t next = 0;
  for (size_t band = 0; band < Lines / RowsPerBand; ++band) {
    const size_t first_line = band * RowsPerBand;
    const std::string_view top = lines[first_line];
    for (size_t r = 1; r < RowsPerBand; ++r) {
      if (lines[first_line + r].size() != top.size()) SheetError("band rows differ in length");
    }
    size_t start = 0;
    while (start < top.size()) {
      size_t end = top.find(' ', start);
      if (end == std::string_view::npos) end = top.size();
      if (end == start) SheetError("two separators in a row");
      if (end - start > MaxGlyphColumns) SheetError("glyph too wide");
      if (next >= Count) SheetError("more glyphs than expected");
      SheetGlyph& glyph = glyphs[next++];
      glyph.width = static_cast<uint8_t>(end - start);
      for (size_t r = 0; r < RowsPerBand; ++r) {
        const std::string_view row = lines[first_line + r];
        if (end < row.size() && row[end] != ' ') SheetError("separators do not line up");
        for (size_t k = 0; k < end - start; ++k) {
          const char c = row[start + k];
          if (c == 'X') {
            glyph.rows[r] = static_cast<uint16_t>(glyph.rows[r] | (1u << k));
            glyph.last_row = static_cast<uint8_t>(r);
            glyph.empty = false;
          } else if (c != '.') {
            SheetError("a glyph row holds only 'X' and '.'");
          }
        }
      }
      start = end + 1;
    }
  }
  if (next != Count) SheetError("fewer glyphs than expected");
  return glyphs;
}

}  // namespace mirvolt
