// Turns SDL keyboard events into the codes the keyboard buffer holds: an
// ordinary key is its character code, an extended key 0 followed by its scan
// code, Ctrl with a letter the letter's control code. Printable characters
// come from text input, so the user's keyboard layout decides what a key
// types; the other keys come from key-down events. Pure functions, testable
// without a window.
#pragma once

#include <SDL2/SDL_keyboard.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace mirvolt {

// The buffer codes for one key going down with the given modifier state
// (SDL's KMOD_* bits). Empty for a key that types through text input or
// means nothing to the program.
std::vector<uint8_t> KeyDownCodes(SDL_Keycode key, uint16_t modifiers);

// The buffer codes for a piece of text input: each printable ASCII character
// (32 to 126) as its code; anything else is dropped.
std::vector<uint8_t> TextInputCodes(std::string_view utf8_text);

// Follows the stream of key-down and text-input events. A keystroke held
// with Ctrl or Alt is a combination: its key-down gives the codes, and the
// text the system still sends for it (the letter of Alt-Q) is dropped, so a
// combination never types a character as well.
class KeyTranslator {
 public:
  std::vector<uint8_t> KeyDown(const SDL_Keysym& keysym);
  std::vector<uint8_t> TextInput(std::string_view utf8_text);

 private:
  bool in_combination_ = false;
};

}  // namespace mirvolt
