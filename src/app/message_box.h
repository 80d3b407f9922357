// Message boxes of the main screen: a purple window with a shadow over the
// saved screen, a few lines in the built-in font, closed by any key or click.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace mirvolt {

// The box every message of the main screen uses; it grows downwards by one
// text line for each line beyond two.
constexpr int MessageBoxLeft = 60;
constexpr int MessageBoxTop = 50;
constexpr int MessageBoxRight = 430;
constexpr int MessageBoxBottom = 110;  // with two lines
constexpr int MessageBoxColour = 4;
constexpr int MessageTextColour = 1;
constexpr int MessageShadowColour = 0;
constexpr int MessageFirstLineY = 68;
constexpr int MessageLineSpacing = 15;
// Characters of the built-in font that fit between the inner panel's edges
// with a margin of 8 pixels on each side.
constexpr size_t MessageLineLength = 43;
// The box then reaches row 170 at most, well above the converted panel's
// middle.
constexpr size_t MessageMaxLines = 6;

// Shows the texts, each from a new line, broken at spaces into centred
// lines of at most MessageLineLength characters: after the end of a phrase
// (":", ",", ";", ".") where that leaves the line at least half full, else
// at the last space that fits; only a word longer than a line is broken
// within it. Text that needs more than MessageMaxLines lines loses the
// middle of its longest word to "...", so that the end of a long name and
// what follows it always show. Waits for a key or a click and puts the
// screen back. The event that closed the box stays in EventState. Hides the
// pointer while drawing and shows it for the wait.
void ShowMessageBox(std::span<const std::string> texts);

// The box for a file that could not be used: the heading that names it
// ("Cannot load SUNSET.BMP"), then the reason (the system's message or the
// reader's sentence) from the next line.
void ShowFileMessage(std::string_view heading, std::string_view reason);

// The box for one sentence.
void ShowMessageText(std::string_view text);

}  // namespace mirvolt
