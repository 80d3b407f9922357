#include "convert/cell_colours.h"

#include <utility>

#include "commodore/layouts.h"

namespace mirvolt {

ColourRanking RankColours(const ColourCounts& counts) {
  ColourRanking ranking;
  for (int i = 0; i < ColourCount; ++i) {
    ranking.colours[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    ranking.counts[static_cast<size_t>(i)] = counts[static_cast<size_t>(i)];
  }
  // A bubble sort that swaps neighbours only when the left one is strictly
  // greater: stable, so that ties keep ascending colour order, which decides
  // which of equally frequent colours a cell gets.
  for (size_t i = 1; i < ColourCount; ++i)
    for (size_t j = ColourCount - 1; j >= i; --j)
      if (ranking.counts[j - 1] > ranking.counts[j]) {
        std::swap(ranking.counts[j - 1], ranking.counts[j]);
        std::swap(ranking.colours[j - 1], ranking.colours[j]);
      }
  return ranking;
}

void ReplaceBackground(ColourRanking& ranking, uint8_t background, int first) {
  if (first < 1 || first >= ColourCount) return;
  const auto below = static_cast<size_t>(first - 1);
  for (auto position = static_cast<size_t>(first); position < ColourCount; ++position)
    if (ranking.colours[position] == background) {
      ranking.colours[position] = ranking.colours[below];
      ranking.counts[position] = ranking.counts[below];
    }
}

uint8_t MostFrequentColour(std::span<const uint8_t> pixels) {
  std::array<size_t, ColourCount> counts{};
  for (const uint8_t pixel : pixels) ++counts[pixel & 15];
  uint8_t best = 0;
  // Only a strictly greater count wins, so ties go to the lower number.
  for (size_t colour = 1; colour < ColourCount; ++colour)
    if (counts[colour] > counts[best]) best = static_cast<uint8_t>(colour);
  return best;
}

uint8_t ChooseCode(uint8_t colour, const CodeColours& codes, uint8_t fallback) {
  if (colour == codes.background) return CodeBackground;
  if (colour == codes.three) return CodeColourMemory;
  if (colour == codes.two) return CodeScreenLow;
  if (colour == codes.one) return CodeScreenHigh;
  return fallback;
}

uint8_t PackCodes(std::span<const uint8_t, 4> codes) {
  uint8_t byte = 0;
  for (int m = 0; m < 4; ++m) byte = WithMulticolourCode(byte, m, codes[static_cast<size_t>(m)]);
  return byte;
}

}  // namespace mirvolt
