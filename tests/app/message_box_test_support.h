// Reading the message boxes of the main screen in tests.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "../ui/ui_test_support.h"
#include "app/message_box.h"
#include "platform/graphics.h"

namespace mirvolt::box_test {

// True when line `line` of a message box shows `text`, centred as the box
// centres it, in the box's text colour.
inline bool BoxLine(size_t line, std::string_view text) {
  const std::string shown = PrintableText(text, MessageLineLength);
  const int x = (MessageBoxLeft + MessageBoxRight) / 2 - 4 * static_cast<int>(shown.size());
  const int y = MessageFirstLineY + MessageLineSpacing * static_cast<int>(line);
  return ui_test::TextAt(x, y, shown, MessageTextColour);
}

// The characters of the built-in font drawn in the text colour in the cell
// at (x, y), or -1 when the cell matches no glyph.
inline int GlyphAt(int x, int y) {
  std::array<uint8_t, 8> shown{};
  for (int row = 0; row < 8; ++row)
    for (int column = 0; column < 8; ++column)
      if (GetPixel(x + column, y + row) == MessageTextColour)
        shown[static_cast<size_t>(row)] |= static_cast<uint8_t>(0x80 >> column);
  for (int code = 32; code < 256; ++code)
    if (BuiltInGlyph(static_cast<unsigned char>(code)) == shown) return code;
  return -1;
}

// The lines the open message box shows, read off the screen: each line is
// the widest centred run of glyphs with no text pixel outside it.
inline std::vector<std::string> BoxLines() {
  std::vector<std::string> lines;
  const int centre = (MessageBoxLeft + MessageBoxRight) / 2;
  for (size_t line = 0; line < MessageMaxLines; ++line) {
    const int y = MessageFirstLineY + MessageLineSpacing * static_cast<int>(line);
    std::string found;
    for (int n = static_cast<int>(MessageLineLength); n >= 1 && found.empty(); --n) {
      const int x = centre - 4 * n;
      std::string text;
      for (int i = 0; i < n; ++i) {
        const int code = GlyphAt(x + 8 * i, y);
        if (code < 0) break;
        text += static_cast<char>(code);
      }
      if (static_cast<int>(text.size()) != n || text.front() == ' ' || text.back() == ' ') continue;
      bool outside = false;
      for (int row = 0; row < 8 && !outside; ++row)
        for (int px = MessageBoxLeft + 1; px < MessageBoxRight && !outside; ++px)
          outside = (px < x || px >= x + 8 * n) && GetPixel(px, y + row) == MessageTextColour;
      if (!outside) found = text;
    }
    if (found.empty()) break;
    lines.push_back(found);
  }
  return lines;
}

}  // namespace mirvolt::box_test
