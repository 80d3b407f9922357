// What the converters' callers share: where the picture is read and the
// result drawn, the outcome they report, and the writing of the scratch
// files.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "commodore/layouts.h"
#include "convert/panel_picture.h"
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

// Reads the picture of the original panel back from the screen, and with
// `with_colours` the picture's own colours under it from its file again;
// the reason when the file cannot be read.
ConversionResult ReadPanelPicture(bool with_colours, PanelPicture& panel);
// The same with the colours when App asks for a conversion that needs them:
// best quality, or dithering.
ConversionResult ReadPanelForConversion(PanelPicture& panel);

// The same picture made straight from the open picture's pixel data
// (picture/original_panel.h), as the panel would show it once cleared and
// drawn, without the screen: for a conversion that shows nothing. Colour
// matching must be set up for the picture (BuildColourMap).
PanelPicture DecodedPanelPicture(const PixelBuffer& pixels, bool with_colours);

// Draws `pixels` (320 x 200 colour numbers, rows from the top) into the
// converted panel, each row 216 rows below its row of the original panel.
void DrawConvertedPanel(const std::vector<uint8_t>& pixels);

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
