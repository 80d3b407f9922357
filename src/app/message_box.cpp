#include "app/message_box.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/devices.h"
#include "platform/graphics.h"
#include "ui/events.h"
#include "ui/window.h"

namespace mirvolt {

namespace {

constexpr int GlyphWidth = 8;
constexpr std::string_view Elision = "...";

bool EndsPhrase(char c) { return c == ':' || c == ',' || c == ';' || c == '.'; }

// One paragraph (a heading, a sentence) in lines of at most
// MessageLineLength glyphs, broken at spaces: after the end of a phrase
// when that leaves the line at least half full, else at the last space that
// fits. Only a word longer than a whole line is broken where the line ends.
std::vector<std::string> BreakParagraph(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty()) {
    if (text.size() <= MessageLineLength) {
      lines.emplace_back(text);
      break;
    }
    size_t cut = std::string_view::npos;
    for (size_t at = MessageLineLength; at > MessageLineLength / 2; --at) {
      if (text[at] == ' ' && EndsPhrase(text[at - 1])) {
        cut = at;
        break;
      }
    }
    if (cut == std::string_view::npos) cut = text.rfind(' ', MessageLineLength);
    if (cut == std::string_view::npos || cut == 0) cut = MessageLineLength;
    lines.emplace_back(text.substr(0, cut));
    text.remove_prefix(cut);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  }
  return lines;
}

std::vector<std::string> BreakParagraphs(const std::vector<std::string>& paragraphs) {
  std::vector<std::string> lines;
  for (const auto& paragraph : paragraphs)
    for (auto& line : BreakParagraph(paragraph)) lines.push_back(std::move(line));
  return lines;
}

// Where the longest word of `text` starts, and its length.
std::pair<size_t, size_t> LongestWord(std::string_view text) {
  std::pair<size_t, size_t> longest{0, 0};
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = std::min(text.find(' ', at), text.size());
    if (end - at > longest.second) longest = {at, end - at};
    at = end + 1;
  }
  return longest;
}

// The paragraphs in glyphs, each from a new line, in at most
// MessageMaxLines lines. Text that needs more loses the middle of its
// longest word (a long file name, as a rule) to "...", a glyph at a time,
// so that the start and the end of every name, and the words after it,
// still show.
std::vector<std::string> LayOut(std::span<const std::string> texts) {
  std::vector<std::string> paragraphs;
  for (const auto& text : texts) paragraphs.push_back(PrintableText(text, text.size()));
  std::vector<std::string> lines = BreakParagraphs(paragraphs);
  while (lines.size() > MessageMaxLines) {
    size_t which = 0;
    std::pair<size_t, size_t> word{0, 0};
    for (size_t i = 0; i < paragraphs.size(); ++i) {
      const auto longest = LongestWord(paragraphs[i]);
      if (longest.second > word.second) {
        which = i;
        word = longest;
      }
    }
    std::string& paragraph = paragraphs[which];
    const size_t elided = paragraph.find(Elision, word.first);
    if (elided != std::string::npos && elided < word.first + word.second) {
      // Already shortened: one more glyph goes, from before the dots.
      if (elided <= word.first + 1) break;
      paragraph.erase(elided - 1, 1);
    } else {
      if (word.second <= Elision.size() + 2) break;
      const size_t middle = word.first + word.second / 2;
      paragraph.replace(middle - 1, 2, Elision);
    }
    lines = BreakParagraphs(paragraphs);
  }
  if (lines.size() > MessageMaxLines) lines.resize(MessageMaxLines);
  return lines;
}

}  // namespace

void ShowMessageBox(std::span<const std::string> texts) {
  const std::vector<std::string> lines = LayOut(texts);
  const size_t count = lines.size();
  const int extra_lines = static_cast<int>(std::max<size_t>(count, 2) - 2);
  const int bottom = MessageBoxBottom + extra_lines * MessageLineSpacing;
  const int centre = (MessageBoxLeft + MessageBoxRight) / 2;

  HideMouse();
  DrawWindow(MessageBoxLeft, MessageBoxTop, MessageBoxRight, bottom, 0, 0, MessageBoxColour,
             WithShadow, SaveBackground);
  for (size_t i = 0; i < count; ++i) {
    const std::string& text = lines[i];
    const int x = centre - static_cast<int>(text.size()) * GlyphWidth / 2;
    const int y = MessageFirstLineY + static_cast<int>(i) * MessageLineSpacing;
    DrawShadowText(x, y, MessageTextColour, MessageShadowColour, text);
  }
  ShowMouse();
  WaitEvent();
  RestoreWindow();
}

void ShowFileMessage(std::string_view heading, std::string_view reason) {
  const std::string texts[] = {std::string(heading), std::string(reason)};
  ShowMessageBox(texts);
}

void ShowMessageText(std::string_view text) {
  const std::string texts[] = {std::string(text)};
  ShowMessageBox(texts);
}

}  // namespace mirvolt
