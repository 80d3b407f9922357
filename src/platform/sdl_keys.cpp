#include "platform/sdl_keys.h"

#include "platform/devices.h"

namespace mirvolt {
namespace {

constexpr uint8_t KeyCodeEnter = 13, KeyCodeEscape = 27, KeyCodeBackspace = 8, KeyCodeTab = 9;

std::vector<uint8_t> Extended(uint8_t scan_code) { return {0, scan_code}; }

struct ScanKey {
  SDL_Keycode key;
  uint8_t scan_code;
};

// The navigation keys in their own block, and the same keys on the keypad,
// where they move only with Num Lock off (with it on the keypad types
// digits, which arrive as text input).
constexpr ScanKey NavigationKeys[] = {
    {SDLK_HOME, scan::Home},     {SDLK_UP, scan::Up},
    {SDLK_PAGEUP, scan::PageUp}, {SDLK_LEFT, scan::Left},
    {SDLK_RIGHT, scan::Right},   {SDLK_END, scan::End},
    {SDLK_DOWN, scan::Down},     {SDLK_PAGEDOWN, scan::PageDown},
    {SDLK_INSERT, scan::Insert}, {SDLK_DELETE, scan::Delete},
};
constexpr ScanKey KeypadKeys[] = {
    {SDLK_KP_7, scan::Home},        {SDLK_KP_8, scan::Up},       {SDLK_KP_9, scan::PageUp},
    {SDLK_KP_4, scan::Left},        {SDLK_KP_6, scan::Right},    {SDLK_KP_1, scan::End},
    {SDLK_KP_2, scan::Down},        {SDLK_KP_3, scan::PageDown}, {SDLK_KP_0, scan::Insert},
    {SDLK_KP_PERIOD, scan::Delete},
};

// Zero for a key that is no navigation key.
uint8_t NavigationScanCode(SDL_Keycode key, bool num_lock) {
  for (const ScanKey& entry : NavigationKeys)
    if (entry.key == key) return entry.scan_code;
  if (!num_lock)
    for (const ScanKey& entry : KeypadKeys)
      if (entry.key == key) return entry.scan_code;
  return 0;
}

}  // namespace

std::vector<uint8_t> KeyDownCodes(SDL_Keycode key, uint16_t modifiers) {
  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return {KeyCodeEnter};
    case SDLK_ESCAPE:
      return {KeyCodeEscape};
    case SDLK_BACKSPACE:
      return {KeyCodeBackspace};
    case SDLK_TAB:
      return {KeyCodeTab};
    default:
      break;
  }
  if (const uint8_t code = NavigationScanCode(key, (modifiers & KMOD_NUM) != 0); code != 0)
    return Extended(code);
  if (key >= SDLK_F1 && key <= SDLK_F10)
    return Extended(static_cast<uint8_t>(scan::F1 + (key - SDLK_F1)));

  const bool alt = (modifiers & KMOD_ALT) != 0;
  const bool ctrl = (modifiers & KMOD_CTRL) != 0;
  if (key >= SDLK_a && key <= SDLK_z) {
    // Ctrl-Alt with a letter is no key the program knows: nothing, rather
    // than a guess that might end the program.
    if (alt && ctrl) return {};
    if (alt) return Extended(scan::AltLetter(static_cast<char>(key)));
    if (ctrl) return {static_cast<uint8_t>(key - SDLK_a + 1)};
  }
  return {};
}

std::vector<uint8_t> TextInputCodes(std::string_view utf8_text) {
  std::vector<uint8_t> codes;
  // Every byte of a multi-byte UTF-8 character is 128 or more, so skipping
  // bytes outside 32 to 126 drops whole characters, never parts of them.
  for (const char c : utf8_text) {
    const auto code = static_cast<uint8_t>(c);
    if (code >= 32 && code <= 126) codes.push_back(code);
  }
  return codes;
}

std::vector<uint8_t> KeyTranslator::KeyDown(const SDL_Keysym& keysym) {
  in_combination_ = (keysym.mod & (KMOD_CTRL | KMOD_ALT)) != 0;
  return KeyDownCodes(keysym.sym, keysym.mod);
}

std::vector<uint8_t> KeyTranslator::TextInput(std::string_view utf8_text) {
  if (in_combination_) return {};
  return TextInputCodes(utf8_text);
}

}  // namespace mirvolt
