// Saves the screen as a PNG picture, as the monitor would show it, and
// small pictures of colour numbers with a colour table of their own.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics.h"

namespace mirvolt {

// Returns an empty string on success, otherwise a sentence naming the file and
// the system's message.
std::string SavePng(const Framebuffer& screen, const std::string& path);

// A picture of colour numbers, each an index into its own colour table.
struct PalettedPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;                  // width * height, row by row
  std::vector<std::array<uint8_t, 3>> colours;  // 8-bit red, green, blue; 1 to 256
  int transparent = -1;                         // the index shown see-through, or -1
};

// Writes it as a paletted PNG, so that every pixel keeps its exact colour.
// Returns an empty string on success, otherwise a sentence saying what is
// wrong with the picture or naming the file and the system's message.
std::string SavePng(const PalettedPicture& picture, const std::string& path);

}  // namespace mirvolt
