// The multicolour conversion: cells coded as the choice of colours says, the
// background taken from the panel, the preview and the three scratch files.
#include "convert/multicolour.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>

#include "converter_test_support.h"
#include "support/file_size_limit.h"

namespace mirvolt {
namespace {

using convert_test::CellPixels;
using convert_test::ConvertedPair;
using convert_test::ConverterTest;
using convert_test::DrawCell;
using convert_test::FillOriginal;
using convert_test::PutPair;
using convert_test::ReadScratch;

using MulticolourTest = ConverterTest;

// A cell away from the corner, so that a wrong cell address shows.
constexpr int CaseRow = 3, CaseColumn = 7;
constexpr size_t CaseCell = 40 * CaseRow + CaseColumn;

struct CellCase {
  const char* name;
  CellPixels pixels;
  uint8_t colour_byte;
  uint8_t screen_byte;
  std::array<uint8_t, 8> bitmap;
};

const CellCase CellCases[] = {
    // Sorted, positions 13 to 15 hold 14, 15 and 0; the background at 15
    // gives way to position 12, colour 13.
    {"all colour 0", {}, 13, 239, {0, 0, 0, 0, 0, 0, 0, 0}},
    {"all colour 5",
     {{{5, 5, 5, 5},
       {5, 5, 5, 5},
       {5, 5, 5, 5},
       {5, 5, 5, 5},
       {5, 5, 5, 5},
       {5, 5, 5, 5},
       {5, 5, 5, 5},
       {5, 5, 5, 5}}},
     5,
     239,
     {255, 255, 255, 255, 255, 255, 255, 255}},
    // Equal counts: the higher number sorts last and becomes code 3.
    {"left half 3, right half 7",
     {{{3, 3, 7, 7},
       {3, 3, 7, 7},
       {3, 3, 7, 7},
       {3, 3, 7, 7},
       {3, 3, 7, 7},
       {3, 3, 7, 7},
       {3, 3, 7, 7},
       {3, 3, 7, 7}}},
     7,
     243,
     {175, 175, 175, 175, 175, 175, 175, 175}},
    {"four rows of background, colours 1 and 3 six times, 2 four times",
     {{{0, 0, 0, 0},
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       {1, 1, 1, 1},
       {1, 1, 2, 2},
       {2, 2, 3, 3},
       {3, 3, 3, 3}}},
     2,
     19,
     {0, 0, 0, 0, 85, 95, 250, 170}},
    // 10 of colour 2, 8 of 4, 6 of 6, 5 of 9, 3 of 0: colour 9, the fourth,
    // gets code 3.
    {"five colours",
     {{{2, 2, 2, 2},
       {2, 2, 2, 2},
       {2, 2, 4, 4},
       {4, 4, 4, 4},
       {4, 4, 6, 6},
       {6, 6, 6, 6},
       {9, 9, 9, 9},
       {9, 0, 0, 0}}},
     2,
     100,
     {255, 255, 250, 170, 165, 85, 255, 192}},
};

TEST_F(MulticolourTest, CellsGetTheColoursAndCodesOfTheirRanking) {
  for (const CellCase& c : CellCases) {
    SCOPED_TRACE(c.name);
    FillOriginal(0);
    DrawCell(CaseRow, CaseColumn, c.pixels);
    ASSERT_TRUE(ConvertMulticolour().ok());
    EXPECT_EQ(App.BackgroundColour, 0);
    const std::vector<uint8_t> colours = ReadScratch("Kolory1.tmp");
    const std::vector<uint8_t> screens = ReadScratch("Kolory2.tmp");
    const std::vector<uint8_t> bitmap = ReadScratch("FBits.tmp");
    ASSERT_EQ(colours.size(), 1000u);
    ASSERT_EQ(screens.size(), 1000u);
    ASSERT_EQ(bitmap.size(), 8000u);
    EXPECT_EQ(colours[CaseCell], c.colour_byte);
    EXPECT_EQ(screens[CaseCell], c.screen_byte);
    for (size_t r = 0; r < 8; ++r) EXPECT_EQ(bitmap[8 * CaseCell + r], c.bitmap[r]) << "row " << r;
    // Every other cell is all background.
    EXPECT_EQ(colours[CaseCell - 1], 13);
    EXPECT_EQ(screens[CaseCell + 1], 239);
    EXPECT_EQ(bitmap[8 * (CaseCell + 40)], 0);
  }
}

TEST_F(MulticolourTest, TheFourthColourOfACellIsDrawnInItsMostFrequent) {
  FillOriginal(0);
  DrawCell(CaseRow, CaseColumn, CellCases[4].pixels);
  ASSERT_TRUE(ConvertMulticolour().ok());
  const int m = 4 * CaseColumn, row = 8 * CaseRow;
  EXPECT_EQ(ConvertedPair(m, row + 6), 2) << "colour 9 shown as colour 2";
  EXPECT_EQ(ConvertedPair(m + 1, row + 7), 0) << "the background";
  EXPECT_EQ(ConvertedPair(m + 2, row + 4), 6);
  EXPECT_EQ(ConvertedPair(m + 3, row + 3), 4);
  // Bars of two pixels: the right one of each pair is drawn too, over the
  // cleared panel's grey.
  for (int x = PanelLeft; x <= 337; ++x)
    ASSERT_NE(GetPixel(x, PanelTop + ConvertedDrop + 100), 12) << "x " << x;
}

TEST_F(MulticolourTest, TheBackgroundIsThePanelsMostFrequentColourLowestFirst) {
  const struct {
    const char* name;
    std::function<void()> draw;
    uint8_t background;
  } cases[] = {
      {"one colour", [] { FillOriginal(7); }, 7},
      {"a tie between two halves goes to the lower number",
       [] {
         FillOriginal(9);
         SetFillStyle(SolidFill, 4);
         Bar(PanelLeft + 160, PanelTop, 337, 243);
       },
       4},
      {"a small picture leaves the cleared grey the most frequent",
       [] {
         SetFillStyle(SolidFill, 5);
         Bar(PanelLeft, PanelTop, PanelLeft + 89, 243);
       },
       12},
      {"only the left pixel of each pair counts",
       [] {
         FillOriginal(3);
         for (int y = PanelTop; y <= 243; ++y)
           for (int x = PanelLeft + 1; x <= 337; x += 2) PutPixel(x, y, 6);
         for (int row = 0; row < 90; ++row)
           for (int m = 0; m < 160; ++m) PutPair(m, row, 10);
       },
       3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    convert_test::FillOriginal(12);
    c.draw();
    ASSERT_TRUE(ConvertMulticolour().ok());
    EXPECT_EQ(App.BackgroundColour, c.background);
  }
  // The background pixels are code 0 and drawn in the background.
  EXPECT_EQ(ReadScratch("FBits.tmp")[8 * 999], 0);
  EXPECT_EQ(ConvertedPair(159, 199), 3);
}

TEST_F(MulticolourTest, ConvertsWithNoPictureFileAtAll) {
  // The panel alone is converted: nothing is open or named.
  App.PictureName = "GONE";
  FillOriginal(2);
  const ConversionResult result = ConvertMulticolour();
  EXPECT_TRUE(result.ok()) << result.heading << ": " << result.error;
  EXPECT_TRUE(App.ConversionFilesWhole);
  EXPECT_EQ(ConvertedPair(80, 100), 2);
}

TEST_F(MulticolourTest, AFileThatCannotBeWrittenWholeIsNamedAndTheFilesDoNotCount) {
  App.ConversionFilesWhole = true;
  FillOriginal(2);
  ConversionResult result;
  {
    // The 8,000 bytes of the bitmap stop half-way, as on a full disk; the
    // two colour files of 1,000 bytes fit.
    mirvolt::test_support::FileSizeLimit limit(4000);
    result = ConvertMulticolour();
  }
  EXPECT_EQ(result.heading, "Cannot write FBits.tmp");
  EXPECT_EQ(result.error, std::strerror(EFBIG));
  EXPECT_FALSE(App.ConversionFilesWhole);
  // The others are written all the same, and a later conversion that can
  // write them all counts again.
  EXPECT_EQ(ReadScratch("Kolory2.tmp").size(), 1000u);
  EXPECT_TRUE(ConvertMulticolour().ok());
  EXPECT_TRUE(App.ConversionFilesWhole);
}

}  // namespace
}  // namespace mirvolt
