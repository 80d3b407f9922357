// Small helpers for scripted runs of the menu and the file selector.
#pragma once

#include <initializer_list>
#include <string_view>
#include <vector>

#include "platform/graphics.h"
#include "platform/headless_backend.h"

namespace mirvolt::ui_test {

// The headless backend hands the program one script step per wait. A short
// pause after each step also lets the clock move between the states (button
// down, button up, a key), as a hand on a real button would.
constexpr int SettleMs = 20;

// How long the splash screen stays, at most three seconds, with room to
// spare. Scripts that run the main loop itself, without the start-up slide,
// start with a pause this long, so that the splash does not take their
// first key.
constexpr int SplashMs = 3500;

// How long a whole run takes from its start until the main screen waits for
// input: the start-up slide of about a second, then the splash. Whole-run
// scripts start with a pause this long, so that their first step reaches
// the main screen.
constexpr int StartupMs = 1000 + SplashMs;

inline std::vector<ScriptStep> Join(std::initializer_list<std::vector<ScriptStep>> parts) {
  std::vector<ScriptStep> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

inline std::vector<ScriptStep> Tap(int x, int y) {
  return {step::Move(x, y),      step::Pause(SettleMs), step::Press(x, y),
          step::Pause(SettleMs), step::Release(x, y),   step::Pause(SettleMs)};
}

inline std::vector<ScriptStep> Type(uint8_t code) {
  return {step::Key(code), step::Pause(SettleMs)};
}

inline std::vector<ScriptStep> TypeExtended(uint8_t scan_code) {
  return {step::Extended(scan_code), step::Pause(SettleMs)};
}

// Fills the screen with a pattern of every colour, so that anything not put
// back exactly shows.
inline void Scribble() {
  for (int y = 0; y <= GetMaxY(); ++y)
    for (int x = 0; x <= GetMaxX(); ++x) PutPixel(x, y, (x * 7 + y * 13 + x * y / 5) % 16);
}

// True when every pixel of `text` in the built-in font at (x, y) is
// `colour`; the pixels around it are not looked at.
inline bool TextAt(int x, int y, std::string_view text, int colour) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto glyph = BuiltInGlyph(static_cast<unsigned char>(text[i]));
    for (int row = 0; row < 8; ++row)
      for (int column = 0; column < 8; ++column)
        if ((glyph[static_cast<size_t>(row)] & (0x80 >> column)) != 0 &&
            GetPixel(x + 8 * static_cast<int>(i) + column, y + row) != colour)
          return false;
  }
  return true;
}

// True when the area (x1, y1)-(x2, y2) shows exactly `text` in the built-in
// font at (x, y) in `colour` on `background`, and nothing else; characters
// beyond x2 are cut off.
inline bool ShowsText(int x, int y, std::string_view text, int colour, int background, int x1,
                      int y1, int x2, int y2) {
  for (int py = y1; py <= y2; ++py)
    for (int px = x1; px <= x2; ++px) {
      bool set = false;
      const int column = px - x, row = py - y;
      if (column >= 0 && row >= 0 && row < 8 && column / 8 < static_cast<int>(text.size())) {
        const auto glyph =
            BuiltInGlyph(static_cast<unsigned char>(text[static_cast<size_t>(column / 8)]));
        set = (glyph[static_cast<size_t>(row)] & (0x80 >> (column % 8))) != 0;
      }
      if (GetPixel(px, py) != (set ? colour : background)) return false;
    }
  return true;
}

}  // namespace mirvolt::ui_test
