// The cursor an X server shows at the pointer, read through the XFixes
// extension: what a user sees over a window, which a window capture leaves
// out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mirvolt::xvfb_test {

struct CursorImage {
  int width = 0;
  int height = 0;
  int hot_x = 0;
  int hot_y = 0;
  std::vector<uint32_t> pixels;  // 0xAARRGGBB, alpha premultiplied, rows from the top
  bool Invisible() const;        // no pixel with any alpha
};

// Nothing when the display cannot be opened or has no XFixes.
std::optional<CursorImage> ReadCursor(const std::string& display);

}  // namespace mirvolt::xvfb_test
