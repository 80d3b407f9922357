#include "platform/graphics.h"

namespace mirvolt {

// Placeholder until the built-in font's glyphs are drawn: a box for every
// printable code.
std::array<uint8_t, 8> BuiltInGlyph(unsigned char code) {
  if (code <= 32 || code > 126) return {};
  return {0x00, 0x7E, 0x42, 0x42, 0x42, 0x42, 0x7E, 0x00};
}

}  // namespace mirvolt
