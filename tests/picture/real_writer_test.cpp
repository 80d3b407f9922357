// Pictures written by ImageMagick and netpbm (tests/fixtures/bmp, made by
// make_fixtures.sh), each drawn into the panel and compared pixel by pixel
// with ImageMagick's own decoding of the same file, matched to the
// Commodore colours by the same rule.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <string>

#include "bmp_test_support.h"
#include "picture/original_panel.h"

namespace mirvolt {
namespace {

const std::string FixtureDirectory = std::string(MIRVOLT_SOURCE_DIR) + "/tests/fixtures/bmp/";

struct Fixture {
  const char* name;
  uint32_t header_size;
  uint16_t bits;
  uint32_t compression;
};

// What each file is, as its writer made it; checked, so that a fixture made
// again by another version of a tool cannot quietly cover less.
const Fixture Fixtures[] = {
    {"im3_1bit", 40, 1, BmpUncompressed},
    {"im3_4bit", 40, 4, BmpUncompressed},
    {"im3_8bit", 40, 8, BmpUncompressed},
    {"im3_rle8", 40, 8, BmpRle8},
    {"im3_rle8_logo", 40, 8, BmpRle8},  // 170 x 205: clipped and cut to 200 rows
    {"im3_24bit", 40, 24, BmpUncompressed},
    {"im_8bit", 124, 8, BmpUncompressed},
    {"im_rle8", 124, 8, BmpRle8},
    {"im_24bit", 124, 24, BmpUncompressed},
    {"im_32bit", 124, 32, BmpBitFields},
    {"im2_24bit", 12, 24, BmpUncompressed},
    {"im_565", 124, 16, BmpBitFields},
    {"im_555", 124, 16, BmpBitFields},
    {"im3_555", 40, 16, BmpUncompressed},  // the pixels of im_555 behind a short header
    {"im3_565", 40, 16, BmpBitFields},     // the pixels and masks of im_565
    {"pnm_1bit", 40, 1, BmpUncompressed},
    {"pnm_1bit_white_first", 40, 1, BmpUncompressed},
    {"pnm_4bit", 40, 4, BmpUncompressed},
    {"pnm_8bit", 40, 8, BmpUncompressed},
    {"pnm_24bit", 40, 24, BmpUncompressed},
    {"pnm_os2_8bit", 12, 8, BmpUncompressed},
    {"topdown_8bit", 40, 8, BmpUncompressed},  // 45 x 210, top row first
    {"topdown_24bit", 40, 24, BmpUncompressed},
};

// A binary PPM (P6, maxval 255) as ImageMagick writes it.
struct Ppm {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // rows from the top
};

Ppm ReadPpm(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  size_t at = 0;
  auto number = [&]() {
    for (;;) {
      while (at < bytes.size() && std::isspace(bytes[at])) ++at;
      if (at < bytes.size() && bytes[at] == '#') {
        while (at < bytes.size() && bytes[at] != '\n') ++at;
      } else {
        break;
      }
    }
    int value = 0;
    while (at < bytes.size() && std::isdigit(bytes[at])) value = value * 10 + (bytes[at++] - '0');
    return value;
  };
  Ppm ppm;
  if (bytes.size() < 2 || bytes[0] != 'P' || bytes[1] != '6') return ppm;
  at = 2;
  ppm.width = number();
  ppm.height = number();
  const int maxval = number();
  ++at;  // the single white space before the samples
  if (maxval != 255) return Ppm{};
  ppm.rgb.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end());
  if (ppm.rgb.size() != static_cast<size_t>(ppm.width) * static_cast<size_t>(ppm.height) * 3) {
    return Ppm{};
  }
  return ppm;
}

// The panel as it must look: pixel (px, py) of the decoding (py from the
// top) goes to row 243 - (height - 1 - py) when among the lowest 200 rows,
// and to column 18 + step * px when its group (a byte of a 1- or 4-bit
// picture, else one pixel) starts left of column 337.
std::vector<int> ExpectedPanel(const Ppm& ppm, uint16_t bits, uint8_t mode) {
  std::vector<int> screen(640 * 480, 12);
  const int step = mode == ModeBlackWhite ? 1 : 2;
  const int group = bits < 8 ? 8 / bits : 1;
  for (int py = 0; py < ppm.height; ++py) {
    const int from_bottom = ppm.height - 1 - py;
    if (from_bottom >= 200) continue;
    const int y = 243 - from_bottom;
    for (int px = 0; px < ppm.width; ++px) {
      if (18 + (px / group) * group * step >= 337) continue;
      const uint8_t* rgb = &ppm.rgb[3 * (static_cast<size_t>(py) * static_cast<size_t>(ppm.width) +
                                         static_cast<size_t>(px))];
      const PaletteEntry six_bit{static_cast<uint8_t>(rgb[0] >> 2),
                                 static_cast<uint8_t>(rgb[1] >> 2),
                                 static_cast<uint8_t>(rgb[2] >> 2)};
      const int colour = MatchColour(six_bit, mode, App.DisplayPalette);
      const int x = 18 + step * px;
      for (int k = 0; k < step; ++k) screen[static_cast<size_t>(y * 640 + x + k)] = colour;
    }
  }
  return screen;
}

TEST(RealWriters, EveryFixtureShowsAsImageMagickDecodesIt) {
  for (const Fixture& fixture : Fixtures) {
    const Ppm ppm = ReadPpm(FixtureDirectory + fixture.name + ".ppm");
    ASSERT_GT(ppm.width, 0) << fixture.name << ": decoding missing or unreadable";
    for (const uint8_t mode : {ModeColour, ModeGreyScale, ModeBlackWhite}) {
      testing_bmp::StartMainScreen(mode);
      // The files are lower case; the name is opened with ".BMP" added.
      App.PictureName = FixtureDirectory + fixture.name;
      const BmpResult opened = OpenBmpPicture();
      ASSERT_TRUE(opened.ok()) << fixture.name << ": " << opened.error;
      ASSERT_EQ(BmpInfo.headerSize, fixture.header_size) << fixture.name;
      ASSERT_EQ(BmpInfo.bitsPerPixel, fixture.bits) << fixture.name;
      ASSERT_EQ(BmpInfo.compression, fixture.compression) << fixture.name;
      ASSERT_EQ(BmpInfo.width, ppm.width) << fixture.name;
      ASSERT_EQ(std::abs(BmpInfo.height), ppm.height) << fixture.name;
      BuildColourMap();
      const BmpResult drawn = DrawOriginalPanel();
      ASSERT_TRUE(drawn.ok()) << fixture.name << ": " << drawn.error;

      const std::vector<int> expected = ExpectedPanel(ppm, fixture.bits, mode);
      int wrong = 0;
      for (int y = 30; y <= 250; ++y) {
        for (int x = 0; x <= 345; ++x) {
          const int want = expected[static_cast<size_t>(y * 640 + x)];
          // Outside the cleared panel area the screen is as InitGraph left it.
          const bool cleared = x >= 16 && x <= 338 && y >= 43 && y <= 243;
          const int shown = GetPixel(x, y);
          if (shown != (cleared ? want : 0) && ++wrong <= 3) {
            ADD_FAILURE() << fixture.name << ", mode " << int{mode} << ": (" << x << ", " << y
                          << ") is " << shown << ", ImageMagick's decoding gives " << want;
          }
        }
      }
      EXPECT_EQ(wrong, 0) << fixture.name << ", mode " << int{mode};
    }
  }
}

}  // namespace
}  // namespace mirvolt
