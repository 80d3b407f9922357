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
constexpr size_t MessageMaxLines = 3;

// Shows the lines (at most MessageMaxLines; each cut to MessageLineLength
// and centred), waits for a key or a click and puts the screen back. The
// event that closed the box stays in EventState. Hides the pointer while
// drawing and shows it for the wait.
void ShowMessageBox(std::span<const std::string> lines);

// The box for a file that could not be used: the heading that names it
// ("Cannot load SUNSET.BMP") on the first line, the reason (the system's
// message or the reader's sentence) below, broken at a space onto a second
// line when it is long.
void ShowFileMessage(std::string_view heading, std::string_view reason);

// The box for one sentence, broken at spaces onto as many lines as it needs
// (at most MessageMaxLines).
void ShowMessageText(std::string_view text);

}  // namespace mirvolt
