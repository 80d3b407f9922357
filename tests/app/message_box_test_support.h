// Reading the message boxes of the main screen in tests.
#pragma once

#include <string_view>

#include "app/message_box.h"
#include "platform/graphics.h"

namespace mirvolt::box_test {

// True when line `line` of a message box shows `text`, centred as the box
// centres it, in the box's text colour.
inline bool BoxLine(size_t line, std::string_view text) {
  const std::string shown = PrintableText(text, MessageLineLength);
  const int x = (MessageBoxLeft + MessageBoxRight) / 2 - 4 * static_cast<int>(shown.size());
  const int y = MessageFirstLineY + MessageLineSpacing * static_cast<int>(line);
  for (size_t i = 0; i < shown.size(); ++i) {
    const auto glyph = BuiltInGlyph(static_cast<unsigned char>(shown[i]));
    for (int row = 0; row < 8; ++row)
      for (int column = 0; column < 8; ++column)
        if ((glyph[static_cast<size_t>(row)] & (0x80 >> column)) &&
            GetPixel(x + 8 * static_cast<int>(i) + column, y + row) != MessageTextColour)
          return false;
  }
  return true;
}

}  // namespace mirvolt::box_test
