// Text for a terminal: a file name may hold any byte but '/' and NUL, and
// an escape sequence in one would be carried out by the terminal that shows
// it (colours, a moved cursor, a changed title, a wiped line).
#pragma once

#include <string>
#include <string_view>

namespace mirvolt {

// `text` with every byte a terminal could take as a control shown as an
// escape: tab, newline and carriage return as \t, \n and \r, the other
// control characters (C0, DEL, and C1 in UTF-8) and bytes that are no valid
// UTF-8 as a backslash and three octal digits ("\033"). Everything else,
// letters of any script and the backslash included, passes as it is, so
// that the lines of ordinary names stay what scripts read.
std::string TerminalText(std::string_view text);

}  // namespace mirvolt
