#include "platform/sdl_keys.h"

#include <gtest/gtest.h>

#include <string>

namespace mirvolt {
namespace {

using Codes = std::vector<uint8_t>;

std::string Show(const Codes& codes) {
  std::string text;
  for (const uint8_t code : codes) text += std::to_string(code) + " ";
  return text;
}

SDL_Keysym Keysym(SDL_Keycode key, uint16_t modifiers) {
  SDL_Keysym keysym{};
  keysym.sym = key;
  keysym.mod = modifiers;
  return keysym;
}

TEST(SdlKeysTest, KeyDownGivesTheKeyboardBufferCodes) {
  struct Case {
    const char* what;
    SDL_Keycode key;
    uint16_t modifiers;
    Codes codes;
  } cases[] = {
      {"Enter", SDLK_RETURN, KMOD_NONE, {13}},
      {"keypad Enter", SDLK_KP_ENTER, KMOD_NUM, {13}},
      {"Escape", SDLK_ESCAPE, KMOD_NONE, {27}},
      {"Backspace", SDLK_BACKSPACE, KMOD_NONE, {8}},
      {"Tab", SDLK_TAB, KMOD_NONE, {9}},
      {"Home", SDLK_HOME, KMOD_NONE, {0, 71}},
      {"Up", SDLK_UP, KMOD_NONE, {0, 72}},
      {"PgUp", SDLK_PAGEUP, KMOD_NONE, {0, 73}},
      {"Left", SDLK_LEFT, KMOD_NONE, {0, 75}},
      {"Right", SDLK_RIGHT, KMOD_NONE, {0, 77}},
      {"End", SDLK_END, KMOD_NONE, {0, 79}},
      {"Down", SDLK_DOWN, KMOD_NONE, {0, 80}},
      {"PgDn", SDLK_PAGEDOWN, KMOD_NONE, {0, 81}},
      {"Insert", SDLK_INSERT, KMOD_NONE, {0, 82}},
      {"Delete", SDLK_DELETE, KMOD_NONE, {0, 83}},
      {"Up with Num Lock on", SDLK_UP, KMOD_NUM, {0, 72}},
      {"F1", SDLK_F1, KMOD_NONE, {0, 59}},
      {"F10", SDLK_F10, KMOD_NONE, {0, 68}},
      {"F11 is no key of ours", SDLK_F11, KMOD_NONE, {}},
      // The keypad moves with Num Lock off and types digits (as text) with it on.
      {"keypad 8, Num Lock off", SDLK_KP_8, KMOD_NONE, {0, 72}},
      {"keypad 2, Num Lock off", SDLK_KP_2, KMOD_NONE, {0, 80}},
      {"keypad 4, Num Lock off", SDLK_KP_4, KMOD_NONE, {0, 75}},
      {"keypad 6, Num Lock off", SDLK_KP_6, KMOD_NONE, {0, 77}},
      {"keypad 7, Num Lock off", SDLK_KP_7, KMOD_NONE, {0, 71}},
      {"keypad 1, Num Lock off", SDLK_KP_1, KMOD_NONE, {0, 79}},
      {"keypad 9, Num Lock off", SDLK_KP_9, KMOD_NONE, {0, 73}},
      {"keypad 3, Num Lock off", SDLK_KP_3, KMOD_NONE, {0, 81}},
      {"keypad point, Num Lock off", SDLK_KP_PERIOD, KMOD_NONE, {0, 83}},
      {"keypad 8, Num Lock on", SDLK_KP_8, KMOD_NUM, {}},
      // Alt with a letter: the letter key's scan code, whichever Alt and case.
      {"Alt-Q", SDLK_q, KMOD_LALT, {0, 16}},
      {"right Alt-Q", SDLK_q, KMOD_RALT, {0, 16}},
      {"Alt-Shift-Q", SDLK_q, KMOD_LALT | KMOD_LSHIFT, {0, 16}},
      {"Alt-A", SDLK_a, KMOD_LALT, {0, 30}},
      {"Alt-Z", SDLK_z, KMOD_LALT, {0, 44}},
      {"Alt-X", SDLK_x, KMOD_LALT, {0, 45}},
      // Ctrl with a letter: its control code.
      {"Ctrl-P", SDLK_p, KMOD_LCTRL, {16}},
      {"Ctrl-A", SDLK_a, KMOD_RCTRL, {1}},
      {"Ctrl-Z", SDLK_z, KMOD_LCTRL, {26}},
      {"Ctrl-Shift-P", SDLK_p, KMOD_LCTRL | KMOD_LSHIFT, {16}},
      {"Ctrl-Alt-Q", SDLK_q, KMOD_LCTRL | KMOD_LALT, {}},
      // Printable keys type through text input, never through key-down.
      {"plain q", SDLK_q, KMOD_NONE, {}},
      {"Shift-P", SDLK_p, KMOD_LSHIFT, {}},
      {"space", SDLK_SPACE, KMOD_NONE, {}},
      {"digit 1", SDLK_1, KMOD_NONE, {}},
      {"Alt-1", SDLK_1, KMOD_LALT, {}},
      {"Shift alone", SDLK_LSHIFT, KMOD_LSHIFT, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(KeyDownCodes(c.key, c.modifiers), c.codes)
        << c.what << ": got " << Show(KeyDownCodes(c.key, c.modifiers));
}

TEST(SdlKeysTest, TextInputKeepsPrintableAsciiOnly) {
  struct Case {
    const char* text;
    Codes codes;
  } cases[] = {
      {"a", {'a'}},
      {"P", {80}},  // capital P, which the program takes as Down
      {" ", {32}},
      {"~", {126}},
      {"ab", {'a', 'b'}},
      {"\x7f", {}},
      {"\t", {}},
      {"\xc4\x85", {}},                // a Polish letter, two bytes of UTF-8
      {"x\xe2\x82\xacy", {'x', 'y'}},  // the euro sign between two letters
      {"", {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TextInputCodes(c.text), c.codes)
        << '"' << c.text << "\": got " << Show(TextInputCodes(c.text));
}

// The system sends a letter as text even for Alt-Q; typing it as well would
// put a stray "q" into the buffer after the combination.
TEST(SdlKeysTest, CombinationsDoNotTypeTheirLetter) {
  KeyTranslator keys;
  EXPECT_EQ(keys.KeyDown(Keysym(SDLK_q, KMOD_LALT)), (Codes{0, 16}));
  EXPECT_EQ(keys.TextInput("q"), Codes{});
  EXPECT_EQ(keys.KeyDown(Keysym(SDLK_p, KMOD_LCTRL)), Codes{16});
  EXPECT_EQ(keys.TextInput("p"), Codes{});
  // Alt with a key that has no code swallows its text too.
  EXPECT_EQ(keys.KeyDown(Keysym(SDLK_1, KMOD_LALT)), Codes{});
  EXPECT_EQ(keys.TextInput("1"), Codes{});
  // Once a key goes down without them, text flows again.
  EXPECT_EQ(keys.KeyDown(Keysym(SDLK_q, KMOD_LSHIFT)), Codes{});
  EXPECT_EQ(keys.TextInput("Q"), Codes{'Q'});
  EXPECT_EQ(keys.KeyDown(Keysym(SDLK_q, KMOD_NONE)), Codes{});
  EXPECT_EQ(keys.TextInput("q"), Codes{'q'});
  // AltGr is no Alt: on layouts that type "@" with it, the character comes.
  EXPECT_EQ(keys.KeyDown(Keysym(SDLK_q, KMOD_MODE)), Codes{});
  EXPECT_EQ(keys.TextInput("@"), Codes{'@'});
}

}  // namespace
}  // namespace mirvolt
