// Every prefix of a good picture is either refused with a reason or shown,
// and never read out of bounds (the sanitizer build watches for that).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "bmp_test_support.h"
#include "picture/original_panel.h"

namespace mirvolt {
namespace {

using testing_bmp::BuildBmp;
using testing_bmp::StoreRows;
using testing_bmp::TestBmp;

// One picture to be cut short: the name appears in failure messages, and the file holds the
// complete bytes from which every prefix is taken.
struct Good {
  std::string name;
  std::vector<uint8_t> file;
};

std::vector<Good> InMemoryPictures() {
  std::vector<Good> pictures;
  // Takes its own copy of the description and builds the file at once, so the callers below can go
  // on changing the same TestBmp without touching pictures already added.
  auto add = [&](const std::string& name, TestBmp bmp) {
    pictures.push_back({name, BuildBmp(bmp)});
  };
  auto value = [](int x, int row) { return static_cast<uint32_t>(x * 37 + row * 11); };
  for (const uint16_t bits : {uint16_t{1}, uint16_t{4}, uint16_t{8}, uint16_t{24}}) {
    TestBmp bmp;
    bmp.width = 13;
    bmp.height = 5;
    bmp.bits = bits;
    if (bits <= 8) bmp.colours = testing_bmp::RampColours(1 << bits);
    bmp.pixel_data = StoreRows(13, 5, bits, value);
    add(std::to_string(bits) + " bits", bmp);
    bmp.header_size = 12;
    add(std::to_string(bits) + " bits, core header", bmp);
    // The long header comes back before the height turns negative, because the 12-byte header
    // stores its height as an unsigned 16-bit number.
    bmp.header_size = 40;
    bmp.height = -5;
    add(std::to_string(bits) + " bits, top-down", bmp);
  }
  TestBmp masked;
  masked.width = 7;
  masked.height = 3;
  masked.bits = 32;
  masked.compression = BmpBitFields;
  masked.masks = {0xFF0000, 0xFF00, 0xFF, 0};
  masked.pixel_data = StoreRows(7, 3, 32, value);
  add("32 bits, masks behind the header", masked);
  masked.header_size = 108;
  masked.gap = 6;
  add("32 bits, 108-byte header and a gap", masked);
  TestBmp rle8;
  rle8.width = 6;
  rle8.height = 3;
  rle8.compression = BmpRle8;
  rle8.colours = testing_bmp::RampColours(256);
  // The bottom row is a run of three 5s, then the literals 7 8 9 with a padding byte. The next is
  // two 1s, a jump of two columns, and two 4s. The last is a run of seven 6s in a row of six, so
  // one pixel runs past the width.
  rle8.pixel_data = {3, 5, 0, 3, 7, 8, 9, 0, 0, 0, 2, 1, 0, 2, 2, 0, 2, 4, 0, 0, 7, 6, 0, 1};
  add("RLE8", rle8);
  TestBmp rle4;
  rle4.width = 5;
  rle4.height = 2;
  rle4.bits = 4;
  rle4.compression = BmpRle4;
  rle4.colours = testing_bmp::RampColours(16);
  // The run 5, 0x12 alternates its nibbles as 1 2 1 2 1. The second row is three literals, 3 4 5,
  // in two bytes, then 6 7.
  rle4.pixel_data = {5, 0x12, 0, 0, 0, 3, 0x34, 0x50, 2, 0x67, 0, 1};
  add("RLE4", rle4);
  return pictures;
}

std::vector<Good> WriterPictures() {
  const std::string directory = std::string(MIRVOLT_SOURCE_DIR) + "/tests/fixtures/bmp/";
  std::vector<Good> pictures;
  for (const char* name : {"im3_1bit", "im3_4bit", "im3_rle8", "im_24bit", "im_32bit", "im2_24bit",
                           "pnm_8bit", "pnm_os2_8bit", "im_rle8", "topdown_8bit"}) {
    // A file that cannot be opened gives an empty vector here, which the size check in the test
    // then reports by name.
    std::ifstream in(directory + name + ".bmp", std::ios::binary);
    pictures.push_back({name, std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                                   std::istreambuf_iterator<char>())});
  }
  return pictures;
}

TEST(Truncation, EveryPrefixOfAGoodPictureIsRefusedOrShown) {
  std::vector<Good> pictures = InMemoryPictures();
  for (Good& writer : WriterPictures()) pictures.push_back(std::move(writer));
  for (const Good& good : pictures) {
    // Room for the 14-byte file header and the shortest, 12-byte, picture header; it also keeps
    // the reads of bytes 10 to 13 below in range.
    ASSERT_GT(good.file.size(), 26u) << good.name;
    // The pixel data starts where the file header says in all of them.
    const int64_t data_offset = static_cast<int64_t>(good.file[10]) | good.file[11] << 8 |
                                good.file[12] << 16 | good.file[13] << 24;
    testing_bmp::StartMainScreen();
    int shown = 0;
    for (size_t length = 0; length <= good.file.size(); ++length) {
      // The prefix gets a vector of its own, so a read past its end cannot quietly land in the
      // rest of the good file.
      const std::vector<uint8_t> prefix(good.file.begin(),
                                        good.file.begin() + static_cast<std::ptrdiff_t>(length));
      const BmpResult opened = OpenBmpBytes(prefix);
      // Refused exactly while the file ends before the first byte of pixels.
      ASSERT_EQ(opened.ok(), static_cast<int64_t>(length) > data_offset)
          << good.name << ", " << length << " bytes: " << opened.error;
      if (!opened.ok()) {
        ASSERT_FALSE(opened.error.empty());
        continue;
      }
      // Drawing reads only the PixelBuffer, whose size the header decides
      // whatever the length, so the larger files are drawn at every 64th
      // length and read at every one.
      if (good.file.size() < 1200 || length % 64 == 0 || length == good.file.size()) {
        BuildColourMap();
        const BmpResult drawn = DrawOriginalPanel();
        ASSERT_TRUE(drawn.ok()) << good.name << ", " << length << " bytes: " << drawn.error;
      } else {
        PixelBuffer pixels;
        const BmpResult read = ReadBmpPixelData(pixels);
        ASSERT_TRUE(read.ok()) << good.name << ", " << length << " bytes: " << read.error;
        CloseBmpPicture();
      }
      ++shown;
    }
    // Shown lengths run from data_offset + 1 to the whole file: with pixels at 54 in a 254-byte
    // file, 55 to 254, which is 200.
    EXPECT_EQ(shown, static_cast<int64_t>(good.file.size()) - data_offset) << good.name;
  }
}

}  // namespace
}  // namespace mirvolt
