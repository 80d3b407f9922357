// The preview and the scratch files of a conversion must never disagree: a
// photograph is converted, its scratch files are decoded here with a decoder
// of the test's own, and every pixel is compared with the converted panel.
#include <set>

#include "convert/fli.h"
#include "convert/hires.h"
#include "convert/multicolour.h"
#include "converter_test_support.h"

namespace mirvolt {
namespace {

using convert_test::ConvertedPair;
using convert_test::ConverterTest;
using convert_test::ReadScratch;
using convert_test::ShowPhotograph;

using ConversionConsistency = ConverterTest;

// The colour of multicolour pixel (m, y) from a bitmap, a screen byte source
// and a colour byte source, as a Commodore 64 shows it.
int DecodeMulticolour(const uint8_t* bitmap, int screen_byte, int colour_byte, int background,
                      int m, int y) {
  const int cell = (y / 8) * 40 + m / 4;
  const int code = (bitmap[cell * 8 + y % 8] >> (6 - 2 * (m % 4))) & 3;
  switch (code) {
    case 0:
      return background;
    case 1:
      return screen_byte >> 4;
    case 2:
      return screen_byte & 15;
    default:
      return colour_byte & 15;
  }
}

// Counts the pixels where the decoded picture and the panel differ, and
// collects the colours shown, so that a blank result cannot pass.
struct Comparison {
  int differences = 0;
  std::set<int> colours;
  void Add(int decoded, int shown) {
    differences += decoded != shown;
    colours.insert(shown);
  }
};

TEST_F(ConversionConsistency, MulticolourFilesDecodeToThePreview) {
  ShowPhotograph(ModeColour);
  ASSERT_TRUE(ConvertMulticolour().ok());
  const std::vector<uint8_t> bitmap = ReadScratch("FBits.tmp");
  const std::vector<uint8_t> colours = ReadScratch("Kolory1.tmp");
  const std::vector<uint8_t> screens = ReadScratch("Kolory2.tmp");
  ASSERT_EQ(bitmap.size(), 8000u);
  ASSERT_EQ(colours.size(), 1000u);
  ASSERT_EQ(screens.size(), 1000u);
  Comparison comparison;
  for (int y = 0; y < 200; ++y)
    for (int m = 0; m < 160; ++m) {
      const size_t cell = static_cast<size_t>((y / 8) * 40 + m / 4);
      comparison.Add(DecodeMulticolour(bitmap.data(), screens[cell], colours[cell],
                                       App.BackgroundColour, m, y),
                     ConvertedPair(m, y));
    }
  EXPECT_EQ(comparison.differences, 0);
  EXPECT_GT(comparison.colours.size(), 4u);
}

TEST_F(ConversionConsistency, FliFileDecodesToThePreviewAtEveryKindOfOffset) {
  ShowPhotograph(ModeColour);
  for (const int offset : {0, 13, 24}) {
    SCOPED_TRACE(offset);
    App.FliOffset = static_cast<uint8_t>(offset);
    ASSERT_TRUE(ConvertFli().ok());
    const std::vector<uint8_t> file = ReadScratch("FFLI.tmp");
    ASSERT_EQ(file.size(), 17407u);
    Comparison comparison;
    for (int y = 0; y < 200; ++y)
      for (int m = 0; m < 160; ++m) {
        const size_t cell = static_cast<size_t>((y / 8) * 40 + m / 4);
        const int screen_byte = file[1024 + 1024 * static_cast<size_t>(y % 8) + cell];
        comparison.Add(
            DecodeMulticolour(file.data() + 9216, screen_byte, file[cell], file[17406], m, y),
            ConvertedPair(m, y));
      }
    EXPECT_EQ(comparison.differences, 0);
    EXPECT_GT(comparison.colours.size(), 4u);
  }
}

TEST_F(ConversionConsistency, HiresFileDecodesToThePreview) {
  ShowPhotograph(ModeBlackWhite);
  ASSERT_TRUE(ConvertHires().ok());
  const std::vector<uint8_t> bitmap = ReadScratch("Hires.tmp");
  ASSERT_EQ(bitmap.size(), 8000u);
  Comparison comparison;
  int white = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      const size_t cell = static_cast<size_t>((y / 8) * 40 + x / 8);
      const int bit = (bitmap[cell * 8 + static_cast<size_t>(y % 8)] >> (7 - x % 8)) & 1;
      const int shown = GetPixel(PanelLeft + x, PanelTop + ConvertedDrop + y);
      comparison.Add(bit, shown);
      // The preview is the panel with every colour but white made black.
      white += GetPixel(PanelLeft + x, PanelTop + y) == 1;
    }
  EXPECT_EQ(comparison.differences, 0);
  EXPECT_EQ(comparison.colours, (std::set<int>{0, 1}));
  EXPECT_GT(white, 1000);
}

}  // namespace
}  // namespace mirvolt
