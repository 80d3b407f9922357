// The viewer's frame as a PC picture: an uncompressed 8-bit BMP whose
// 256-entry colour table is the viewer's palette, so that every colour of
// the frame keeps its number (0 to 15 the Commodore colours). Multicolour
// pictures are written one BMP pixel per multicolour pixel, 160 x 200, so
// that a panel that doubles narrow pictures shows them at their true
// width; hires pictures 320 x 200.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics.h"

namespace mirvolt {

enum class FrameKind : uint8_t { Multicolour, Hires };

// The BMP of `frame`, which must be the viewer's 320 x 200 x 256 screen;
// empty for any other screen. A multicolour pixel is read from the left of
// its two screen pixels.
std::vector<uint8_t> ViewerFrameBmp(const Framebuffer& frame, FrameKind kind);

// The BMP of the picture now on the viewer's screen, shown by the SHOW
// COMMODORE entry `choice` (ui/menu.h): hires pictures keep every screen
// pixel, the others are multicolour, each pixel two screen pixels wide;
// empty when the viewer's screen is not set.
std::vector<uint8_t> ViewerPictureBmp(uint16_t choice);

// Where a new PC picture named after `base` goes in `folder`: base + ".BMP"
// when no file of that name exists in any letter case, else the first free
// of base + "-1.BMP", base + "-2.BMP", ...
std::string FreeBmpName(std::string_view base, const std::string& folder = ".");

struct BmpWriteResult {
  std::string name;  // the file written, or the one that could not be
  int error = 0;     // the system's error number; 0 on success
};
// Writes `bytes` under the first free name FreeBmpName gives, never over an
// existing file (should one appear meanwhile, the next free name is taken).
BmpWriteResult WriteNewBmp(std::string_view base, const std::vector<uint8_t>& bytes,
                           const std::string& folder = ".");

}  // namespace mirvolt
