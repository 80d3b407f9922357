// The FLI conversion: cells with a colour of their own and two colours per
// row, the reading window at FliOffset, the black left columns and the
// layout of "FFLI.tmp".
#include "convert/fli.h"

#include "commodore/layouts.h"
#include "converter_test_support.h"

namespace mirvolt {
namespace {

using convert_test::CellPixels;
using convert_test::ConvertedPair;
using convert_test::ConverterTest;
using convert_test::DrawCell;
using convert_test::FillOriginal;
using convert_test::ReadScratch;
using convert_test::ShowPhotograph;

using FliTest = ConverterTest;

constexpr int CaseRow = 3, CaseColumn = 7;
constexpr size_t CaseCell = 40 * CaseRow + CaseColumn;

std::vector<uint8_t> ConvertAt(int offset) {
  App.FliOffset = static_cast<uint8_t>(offset);
  const ConversionResult result = ConvertFli();
  EXPECT_TRUE(result.ok()) << result.heading << ": " << result.error;
  return ReadScratch("FFLI.tmp");
}

struct CellCase {
  const char* name;
  CellPixels pixels;
  uint8_t colour_byte;
  std::array<uint8_t, 8> screen;  // blocks 0 to 7
  std::array<uint8_t, 8> bitmap;
  std::array<std::array<uint8_t, 4>, 8> shown;
};

const CellCase CellCases[] = {
    // In row 1 colour 5 (two pixels) is A and 7 is B; in row 5 colours 9
    // and 7 tie and 9, the higher, is A; in row 6 colour 3 is neither A (5)
    // nor B (4) and is shown and coded as 5.
    {"colour 2 most frequent",
     {{{2, 2, 5, 5},
       {2, 5, 5, 7},
       {2, 2, 2, 2},
       {0, 0, 0, 0},
       {2, 7, 7, 9},
       {9, 9, 7, 7},
       {2, 3, 4, 5},
       {1, 1, 2, 2}}},
     2,
     {80, 87, 0, 0, 121, 151, 84, 16},
     {245, 214, 255, 0, 214, 90, 217, 95},
     {{{2, 2, 5, 5},
       {2, 5, 5, 7},
       {2, 2, 2, 2},
       {0, 0, 0, 0},
       {2, 7, 7, 9},
       {9, 9, 7, 7},
       {2, 5, 4, 5},
       {1, 1, 2, 2}}}},
    // The background is the most frequent: the next colour is the cell's.
    {"background most frequent",
     {{{0, 0, 0, 0},
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       {6, 0, 0, 0},
       {6, 6, 8, 0},
       {6, 8, 14, 0}}},
     6,
     {0, 0, 0, 0, 0, 0, 128, 232},
     {0, 0, 0, 0, 0, 192, 244, 228},
     {{{0, 0, 0, 0},
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       {6, 0, 0, 0},
       {6, 6, 8, 0},
       {6, 8, 14, 0}}}},
};

TEST_F(FliTest, CellsGetAColourOfTheirOwnAndTwoColoursPerRow) {
  for (const CellCase& c : CellCases) {
    SCOPED_TRACE(c.name);
    FillOriginal(0);
    DrawCell(CaseRow, CaseColumn, c.pixels);
    const std::vector<uint8_t> file = ConvertAt(0);
    ASSERT_EQ(file.size(), 17407u);
    EXPECT_EQ(file[fli::Colour + CaseCell], c.colour_byte);
    for (size_t r = 0; r < 8; ++r) {
      EXPECT_EQ(file[fli::Screens + 1024 * r + CaseCell], c.screen[r]) << "screen block " << r;
      EXPECT_EQ(file[fli::Bitmap + 8 * CaseCell + r], c.bitmap[r]) << "row " << r;
      for (size_t k = 0; k < 4; ++k)
        EXPECT_EQ(
            ConvertedPair(4 * CaseColumn + static_cast<int>(k), 8 * CaseRow + static_cast<int>(r)),
            c.shown[r][k])
            << "row " << r << ", pixel " << k;
    }
  }
}

TEST_F(FliTest, TheFileHoldsTheLayoutWithEveryUnusedByteZero) {
  App.BackgroundColour = 7;
  ShowPhotograph(ModeColour);
  const std::vector<uint8_t> file = ConvertAt(10);
  ASSERT_EQ(file.size(), 17407u);
  EXPECT_EQ(App.BackgroundColour, 0);
  EXPECT_TRUE(App.ConversionFilesWhole);
  EXPECT_EQ(file[17406], 0) << "the background, the last byte";
  int unused_nonzero = 0;
  for (size_t i = 1000; i < 1024; ++i) unused_nonzero += file[fli::Colour + i] != 0;
  for (size_t r = 0; r < 8; ++r)
    for (size_t i = 1000; i < 1024; ++i) unused_nonzero += file[fli::Screens + 1024 * r + i] != 0;
  for (size_t i = fli::Bitmap + 8000; i < fli::Background; ++i) unused_nonzero += file[i] != 0;
  EXPECT_EQ(unused_nonzero, 0);
  // The colour memory's high four bits are 0 too.
  for (size_t n = 0; n < 1000; ++n) ASSERT_LT(file[fli::Colour + n], 16) << "cell " << n;
}

TEST_F(FliTest, TheThreeLeftCellColumnsAreBlackWhateverThePanelAndOffset) {
  ShowPhotograph(ModeColour);
  // Colour in the columns the window never reads at offset 0 too.
  SetFillStyle(SolidFill, 7);
  Bar(PanelLeft, PanelTop, 41, 243);
  for (const int offset : {0, 5, 24}) {
    SCOPED_TRACE(offset);
    const std::vector<uint8_t> file = ConvertAt(offset);
    ASSERT_EQ(file.size(), 17407u);
    int wrong = 0;
    for (int row = 0; row < 200; ++row)
      for (int m = 0; m < FliBlackPixels; ++m) {
        const auto n = static_cast<size_t>(40 * (row / 8) + m / 4);
        const uint8_t byte = file[fli::Bitmap + 8 * n + static_cast<size_t>(row % 8)];
        wrong += MulticolourCode(byte, m) != 0 || ConvertedPair(m, row) != 0;
      }
    EXPECT_EQ(wrong, 0);
  }
}

TEST_F(FliTest, TheWindowReadsTheColumnsOfItsOffset) {
  // One column pair of colour 5 on black: the converted panel shows it at
  // the multicolour pixel whose reading lands on it, or nowhere.
  const struct {
    int x;  // the pair's left screen column
    int offset;
    int shown_at;  // multicolour pixel, -1 for nowhere
  } cases[] = {
      {42, 0, 12},   {40, 0, -1},  {336, 0, 159}, {18, 24, 12}, {312, 24, 159},
      {314, 24, -1}, {42, 24, 24}, {40, 1, 12},   {40, 2, 12},  {38, 3, 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("column " + std::to_string(c.x) + ", offset " + std::to_string(c.offset));
    FillOriginal(0);
    SetFillStyle(SolidFill, 5);
    Bar(c.x, PanelTop, c.x + 1, 243);
    ConvertAt(c.offset);
    for (int m = 0; m < 160; ++m)
      for (const int row : {0, 117, 199}) {
        const int expected = m == c.shown_at ? 5 : 0;
        ASSERT_EQ(ConvertedPair(m, row), expected) << "pixel " << m << ", row " << row;
      }
  }
}

TEST_F(FliTest, AnOddOffsetGivesTheResultOfTheNextEvenOne) {
  ShowPhotograph(ModeColour);
  for (int odd = 1; odd < 24; odd += 2) {
    SCOPED_TRACE(odd);
    const std::vector<uint8_t> at_odd = ConvertAt(odd);
    const std::vector<uint8_t> odd_preview = GetImage(16, 259, 338, 461);
    const std::vector<uint8_t> at_even = ConvertAt(odd + 1);
    EXPECT_TRUE(at_odd == at_even);
    EXPECT_TRUE(odd_preview == GetImage(16, 259, 338, 461));
  }
  // And the offset does move the picture.
  EXPECT_FALSE(ConvertAt(0) == ConvertAt(24));
}

}  // namespace
}  // namespace mirvolt
