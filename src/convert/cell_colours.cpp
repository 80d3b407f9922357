#include "convert/cell_colours.h"

namespace mirvolt {

ColourRanking RankColours(const ColourCounts& counts) {
  // A stable ascending sort by count, which is a sort by (count, colour):
  // the colours not counted come first in ascending order, then the counted
  // ones (a few in a cell, at most four in a row), each placed after every
  // colour with a count not greater than its own. Ties keep ascending colour
  // order, which decides which of equally frequent colours a cell gets.
  ColourRanking ranking;
  std::array<uint8_t, ColourCount> counted{};
  size_t uncounted = 0, counted_size = 0;
  for (size_t colour = 0; colour < ColourCount; ++colour) {
    if (counts[colour] == 0)
      ranking.colours[uncounted++] = static_cast<uint8_t>(colour);
    else
      counted[counted_size++] = static_cast<uint8_t>(colour);
  }
  for (size_t i = 1; i < counted_size; ++i) {
    const uint8_t colour = counted[i];
    size_t j = i;
    for (; j > 0 && counts[counted[j - 1]] > counts[colour]; --j) counted[j] = counted[j - 1];
    counted[j] = colour;
  }
  for (size_t i = 0; i < counted_size; ++i) ranking.colours[uncounted + i] = counted[i];
  for (size_t position = 0; position < ColourCount; ++position)
    ranking.counts[position] = counts[ranking.colours[position]];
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

}  // namespace mirvolt
