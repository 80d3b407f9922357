// The hires conversion: one bit per screen pixel, white set, everything else
// black, in the bitmap's cell order.
#include "convert/hires.h"

#include "converter_test_support.h"

namespace mirvolt {
namespace {

using convert_test::ConverterTest;
using convert_test::FillOriginal;
using convert_test::ReadScratch;

using HiresTest = ConverterTest;

TEST_F(HiresTest, EightPanelPixelsMakeOneByteWithWhiteAsTheSetBit) {
  const struct {
    const char* name;
    std::array<int, 8> colours;  // left to right
    uint8_t byte;
  } cases[] = {
      {"white, black, ...", {1, 0, 1, 0, 1, 0, 1, 0}, 170},
      {"all white", {1, 1, 1, 1, 1, 1, 1, 1}, 255},
      {"all black", {0, 0, 0, 0, 0, 0, 0, 0}, 0},
      {"colours above 1 are black", {2, 3, 7, 9, 12, 13, 14, 15}, 0},
      {"mixed", {1, 12, 1, 5, 0, 1, 1, 1}, 167},
  };
  constexpr int CellRow = 2, CellColumn = 5, Row = 3;
  constexpr size_t Byte = 8 * (40 * CellRow + CellColumn) + Row;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FillOriginal(0);
    const int y = PanelTop + 8 * CellRow + Row;
    for (int k = 0; k < 8; ++k)
      PutPixel(PanelLeft + 8 * CellColumn + k, y, c.colours[static_cast<size_t>(k)]);
    ASSERT_TRUE(ConvertHires().ok());
    const std::vector<uint8_t> bitmap = ReadScratch("Hires.tmp");
    ASSERT_EQ(bitmap.size(), 8000u);
    EXPECT_EQ(bitmap[Byte], c.byte);
    for (int k = 0; k < 8; ++k)
      EXPECT_EQ(GetPixel(PanelLeft + 8 * CellColumn + k, y + ConvertedDrop),
                c.colours[static_cast<size_t>(k)] == 1 ? 1 : 0)
          << "pixel " << k;
  }
}

TEST_F(HiresTest, TheUncoveredPanelBecomesBlack) {
  // The set-up cleared both panels in grey; nothing is drawn on them.
  ASSERT_TRUE(ConvertHires().ok());
  EXPECT_TRUE(App.ConversionFilesWhole);
  const std::vector<uint8_t> bitmap = ReadScratch("Hires.tmp");
  ASSERT_EQ(bitmap.size(), 8000u);
  int set = 0, not_black = 0;
  for (const uint8_t byte : bitmap) set += byte != 0;
  for (int y = PanelTop + ConvertedDrop; y <= 243 + ConvertedDrop; ++y)
    for (int x = PanelLeft; x <= 337; ++x) not_black += GetPixel(x, y) != 0;
  EXPECT_EQ(set, 0);
  EXPECT_EQ(not_black, 0);
}

TEST_F(HiresTest, TheFileIsInBitmapOrder) {
  // Row r of cell n shows the number 8n + r (its low eight bits) in white
  // bits, so byte i of the file must be i.
  FillOriginal(0);
  for (int n = 0; n < 1000; ++n)
    for (int r = 0; r < 8; ++r) {
      const int value = (8 * n + r) & 255;
      for (int k = 0; k < 8; ++k)
        if (value & (0x80 >> k))
          PutPixel(PanelLeft + 8 * (n % 40) + k, PanelTop + 8 * (n / 40) + r, 1);
    }
  // A longer file of that name from before is replaced, not written into.
  std::ofstream(ScratchPath("Hires.tmp"), std::ios::binary) << std::string(9000, '\xff');
  ASSERT_TRUE(ConvertHires().ok());
  const std::vector<uint8_t> bitmap = ReadScratch("Hires.tmp");
  ASSERT_EQ(bitmap.size(), 8000u);
  for (size_t i = 0; i < bitmap.size(); ++i) ASSERT_EQ(bitmap[i], i & 255) << "byte " << i;
}

}  // namespace
}  // namespace mirvolt
