// Reading the message boxes of the main screen in tests.
#pragma once

#include <string_view>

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

}  // namespace mirvolt::box_test
