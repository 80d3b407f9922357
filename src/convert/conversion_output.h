// What the three converters share besides the cell colours: where they read
// the picture and draw the result, the outcome they report, and the writing
// of their scratch files.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "commodore/layouts.h"
#include "picture/original_panel.h"
#include "platform/files.h"

namespace mirvolt {

// The original panel's first row; the converted panel shows each row of it
// 216 rows lower, from row 260.
constexpr int PanelTop = PanelBottom - PanelRows + 1;  // 44
constexpr int ConvertedDrop = 216;

// The outcome of a conversion. A conversion whose scratch files could not be
// written whole names the file and gives the system's message, or, when
// the disk is full, says so of the scratch folder and names it.
struct ConversionResult {
  std::string heading;  // "Cannot write FBits.tmp"
  std::string error;    // the reason; empty when the conversion went well
  bool ok() const { return error.empty(); }
};

// One cell row of the converted panel, 8 rows of 320 screen pixels, drawn
// when its cells are done, so that the preview grows band by band.
using ConvertedBand = std::array<std::array<uint8_t, PictureWidth>, 8>;

// Multicolour pixel m of band row r: a pair of equal screen pixels.
inline void SetBandPair(ConvertedBand& band, int r, int m, uint8_t colour) {
  auto& row = band[static_cast<size_t>(r)];
  row[static_cast<size_t>(2 * m)] = colour;
  row[static_cast<size_t>(2 * m + 1)] = colour;
}

// Draws `band` as cell row `cell_row` of the converted panel: panel row y of
// the band at screen row y + 216.
void DrawConvertedBand(int cell_row, const ConvertedBand& band);

// One part of a scratch file.
using FileBlock = std::span<const uint8_t>;

// A scratch file being replaced: opened (created when missing) at once,
// then written with its blocks in order, each block in one write, cut to
// their length and closed.
class ScratchFileWriter {
 public:
  // Opens the scratch file `name`, creating it when it is missing.
  explicit ScratchFileWriter(std::string_view name);
  // Writes the blocks, one after the other, and closes the file. The result
  // names the file and gives the system's message when the file could not be
  // created, written whole or closed.
  ConversionResult Finish(std::initializer_list<FileBlock> blocks);

 private:
  std::string name_;
  File file_;
  int open_error_ = 0;
};

}  // namespace mirvolt
