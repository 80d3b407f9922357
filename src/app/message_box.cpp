#include "app/message_box.h"

#include <algorithm>
#include <vector>

#include "platform/devices.h"
#include "platform/graphics.h"
#include "ui/events.h"
#include "ui/window.h"

namespace mirvolt {

namespace {

constexpr int GlyphWidth = 8;

// Splits `text` into lines of at most MessageLineLength characters, breaking
// at the last space that lets the first part fit; a text without such a
// space is cut.
std::vector<std::string> BreakLines(std::string_view text, size_t max_lines) {
  std::vector<std::string> lines;
  while (!text.empty() && lines.size() < max_lines) {
    if (text.size() <= MessageLineLength || lines.size() + 1 == max_lines) {
      lines.emplace_back(text.substr(0, MessageLineLength));
      break;
    }
    size_t cut = text.rfind(' ', MessageLineLength);
    if (cut == std::string_view::npos || cut == 0) cut = MessageLineLength;
    lines.emplace_back(text.substr(0, cut));
    text.remove_prefix(cut);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  }
  return lines;
}

}  // namespace

void ShowMessageBox(std::span<const std::string> lines) {
  const size_t count = std::min(lines.size(), MessageMaxLines);
  const int extra_lines = static_cast<int>(std::max<size_t>(count, 2) - 2);
  const int bottom = MessageBoxBottom + extra_lines * MessageLineSpacing;
  const int centre = (MessageBoxLeft + MessageBoxRight) / 2;

  HideMouse();
  DrawWindow(MessageBoxLeft, MessageBoxTop, MessageBoxRight, bottom, 0, 0, MessageBoxColour,
             WithShadow, SaveBackground);
  for (size_t i = 0; i < count; ++i) {
    const std::string text = PrintableText(lines[i], MessageLineLength);
    const int x = centre - static_cast<int>(text.size()) * GlyphWidth / 2;
    const int y = MessageFirstLineY + static_cast<int>(i) * MessageLineSpacing;
    DrawShadowText(x, y, MessageTextColour, MessageShadowColour, text);
  }
  ShowMouse();
  WaitEvent();
  RestoreWindow();
}

void ShowFileMessage(std::string_view heading, std::string_view reason) {
  std::vector<std::string> lines;
  lines.emplace_back(heading);
  for (auto& line : BreakLines(reason, MessageMaxLines - 1)) lines.push_back(std::move(line));
  ShowMessageBox(lines);
}

void ShowMessageText(std::string_view text) { ShowMessageBox(BreakLines(text, MessageMaxLines)); }

}  // namespace mirvolt
