// Choosing the colours of a multicolour cell, shared by the multicolour and
// the FLI conversion: colours ranked by how often they occur, the picture's
// background kept out of the chosen places, and the 2-bit code of a pixel
// once the cell's colours are known.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "commodore/layouts.h"

namespace mirvolt {

constexpr int ColourCount = 16;

// How often each colour 0 to 15 occurs.
using ColourCounts = std::array<uint16_t, ColourCount>;

// The 16 colours ordered by count, ascending: position 15 holds the most
// frequent colour. Equal counts keep ascending colour order, so of equally
// frequent colours the highest-numbered stands last.
struct ColourRanking {
  std::array<uint8_t, ColourCount> colours{};
  std::array<uint16_t, ColourCount> counts{};
};

// Ranks the colours by `counts` with a stable ascending sort.
ColourRanking RankColours(const ColourCounts& counts);

// Keeps the background out of positions `first` to 15: where one of them
// holds it, colour and count of position `first` - 1 take its place. The
// background holds one position only, so at most one place changes.
void ReplaceBackground(ColourRanking& ranking, uint8_t background, int first);

// The most frequent colour of `pixels` (each taken as its low four bits);
// of equally frequent colours the lowest-numbered.
uint8_t MostFrequentColour(std::span<const uint8_t> pixels);

// The colours a cell row's four codes stand for: code 0 the background,
// codes 1 and 2 the halves of the screen byte, code 3 the colour byte.
struct CodeColours {
  uint8_t background = 0;
  uint8_t one = 0;
  uint8_t two = 0;
  uint8_t three = 0;
};

// The code of a pixel of colour `colour`: 0 for the background, then the
// code whose colour it is (3 before 2 before 1), and `fallback` for a colour
// that none of the codes holds; that pixel is then shown in the fallback
// code's colour.
constexpr uint8_t ChooseCode(uint8_t colour, const CodeColours& codes, uint8_t fallback) {
  if (colour == codes.background) return CodeBackground;
  if (colour == codes.three) return CodeColourMemory;
  if (colour == codes.two) return CodeScreenLow;
  if (colour == codes.one) return CodeScreenHigh;
  return fallback;
}

// Four codes in one bitmap byte, the leftmost pixel in bits 7 and 6.
constexpr uint8_t PackCodes(std::span<const uint8_t, 4> codes) {
  uint8_t byte = 0;
  for (int m = 0; m < 4; ++m) byte = WithMulticolourCode(byte, m, codes[static_cast<size_t>(m)]);
  return byte;
}

}  // namespace mirvolt
