// The quality benchmark's measures and decoders: CIEDE2000 against the
// published test pairs, the blur done in linear light, SSIM's ends, the
// Commodore files decoded pixel for pixel from hand-made bytes, and a row's
// options read for its palette and fitting.
#include <gtest/gtest.h>

#include <vector>

#include "commodore/layouts.h"
#include "quality/c64_pictures.h"
#include "quality/metrics.h"
#include "quality/row_options.h"

namespace mirvolt_quality {
namespace {

// Sharma, Wu and Dalal's 34 pairs (2005), with their CIEDE2000 to four places.
struct Pair {
  Lab first, second;
  double expected;
};
const Pair SharmaPairs[] = {
    {{50.0000, 2.6772, -79.7751}, {50.0000, 0.0000, -82.7485}, 2.0425},
    {{50.0000, 3.1571, -77.2803}, {50.0000, 0.0000, -82.7485}, 2.8615},
    {{50.0000, 2.8361, -74.0200}, {50.0000, 0.0000, -82.7485}, 3.4412},
    {{50.0000, -1.3802, -84.2814}, {50.0000, 0.0000, -82.7485}, 1.0000},
    {{50.0000, -1.1848, -84.8006}, {50.0000, 0.0000, -82.7485}, 1.0000},
    {{50.0000, -0.9009, -85.5211}, {50.0000, 0.0000, -82.7485}, 1.0000},
    {{50.0000, 0.0000, 0.0000}, {50.0000, -1.0000, 2.0000}, 2.3669},
    {{50.0000, -1.0000, 2.0000}, {50.0000, 0.0000, 0.0000}, 2.3669},
    {{50.0000, 2.4900, -0.0010}, {50.0000, -2.4900, 0.0009}, 7.1792},
    {{50.0000, 2.4900, -0.0010}, {50.0000, -2.4900, 0.0010}, 7.1792},
    {{50.0000, 2.4900, -0.0010}, {50.0000, -2.4900, 0.0011}, 7.2195},
    {{50.0000, 2.4900, -0.0010}, {50.0000, -2.4900, 0.0012}, 7.2195},
    {{50.0000, -0.0010, 2.4900}, {50.0000, 0.0009, -2.4900}, 4.8045},
    {{50.0000, -0.0010, 2.4900}, {50.0000, 0.0010, -2.4900}, 4.8045},
    {{50.0000, -0.0010, 2.4900}, {50.0000, 0.0011, -2.4900}, 4.7461},
    {{50.0000, 2.5000, 0.0000}, {50.0000, 0.0000, -2.5000}, 4.3065},
    {{50.0000, 2.5000, 0.0000}, {73.0000, 25.0000, -18.0000}, 27.1492},
    {{50.0000, 2.5000, 0.0000}, {61.0000, -5.0000, 29.0000}, 22.8977},
    {{50.0000, 2.5000, 0.0000}, {56.0000, -27.0000, -3.0000}, 31.9030},
    {{50.0000, 2.5000, 0.0000}, {58.0000, 24.0000, 15.0000}, 19.4535},
    {{50.0000, 2.5000, 0.0000}, {50.0000, 3.1736, 0.5854}, 1.0000},
    {{50.0000, 2.5000, 0.0000}, {50.0000, 3.2972, 0.0000}, 1.0000},
    {{50.0000, 2.5000, 0.0000}, {50.0000, 1.8634, 0.5757}, 1.0000},
    {{50.0000, 2.5000, 0.0000}, {50.0000, 3.2592, 0.3350}, 1.0000},
    {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
    {{63.0109, -31.0961, -5.8663}, {62.8187, -29.7946, -4.0864}, 1.2630},
    {{61.2901, 3.7196, -5.3901}, {61.4292, 2.2480, -4.9620}, 1.8731},
    {{35.0831, -44.1164, 3.7933}, {35.0232, -40.0716, 1.5901}, 1.8645},
    {{22.7233, 20.0904, -46.6940}, {23.0331, 14.9730, -42.5619}, 2.0373},
    {{36.4612, 47.8580, 18.3852}, {36.2715, 50.5065, 21.2231}, 1.4146},
    {{90.8027, -2.0831, 1.4410}, {91.1528, -1.6435, 0.0447}, 1.4441},
    {{90.9257, -0.5406, -0.9208}, {88.6381, -0.8985, -0.7239}, 1.5381},
    {{6.7747, -0.2908, -2.4247}, {5.8714, -0.0985, -2.2286}, 0.6377},
    {{2.0776, 0.0795, -1.1350}, {0.9033, -0.0636, -0.5514}, 0.9082},
};

TEST(QualityMeasuresTest, Ciede2000MatchesThePublishedPairsBothWays) {
  for (size_t i = 0; i < std::size(SharmaPairs); ++i) {
    const Pair& pair = SharmaPairs[i];
    EXPECT_NEAR(Ciede2000(pair.first, pair.second), pair.expected, 5e-5) << "pair " << i + 1;
    EXPECT_NEAR(Ciede2000(pair.second, pair.first), pair.expected, 5e-5)
        << "pair " << i + 1 << " swapped";
  }
}

TEST(QualityMeasuresTest, SrgbColoursReachTheirCielabValues) {
  const struct {
    Rgb colour;
    Lab expected;
  } cases[] = {
      {{255, 255, 255}, {100, 0, 0}},
      {{0, 0, 0}, {0, 0, 0}},
      {{255, 0, 0}, {53.2408, 80.0925, 67.2032}},
      {{0, 0, 255}, {32.2970, 79.1875, -107.8602}},
      {{128, 128, 128}, {53.5850, 0, 0}},
  };
  for (const auto& c : cases) {
    const Lab lab = SrgbToLab(c.colour);
    EXPECT_NEAR(lab.L, c.expected.L, 2e-3) << int(c.colour.red) << "," << int(c.colour.blue);
    EXPECT_NEAR(lab.a, c.expected.a, 2e-3) << int(c.colour.red) << "," << int(c.colour.blue);
    EXPECT_NEAR(lab.b, c.expected.b, 2e-3) << int(c.colour.red) << "," << int(c.colour.blue);
  }
}

Image Filled(Rgb colour) {
  Image image(32, 24);
  for (Rgb& p : image.pixels) p = colour;
  return image;
}

// A fine black and white checkerboard, seen from afar, is the grey of half
// the light (sRGB 188), not the grey halfway in sRGB values (128).
TEST(QualityMeasuresTest, BlurMixesInLinearLight) {
  Image checker(32, 24);
  for (int y = 0; y < checker.height; ++y)
    for (int x = 0; x < checker.width; ++x)
      checker.at(x, y) = (x + y) % 2 ? Rgb{255, 255, 255} : Rgb{0, 0, 0};
  const Scores half_light = Compare(Filled({188, 188, 188}), checker);
  const Scores half_values = Compare(Filled({128, 128, 128}), checker);
  EXPECT_GT(half_light.ciede2000, 40);
  EXPECT_LT(half_light.blurred_ciede2000, 1.0);
  EXPECT_GT(half_values.blurred_ciede2000, 15);
}

TEST(QualityMeasuresTest, SsimIsOneForTheSamePictureAndLowForALostStructure) {
  Image stripes(32, 24);
  for (int y = 0; y < stripes.height; ++y)
    for (int x = 0; x < stripes.width; ++x)
      stripes.at(x, y) = (x / 4) % 2 ? Rgb{220, 200, 40} : Rgb{30, 40, 120};
  const Scores same = Compare(stripes, stripes);
  EXPECT_DOUBLE_EQ(same.ciede2000, 0);
  EXPECT_NEAR(same.ssim, 1, 1e-12);
  EXPECT_LT(Compare(stripes, Filled({125, 120, 80})).ssim, 0.1);
}

TEST(QualityMeasuresTest, OnlyTheMaskedPixelsCount) {
  Image half = Filled({0, 0, 0});
  std::vector<uint8_t> mask(half.pixels.size(), 0);
  for (int y = 0; y < half.height; ++y)
    for (int x = 0; x < half.width / 2; ++x) {
      half.at(x, y) = {255, 255, 255};
      mask[static_cast<size_t>(y * half.width + x)] = 1;
    }
  // What differs outside the mask reaches neither the blur nor SSIM.
  const Scores masked = Compare(half, Filled({255, 255, 255}), mask);
  EXPECT_DOUBLE_EQ(masked.ciede2000, 0);
  EXPECT_NEAR(masked.blurred_ciede2000, 0, 1e-9);
  EXPECT_NEAR(masked.ssim, 1, 1e-12);
  EXPECT_NEAR(Compare(half, Filled({255, 255, 255})).ciede2000, 50, 1);
}

// Files of each format with distinct colours in distinct places: the
// background, each nibble, the colour memory, FLI's row-by-row screens.
std::vector<uint8_t> Blank(C64Format format) { return std::vector<uint8_t>(FileSize(format), 0); }

TEST(QualityMeasuresTest, DecodersPutEachColourWhereTheMachineShowsIt) {
  using namespace mirvolt;
  const C64Palette palette = *PaletteByName("pepto");
  // Cell 41 (second cell row, second column): codes 0, 1, 2, 3 in its top
  // row, from the left; the background is 6, the screen byte 0x25, the
  // colour byte 0xF7 (only its low nibble counts).
  std::vector<uint8_t> koala = Blank(C64Format::Koala);
  const size_t k = LoadAddressSize;
  koala[k + koala::Bitmap + 8 * 41] = 0b00011011;
  koala[k + koala::Screen + 41] = 0x25;
  koala[k + koala::Colour + 41] = 0xF7;
  koala[k + koala::Background] = 0x16;
  // FLI: the same cell, its second pixel row all code 1 and its third all
  // code 2, each row with a screen of its own.
  std::vector<uint8_t> fli = Blank(C64Format::Fli);
  fli[k + fli::Bitmap + 8 * 41 + 1] = 0b01010101;
  fli[k + fli::Bitmap + 8 * 41 + 2] = 0b10101010;
  fli[k + fli::Screens + FliBlockSize * 1 + 41] = 0x3C;
  fli[k + fli::Screens + FliBlockSize * 2 + 41] = 0x3D;
  fli[k + fli::Background] = 9;
  // The short FLI keeps the same blocks, its background right after the bitmap.
  std::vector<uint8_t> fli_short(fli.begin(),
                                 fli.begin() + static_cast<long>(FileSize(C64Format::FliShort)));
  fli_short.back() = 4;
  // Hires: the leftmost and the last pixel of cell 41's top row set.
  std::vector<uint8_t> hires = Blank(C64Format::Hires);
  hires[k + 8 * 41] = 0b10000001;

  const struct {
    const char* what;
    const std::vector<uint8_t>& file;
    C64Format format;
    int x, y;
    int colour;
  } cases[] = {
      {"koala code 0", koala, C64Format::Koala, 8, 8, 6},
      {"koala code 1", koala, C64Format::Koala, 10, 8, 2},
      {"koala code 2", koala, C64Format::Koala, 13, 8, 5},
      {"koala code 3", koala, C64Format::Koala, 14, 8, 7},
      {"koala code 3, right half of the pixel", koala, C64Format::Koala, 15, 8, 7},
      {"koala next row", koala, C64Format::Koala, 14, 9, 6},
      {"fli background", fli, C64Format::Fli, 8, 8, 9},
      {"fli row 1 code 1", fli, C64Format::Fli, 8, 9, 3},
      {"fli row 2 code 2", fli, C64Format::Fli, 15, 10, 13},
      {"short fli background", fli_short, C64Format::FliShort, 8, 8, 4},
      {"short fli row 1 code 1", fli_short, C64Format::FliShort, 8, 9, 3},
      {"hires set", hires, C64Format::Hires, 8, 8, 1},
      {"hires clear", hires, C64Format::Hires, 9, 8, 0},
      {"hires set last", hires, C64Format::Hires, 15, 8, 1},
  };
  for (const auto& c : cases) {
    const auto image = DecodeC64(c.file, c.format, palette);
    ASSERT_TRUE(image) << c.what;
    EXPECT_EQ(image->at(c.x, c.y), palette[static_cast<size_t>(c.colour)]) << c.what;
  }
  EXPECT_FALSE(
      DecodeC64(std::vector<uint8_t>(koala.begin(), koala.end() - 1), C64Format::Koala, palette));
}

TEST(QualityMeasuresTest, ThePalettesAreTheProgramsAndTheMachines) {
  EXPECT_EQ((*PaletteByName("classic"))[2], (Rgb{182, 20, 20}));
  EXPECT_EQ((*PaletteByName("pepto"))[2], (Rgb{0x68, 0x37, 0x2B}));
  EXPECT_EQ((*PaletteByName("colodore"))[14], (Rgb{0x70, 0x6D, 0xEB}));
  EXPECT_FALSE(PaletteByName("vice"));
}

// A row is decoded in the palette and compared with the placement its
// options ask for, read in order as the converter reads them.
TEST(QualityMeasuresTest, RowOptionsGiveThePaletteAndFittingInOrder) {
  const struct {
    const char* options;
    const char* palette;
    bool fit;
  } cases[] = {
      {"", "pepto", true},
      {"--classic", "classic", false},
      {"--classic --fit", "classic", true},
      {"--fit --classic", "classic", false},
      {"--classic --palette colodore", "colodore", false},
      {"--palette=colodore --classic", "classic", false},
      {"--quality best --no-fit --palette   classic -f fli", "classic", false},
      {"--dither error --palette", "pepto", true},
  };
  for (const auto& c : cases) {
    const Reading reading = ReadOptions(Words(c.options), "pepto", true);
    EXPECT_EQ(reading.palette, c.palette) << '"' << c.options << '"';
    EXPECT_EQ(reading.fit, c.fit) << '"' << c.options << '"';
  }
}

}  // namespace
}  // namespace mirvolt_quality
