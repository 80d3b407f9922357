// The ranking of a cell's colours, the background kept out of the chosen
// places, and the code of a pixel.
#include "convert/cell_colours.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace mirvolt {
namespace {

// The ranking written out the slow way: a bubble sort of colours 0 to 15
// by count that swaps neighbours only when the left count is strictly
// greater (for i from 1 to 15, for j from 15 down to i).
ColourRanking BubbleRanking(const ColourCounts& counts) {
  ColourRanking ranking;
  for (size_t i = 0; i < 16; ++i) {
    ranking.colours[i] = static_cast<uint8_t>(i);
    ranking.counts[i] = counts[i];
  }
  for (size_t i = 1; i <= 15; ++i)
    for (size_t j = 15; j >= i; --j)
      if (ranking.counts[j - 1] > ranking.counts[j]) {
        std::swap(ranking.counts[j - 1], ranking.counts[j]);
        std::swap(ranking.colours[j - 1], ranking.colours[j]);
      }
  return ranking;
}

TEST(CellColours, RankingIsTheStableAscendingBubbleSort) {
  uint32_t seed = 1;
  auto next = [&seed](uint32_t limit) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % limit;
  };
  for (int trial = 0; trial < 20000; ++trial) {
    ColourCounts counts{};
    // Few colours with small counts, as in a cell or a row, and now and
    // then every colour: many ties either way.
    const uint32_t used = trial % 5 == 0 ? 16 : 1 + next(6);
    for (uint32_t i = 0; i < used; ++i) counts[next(16)] = static_cast<uint16_t>(next(9));
    const ColourRanking expected = BubbleRanking(counts);
    const ColourRanking ranking = RankColours(counts);
    ASSERT_EQ(ranking.colours, expected.colours) << "trial " << trial;
    ASSERT_EQ(ranking.counts, expected.counts) << "trial " << trial;
  }
}

TEST(CellColours, TheBackgroundGivesWayToThePlaceBelowTheChosenOnes) {
  ColourCounts counts{};
  counts[4] = 1;
  counts[9] = 2;
  counts[2] = 3;
  counts[6] = 4;  // order ... 4 9 2 6
  const struct {
    uint8_t background;
    int first;
    std::array<uint8_t, 4> top;  // positions 12 to 15 afterwards
  } cases[] = {
      {6, 13, {4, 9, 2, 4}}, {2, 13, {4, 9, 4, 6}},
      {9, 13, {4, 4, 2, 6}}, {4, 13, {4, 9, 2, 6}},  // at 12: not a chosen place
      {6, 15, {4, 9, 2, 2}}, {2, 15, {4, 9, 2, 6}},
  };
  for (const auto& c : cases) {
    ColourRanking ranking = RankColours(counts);
    ReplaceBackground(ranking, c.background, c.first);
    const std::array<uint8_t, 4> top = {ranking.colours[12], ranking.colours[13],
                                        ranking.colours[14], ranking.colours[15]};
    EXPECT_EQ(top, c.top) << "background " << int{c.background} << " from " << c.first;
    EXPECT_EQ(ranking.counts[15], counts[ranking.colours[15]]) << "the count moves too";
  }
}

TEST(CellColours, TheMostFrequentColourLowestFirstOnATie) {
  EXPECT_EQ(MostFrequentColour(std::vector<uint8_t>(50, 7)), 7);
  EXPECT_EQ(MostFrequentColour(std::vector<uint8_t>{9, 4, 9, 4}), 4);
  EXPECT_EQ(MostFrequentColour(std::vector<uint8_t>{15, 15, 3, 0}), 15);
  EXPECT_EQ(MostFrequentColour(std::vector<uint8_t>{}), 0);
  EXPECT_EQ(MostFrequentColour(std::vector<uint8_t>{0x15, 0x25, 6}), 5) << "low four bits";
}

TEST(CellColours, APixelTakesTheCodeOfItsColourOrTheFallback) {
  const CodeColours codes{0, 6, 4, 2};
  EXPECT_EQ(ChooseCode(0, codes, 3), 0);
  EXPECT_EQ(ChooseCode(6, codes, 3), 1);
  EXPECT_EQ(ChooseCode(4, codes, 3), 2);
  EXPECT_EQ(ChooseCode(2, codes, 3), 3);
  EXPECT_EQ(ChooseCode(9, codes, 3), 3);
  EXPECT_EQ(ChooseCode(9, codes, 1), 1);
  // Where two codes hold one colour (a row whose B is an uncounted colour),
  // the background comes first, then the colour byte, then code 2.
  EXPECT_EQ(ChooseCode(5, CodeColours{0, 5, 5, 5}, 1), 3);
  EXPECT_EQ(ChooseCode(5, CodeColours{0, 5, 5, 7}, 1), 2);
  EXPECT_EQ(ChooseCode(5, CodeColours{5, 5, 5, 5}, 1), 0);
  const std::array<uint8_t, 4> packed = {2, 2, 3, 3};
  EXPECT_EQ(PackCodes(packed), 175);
}

}  // namespace
}  // namespace mirvolt
