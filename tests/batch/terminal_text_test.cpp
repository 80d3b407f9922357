/*
 * Checks that file names are made fit to print on a terminal, with control characters and
 * malformed UTF-8 turned into visible escapes.
 */
#include "batch/terminal_text.h"

#include <gtest/gtest.h>

#include <string>

namespace mirvolt {
namespace {

TEST(TerminalTextTest, ControlsAndBrokenUtf8AreEscapedAndLettersOfAnyScriptPass) {
  // Escapes have three octal digits, so byte 0x9B followed by 31m reads \23331m. That literal is
  // split because a hex escape would swallow the digits after it.
  const struct {
    std::string name;
    std::string shown;
  } cases[] = {
      {"plain name-1.BMP", "plain name-1.BMP"},
      {"back\\slash.bmp", "back\\slash.bmp"},
      {"caf\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x8E\xA8.bmp",
       "caf\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x8E\xA8.bmp"},
      {"\x1B]0;owned\a\x1B[2J.bmp", "\\033]0;owned\\007\\033[2J.bmp"},
      {"tab\there\nnew\rline", "tab\\there\\nnew\\rline"},
      {std::string("nul\0del\x7F", 8), "nul\\000del\\177"},
      // C1 controls: raw, and as UTF-8 (U+009B is the one-byte CSI).
      {"\x9B"
       "31m",
       "\\23331m"},
      {"\xC2\x9B"
       "31m",
       "\\302\\23331m"},
      {"\xC2\xA0nbsp", "\xC2\xA0nbsp"},
      // Cut short, overlong, a surrogate, past U+10FFFF.
      {"end\xE6\x97", "end\\346\\227"},
      {"\xC0\xAF", "\\300\\257"},
      {"\xED\xA0\x80", "\\355\\240\\200"},
      {"\xF4\x90\x80\x80", "\\364\\220\\200\\200"},
  };
  // The label is the expected text, which holds no raw control bytes.
  for (const auto& c : cases) EXPECT_EQ(TerminalText(c.name), c.shown) << c.shown;
}

}  // namespace
}  // namespace mirvolt
