// What the three converters share besides the cell colours: where they read
// the picture and draw the result, the outcome they report, and the writing
// of their scratch files.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "picture/original_panel.h"
#include "platform/files.h"

namespace mirvolt {

// The original panel's first row; the converted panel shows each row of it
// 216 rows lower, from row 260.
constexpr int PanelTop = PanelBottom - PanelRows + 1;  // 44
constexpr int ConvertedDrop = 216;

// The outcome of a conversion. A conversion whose scratch files could not be
// written whole names the file and gives the system's message.
struct ConversionResult {
  std::string heading;  // "Cannot write FBits.tmp"
  std::string error;    // the reason; empty when the conversion went well
  bool ok() const { return error.empty(); }
};

// Draws multicolour pixel `m` of panel row `y` (44 to 243) into the
// converted panel: the two screen pixels 18 + 2m and 19 + 2m of row y + 216.
void DrawConvertedPair(int m, int y, uint8_t colour);

// One part of a scratch file.
using FileBlock = std::span<const uint8_t>;

// A scratch file being written: created (or emptied) at once, filled with
// its blocks in order, each block in one write, then closed.
class ScratchFileWriter {
 public:
  // Creates or empties the scratch file `name`.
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
