/*
 * Builds small BMP pictures in memory, opens them through the reader and compares what comes back:
 * header fields, the 6-bit colour table, rows of stored bytes or a reason for refusal. A test
 * describes a picture in a TestBmp, BuildBmp turns it into file bytes, Open hands these to the
 * reader and ReadPixels fetches the rows, lowest first. The reader keeps its open picture, BmpInfo
 * and BmpPalette in global state, so a test must check them before its next Open. The BmpFiles
 * tests at the end take the same path through real files, found by way of App.PictureName.
 */
#include "picture/bmp_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "bmp_test_support.h"

namespace mirvolt {
namespace {

using testing_bmp::BuildBmp;
using testing_bmp::Rgb;
using testing_bmp::StoreRows;
using testing_bmp::TestBmp;

// Opens a picture from memory; the bytes are held until the next Open.
BmpResult Open(std::vector<uint8_t> file) {
  // Static, so that the bytes outlive this call: a test calls ReadPixels after Open has returned.
  // The old picture is closed before the vector is replaced, because the move may free the memory
  // that picture was opened on.
  static std::vector<uint8_t> held;
  CloseBmpPicture();
  held = std::move(file);
  return OpenBmpBytes(held);
}

// A failed read is reported with EXPECT, since ASSERT needs a function returning void. The buffer
// is then returned as it stands, so callers check its row count or stride before they trust an
// index.
PixelBuffer ReadPixels() {
  PixelBuffer pixels;
  const BmpResult result = ReadBmpPixelData(pixels);
  EXPECT_TRUE(result.ok()) << result.error;
  return pixels;
}

// A 3 x 2 picture at 8 bits whose pixel at (x, row) is 10 * row + x.
TestBmp SmallEightBit() {
  // Three pixels of 8 bits take 3 bytes, padded to a row of 4. The values are 0, 1, 2 in the
  // lowest row and 10, 11, 12 above it, so a swapped row, a shifted start or a wrong stride each
  // gives a different number.
  TestBmp bmp;
  bmp.width = 3;
  bmp.height = 2;
  bmp.bits = 8;
  bmp.colours = testing_bmp::RampColours(256);
  bmp.pixel_data = StoreRows(3, 2, 8, [](int x, int row) { return 10 * row + x; });
  return bmp;
}

// The two ASSERTs guard the indexing below them. They leave this helper only: the calling test
// goes on, although it is marked as failed.
void ExpectSmallEightBitRows(const PixelBuffer& pixels) {
  ASSERT_EQ(pixels.rows, 2);
  ASSERT_EQ(pixels.row_stride, 4);
  for (int row = 0; row < 2; ++row) {
    for (int x = 0; x < 3; ++x)
      EXPECT_EQ(pixels.Row(row)[static_cast<size_t>(x)], 10 * row + x) << x << "," << row;
  }
}

// The table has 8 bits a channel and the palette 6, so each value loses its two lowest bits: 255
// and 252 both become 63, 3 becomes 0, and 40, 80, 120 become 10, 20, 30. The three unequal
// channels of entry 1 would show a wrong byte order.
TEST(BmpReader, ConvertsTheColourTableToSixBitsInBlueGreenRedOrder) {
  ResetBmpReader();
  TestBmp bmp = SmallEightBit();
  bmp.colours[0] = Rgb{255, 252, 3};
  bmp.colours[1] = Rgb{40, 80, 120};
  ASSERT_TRUE(Open(BuildBmp(bmp)).ok());
  EXPECT_EQ(BmpPaletteCount, 256u);
  EXPECT_EQ(BmpPalette[0], (PaletteEntry{63, 63, 0}));
  EXPECT_EQ(BmpPalette[1], (PaletteEntry{10, 20, 30}));
  EXPECT_EQ(BmpPalette[255], (PaletteEntry{63, 0, 31}));
  EXPECT_EQ(BmpInfo.width, 3);
  EXPECT_EQ(BmpInfo.height, 2);
  EXPECT_EQ(BmpInfo.bitsPerPixel, 8);
  ExpectSmallEightBitRows(ReadPixels());
  CloseBmpPicture();
}

// With no count of used colours, the table has 2 to the power of the depth up to 8 bits and no
// entries at 24 or 32 bits. A stated count wins at any of these depths, even where it exceeds what
// the pixels can address, as 256 at 4 bits, or where the pixels need no table, as 5 at 24 bits.
TEST(BmpReader, TableSizeFollowsDepthOrColoursUsedAndTheRestIsBlack) {
  struct Case {
    uint16_t bits;
    uint32_t colours_used;
    uint32_t expected_count;
  } cases[] = {{8, 0, 256}, {4, 0, 16}, {1, 0, 2},     {8, 100, 100},
               {24, 0, 0},  {32, 0, 0}, {4, 256, 256}, {24, 5, 5}};
  for (const Case& c : cases) {
    // A previous picture with 256 white entries must leave nothing behind.
    TestBmp white = SmallEightBit();
    white.colours.assign(256, Rgb{255, 255, 255});
    ASSERT_TRUE(Open(BuildBmp(white)).ok());

    TestBmp bmp;
    bmp.width = 2;
    bmp.bits = c.bits;
    bmp.colours_used = c.colours_used;
    bmp.colours = testing_bmp::RampColours(static_cast<int>(c.expected_count));
    bmp.pixel_data = StoreRows(2, 1, c.bits, [](int, int) { return 1; });
    ASSERT_TRUE(Open(BuildBmp(bmp)).ok()) << c.bits << " bits, used " << c.colours_used;
    EXPECT_EQ(BmpPaletteCount, c.expected_count) << c.bits << " bits, used " << c.colours_used;
    // Entries past the count must be black again; the white picture opened just before would show
    // through here if the reader filled only the new entries.
    for (size_t i = c.expected_count; i < 256; ++i) {
      ASSERT_EQ(BmpPalette[i], PaletteEntry{}) << c.bits << " bits, entry " << i;
    }
    // The pixel data was found behind exactly that table.
    const PixelBuffer pixels = ReadPixels();
    // Below 8 bits several pixels share a byte, so the first byte is not 1: two pixels of value 1
    // at 4 bits are stored as 0x11. The check therefore covers only depths where the pixel's
    // lowest byte comes first.
    if (c.bits >= 8) {
      EXPECT_EQ(pixels.Row(0)[0], 1) << c.bits << " bits, used " << c.colours_used;
    }
  }
}

TEST(BmpReader, PixelDataStartsWhereTheFileHeaderSays) {
  ResetBmpReader();
  // A gap between the table and the pixel data.
  TestBmp gap = SmallEightBit();
  // Ten bytes now lie between table and pixels. A reader that took the data to begin right after
  // the table would return these in place of the first rows.
  gap.gap = 10;
  ASSERT_TRUE(Open(BuildBmp(gap)).ok());
  ExpectSmallEightBitRows(ReadPixels());

  // An offset inside the announced table: the table is as long as the offset
  // allows, and the entries it cuts off are black.
  TestBmp short_table = SmallEightBit();
  // The header still announces 256 entries by its depth, but only 16 are stored. The pixels then
  // start at 14 + 40 + 16 * 4 = 118, and (118 - 54) / 4 gives the 16 entries expected. The pixel
  // values reach only 12, so they stay inside the shortened table.
  short_table.colours = testing_bmp::RampColours(16);
  ASSERT_TRUE(Open(BuildBmp(short_table)).ok());
  EXPECT_EQ(BmpPaletteCount, 16u);
  EXPECT_EQ(BmpPalette[16], PaletteEntry{});
  ExpectSmallEightBitRows(ReadPixels());

  // An offset that cannot be right (before the table): the data follows the
  // table.
  TestBmp zero_offset = SmallEightBit();
  zero_offset.data_offset = 0;
  ASSERT_TRUE(Open(BuildBmp(zero_offset)).ok());
  ExpectSmallEightBitRows(ReadPixels());
}

TEST(BmpReader, ReadsTheHeaderAtTheSizeItStates) {
  // The 12-byte header differs most: its width and height have 16 bits and its table entries 3
  // bytes, not 4. Entry 7 thus starts 21 bytes into the table there and 28 bytes in for the longer
  // headers, so a wrong entry size shows in its colour as well as in the rows.
  for (const uint32_t header_size : {12u, 16u, 40u, 52u, 56u, 64u, 108u, 124u}) {
    TestBmp bmp = SmallEightBit();
    bmp.header_size = header_size;
    bmp.colours[7] = Rgb{200, 100, 40};
    ASSERT_TRUE(Open(BuildBmp(bmp)).ok()) << header_size;
    EXPECT_EQ(BmpInfo.headerSize, header_size);
    EXPECT_EQ(BmpInfo.width, 3) << header_size;
    EXPECT_EQ(BmpInfo.height, 2) << header_size;
    EXPECT_EQ(BmpPalette[7], (PaletteEntry{50, 25, 10})) << header_size;
    ExpectSmallEightBitRows(ReadPixels());
  }
}

TEST(BmpReader, ReadsTrueColourByByteOrderAndByBitFieldMasks) {
  // The lambda in each case writes one pixel in the byte order that its masks describe, so the
  // expected colours stay the same whatever the layout, apart from the loss in the 5-bit case.
  struct Case {
    uint16_t bits;
    uint32_t compression;
    uint32_t header_size;
    std::array<uint32_t, 4> masks;
    std::function<std::vector<uint8_t>(uint8_t r, uint8_t g, uint8_t b)> pixel;
  };
  auto bgr = [](uint8_t r, uint8_t g, uint8_t b) { return std::vector<uint8_t>{b, g, r}; };
  auto bgrx = [](uint8_t r, uint8_t g, uint8_t b) { return std::vector<uint8_t>{b, g, r, 0xFF}; };
  // With red in the highest byte and numbers stored low byte first, the unused byte comes first in
  // the file. Its 0xFF would turn up as full blue if the reader ignored the masks and assumed the
  // usual order.
  auto xbgr = [](uint8_t r, uint8_t g, uint8_t b) { return std::vector<uint8_t>{0xFF, b, g, r}; };
  // Five bits a channel, red highest: scaled to 8 bits, then to 6.
  auto five = [](uint8_t r, uint8_t g, uint8_t b) {
    const uint32_t v = static_cast<uint32_t>(r >> 3) << 10 | static_cast<uint32_t>(g >> 3) << 5 |
                       static_cast<uint32_t>(b >> 3);
    return std::vector<uint8_t>{static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), 0, 0};
  };
  // Red, green, blue and the fourth channel, in that order. With a 40-byte header the masks follow
  // the header, while the longer ones hold them inside, so the same masks are tried at several
  // sizes to cover both places.
  const std::array<uint32_t, 4> usual{0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
  const Case cases[] = {
      {24, BmpUncompressed, 40, {}, bgr},
      {24, BmpUncompressed, 124, {}, bgr},
      {32, BmpUncompressed, 40, {}, bgrx},
      {32, BmpBitFields, 40, usual, bgrx},
      {32, BmpBitFields, 52, usual, bgrx},
      {32, BmpBitFields, 56, usual, bgrx},
      {32, BmpBitFields, 108, usual, bgrx},
      {32, BmpBitFields, 124, usual, bgrx},
      {32, BmpBitFields, 124, {0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF}, xbgr},
      {32, BmpBitFields, 40, {0x7C00, 0x03E0, 0x001F, 0}, five},
  };
  for (const Case& c : cases) {
    TestBmp bmp;
    bmp.width = 2;
    bmp.bits = c.bits;
    bmp.compression = c.compression;
    bmp.header_size = c.header_size;
    bmp.masks = c.masks;
    // The three channels of each pixel differ, so an exchanged pair cannot pass. Two pixels at 24
    // bits make 6 bytes, which the padding below brings up to the 8 of a whole row.
    for (const auto& rgb :
         {std::array<uint8_t, 3>{255, 128, 8}, std::array<uint8_t, 3>{0, 64, 248}}) {
      const auto bytes = c.pixel(rgb[0], rgb[1], rgb[2]);
      bmp.pixel_data.insert(bmp.pixel_data.end(), bytes.begin(), bytes.end());
    }
    while (bmp.pixel_data.size() % 4 != 0) bmp.pixel_data.push_back(0);
    const std::string label = std::to_string(c.bits) + " bits, compression " +
                              std::to_string(c.compression) + ", header " +
                              std::to_string(c.header_size);
    ASSERT_TRUE(Open(BuildBmp(bmp)).ok()) << label;
    const PixelBuffer pixels = ReadPixels();
    const bool five_bits = c.masks[0] == 0x7C00;
    // Five bits widen by repeating their top bits: 255 >> 3 = 31 gives back
    // 255; 128 >> 3 = 16 gives 132 (6-bit 33); 8 >> 3 = 1 gives 8.
    const PaletteEntry first = five_bits ? PaletteEntry{63, 33, 2} : PaletteEntry{63, 32, 2};
    // Blue 248 shows the difference between the two ways: as 8 bits it gives 248 >> 2 = 62, but as
    // 5 bits it is 31, the full value, which widens to 255 and gives 63. Green 64 gives 16 either
    // way.
    const PaletteEntry second = five_bits ? PaletteEntry{0, 16, 63} : PaletteEntry{0, 16, 62};
    EXPECT_EQ(BmpTrueColourPixel(pixels.Row(0), 0), first) << label;
    EXPECT_EQ(BmpTrueColourPixel(pixels.Row(0), 1), second) << label;
    // Pixel 2 lies outside the picture. At 24 bits it would take bytes 6 to 8 of an 8-byte row, so
    // it begins within the padding and ends beyond the row; black is expected rather than a read
    // over the end.
    EXPECT_EQ(BmpTrueColourPixel(pixels.Row(0), 2), PaletteEntry{}) << label << ": past the row";
  }
}

TEST(BmpReader, SixteenBitPixelsWidenEachChannelByRepeatingItsTopBits) {
  // Expected values worked out by hand: a channel of n bits with value v is
  // v's bits repeated from the top to fill 8 bits, then shifted to 6.
  struct Case {
    const char* name;
    uint32_t compression;
    std::array<uint32_t, 4> masks;
    uint16_t pixel;
    PaletteEntry colour;
  } cases[] = {
      {"5-5-5 plain, all full", BmpUncompressed, {}, 0x7FFF, {63, 63, 63}},
      // 16 = 10000b gives 10000100b = 132, 6-bit 33.
      {"5-5-5 plain, halves", BmpUncompressed, {}, 0x4210, {33, 33, 33}},
      {"5-5-5 plain, top bit ignored", BmpUncompressed, {}, 0x8000, {0, 0, 0}},
      {"5-5-5 masks", BmpBitFields, {0x7C00, 0x03E0, 0x001F, 0}, 0x7C01, {63, 0, 2}},
      // Green 32 of 6 bits = 100000b gives 10000010b = 130, 6-bit 32.
      {"5-6-5 masks", BmpBitFields, {0xF800, 0x07E0, 0x001F, 0}, 0x8410, {33, 32, 33}},
      {"5-6-5, red and blue swapped",
       BmpBitFields,
       {0x001F, 0x07E0, 0xF800, 0},
       0x001F,
       {63, 0, 0}},
      // 10 = 1010b gives 10101010b = 170, 6-bit 42; 5 = 0101b gives 85, 21.
      {"4-4-4", BmpBitFields, {0x0F00, 0x00F0, 0x000F, 0}, 0x0A50, {42, 21, 0}},
      // 1 bit gives 255; 10 bits keep their top 8 (0x200 -> 128, 6-bit 32).
      {"1-10-5", BmpBitFields, {0x8000, 0x7FE0, 0x001F, 0}, 0xC001, {63, 32, 2}},
      // 5 = 101b gives 10110110b = 182, 6-bit 45.
      {"3 bits at the top", BmpBitFields, {0xE000, 0x1F00, 0x00FF, 0}, 0xA000, {45, 0, 0}},
  };
  for (const Case& c : cases) {
    TestBmp bmp;
    bmp.width = 1;
    bmp.bits = 16;
    bmp.compression = c.compression;
    bmp.masks = c.masks;
    // Low byte first, then two bytes of padding, because a row of one 16-bit pixel still takes 4
    // bytes.
    bmp.pixel_data = {static_cast<uint8_t>(c.pixel), static_cast<uint8_t>(c.pixel >> 8), 0, 0};
    // The same pixel is read with the masks behind a 40-byte header and inside a 124-byte one; the
    // plain cases must ignore the zero masks at both sizes.
    for (const uint32_t header_size : {40u, 124u}) {
      bmp.header_size = header_size;
      const BmpResult opened = Open(BuildBmp(bmp));
      ASSERT_TRUE(opened.ok()) << c.name << ": " << opened.error;
      const PixelBuffer pixels = ReadPixels();
      EXPECT_EQ(BmpTrueColourPixel(pixels.Row(0), 0), c.colour)
          << c.name << ", header " << header_size;
    }
  }
}

TEST(BmpReader, SixteenBitMasksMustBeSideBySideInsideThePixelAndApart) {
  // Each case breaks a single rule, so no other check can refuse it first. In the overlap case,
  // for example, 0xF800 and 0x0FE0 are both unbroken but share bit 11, and 0xF001 has a hole yet
  // shares no bit with the 0x001E beside it.
  struct Case {
    const char* name;
    std::array<uint32_t, 4> masks;
  } cases[] = {
      // 5-6-5 with the bytes of each mask swapped: green 0xE007 has a hole.
      {"byte-swapped 5-6-5", {0x00F8, 0xE007, 0x1F00, 0}},
      {"a hole in red", {0xF001, 0x07E0, 0x001E, 0}},
      {"red and green overlap", {0xF800, 0x0FE0, 0x001F, 0}},
      {"red beyond 16 bits", {0x1F0000, 0x07E0, 0x001F, 0}},
      {"no green", {0xF800, 0, 0x001F, 0}},
  };
  for (const Case& c : cases) {
    TestBmp bmp;
    bmp.bits = 16;
    bmp.compression = BmpBitFields;
    bmp.masks = c.masks;
    bmp.pixel_data = {0xFF, 0xFF, 0, 0};
    const BmpResult result = Open(BuildBmp(bmp));
    EXPECT_EQ(result.error, "BMP: unsupported bit-field masks") << c.name;
    EXPECT_FALSE(BmpPictureOpen()) << c.name;
  }
}

TEST(BmpReader, ReadsTheWholePixelDataButKeepsOnlyTheLowest200Rows) {
  // Rows of 400 bytes need no padding, so the 200 kept rows make exactly 80,000 bytes. Byte 65,536
  // of the buffer falls in row 163 at x 336: an offset cut to 16 bits would give wrong values at
  // the end of that row and in row 164.
  ResetBmpReader();
  // 400 x 300 at 8 bits: 120,000 bytes of pixel data.
  auto value = [](int x, int row) { return static_cast<uint32_t>((x + 3 * row) % 256); };
  TestBmp bmp;
  bmp.width = 400;
  bmp.height = 300;
  bmp.colours = testing_bmp::RampColours(256);
  bmp.pixel_data = StoreRows(400, 300, 8, value);
  ASSERT_TRUE(Open(BuildBmp(bmp)).ok());
  const PixelBuffer pixels = ReadPixels();
  ASSERT_EQ(pixels.rows, 200);
  ASSERT_EQ(pixels.row_stride, 400);
  EXPECT_EQ(pixels.bytes.size(), 80000u);
  for (const int row : {0, 163, 164, 199}) {
    for (const int x : {0, 1, 399}) {
      EXPECT_EQ(pixels.Row(row)[static_cast<size_t>(x)], value(x, row)) << x << "," << row;
    }
  }
}

TEST(BmpReader, TopDownPicturesAreKeptLowestRowFirst) {
  // One height lies below the 200 rows kept and one above. A negative height marks a picture
  // stored from the top, so its lowest rows come last in the file: of 300 stored rows, 100 to 299
  // are kept, in reverse. Keeping the first 200 instead would put the value 100 in row 0, where 0
  // is expected. The remainder by 200 keeps every value within a byte.
  for (const int rows : {5, 300}) {
    TestBmp bmp;
    bmp.width = 3;
    bmp.height = -rows;
    bmp.colours = testing_bmp::RampColours(256);
    // Stored from the top: the file's first row is the picture's highest.
    bmp.pixel_data = StoreRows(3, rows, 8, [rows](int x, int stored) {
      return static_cast<uint32_t>((rows - 1 - stored) % 200 + x);
    });
    ASSERT_TRUE(Open(BuildBmp(bmp)).ok()) << rows;
    const PixelBuffer pixels = ReadPixels();
    ASSERT_EQ(pixels.rows, std::min(rows, 200));
    for (int row = 0; row < pixels.rows; ++row) {
      ASSERT_EQ(pixels.Row(row)[0], row % 200) << rows << " rows, row " << row;
      ASSERT_EQ(pixels.Row(row)[2], row % 200 + 2) << rows << " rows, row " << row;
    }
  }
}

TEST(BmpReader, MissingPixelDataOfAShortFileIsZero) {
  ResetBmpReader();
  TestBmp bmp = SmallEightBit();
  bmp.height = 10;
  bmp.pixel_data = StoreRows(3, 10, 8, [](int, int) { return 77; });
  std::vector<uint8_t> file = BuildBmp(bmp);
  // The ten rows take 40 bytes; cutting 31 leaves 9, that is rows 0 and 1 and the first byte of
  // row 2. The picture must still open and read without an error, and everything from byte 9 to
  // the end of the buffer must be zero.
  file.resize(file.size() - 4 * 7 - 3);  // two rows and a byte of the third
  ASSERT_TRUE(Open(file).ok());
  const PixelBuffer pixels = ReadPixels();
  ASSERT_EQ(pixels.rows, 10);
  EXPECT_GE(pixels.bytes.size(), PixelBufferMinimumSize);
  EXPECT_EQ(pixels.Row(1)[2], 77);
  EXPECT_EQ(pixels.Row(2)[0], 77);
  EXPECT_EQ(pixels.Row(2)[1], 0);
  EXPECT_EQ(pixels.Row(9)[0], 0);
  EXPECT_TRUE(
      std::all_of(pixels.bytes.begin() + 9, pixels.bytes.end(), [](uint8_t b) { return b == 0; }));
}

TEST(BmpReader, DecodesRunLengthPictures) {
  // The data is pairs of count and value; a count of 0 introduces an end of line (0), the end of
  // the picture (1), a move (2) or that many literal pixels (3 and up), padded to an even number
  // of bytes. In the first RLE4 case the literals 3, 4, 5 end in the middle of a byte, so the
  // following run 6, 7 must start in its lower half: 0x34, 0x56, 0x70. Pixels skipped by a move or
  // never reached stay 0.
  struct Case {
    const char* name;
    uint16_t bits;
    int width;
    int height;
    std::vector<uint8_t> data;
    std::vector<std::vector<uint8_t>> rows;  // expected stored bytes, lowest row first
  } cases[] = {
      {"RLE8 runs, absolute with padding, move, end of line, clipped run",
       8,
       6,
       3,
       {3, 5, 0, 3, 7, 8, 9, 0, 0, 0,  // row 0: 5 5 5, then 7 8 9 (padded)
        2, 1, 0, 2, 2, 0, 2, 4, 0, 0,  // row 1: 1 1, skip 2, 4 4
        7, 6, 0, 1},                   // row 2: a run of 7 cut at the width; end
       {{5, 5, 5, 7, 8, 9, 0, 0}, {1, 1, 0, 0, 4, 4, 0, 0}, {6, 6, 6, 6, 6, 6, 0, 0}}},
      {"RLE8 move up over a row, end of picture early",
       8,
       2,
       3,
       {1, 9, 0, 2, 0, 2, 1, 3, 0, 1, 2, 2},  // 9 at (0,0); move to (1,2); 3; end
       {{9, 0, 0, 0}, {0, 0, 0, 0}, {0, 3, 0, 0}}},
      {"RLE4 alternating runs and absolute nibbles",
       4,
       5,
       2,
       {5, 0x12, 0, 0, 0, 3, 0x34, 0x50, 2, 0x67, 0, 1},
       {{0x12, 0x12, 0x10, 0}, {0x34, 0x56, 0x70, 0}}},
      {"RLE4 absolute of odd byte count padded",
       4,
       6,
       1,
       {0, 5, 0xAB, 0xCD, 0xE0, 0, 1, 0xF0, 0, 1},
       {{0xAB, 0xCD, 0xEF, 0}}},
      {"data cut in the middle of an absolute run",
       8,
       4,
       2,
       {0, 4, 1, 2},
       {{1, 2, 0, 0}, {0, 0, 0, 0}}},
  };
  for (const Case& c : cases) {
    TestBmp bmp;
    bmp.width = c.width;
    bmp.height = c.height;
    bmp.bits = c.bits;
    bmp.compression = c.bits == 8 ? BmpRle8 : BmpRle4;
    bmp.colours = testing_bmp::RampColours(c.bits == 8 ? 256 : 16);
    bmp.pixel_data = c.data;
    ASSERT_TRUE(Open(BuildBmp(bmp)).ok()) << c.name;
    const PixelBuffer pixels = ReadPixels();
    ASSERT_EQ(pixels.rows, c.height) << c.name;
    for (int row = 0; row < c.height; ++row) {
      const auto stored = pixels.Row(row);
      // The whole stored row is compared, padding included, so a run written past the width is
      // caught: the run of 7 in a row of 6 would otherwise leave a 6 in the first padding byte.
      EXPECT_EQ(std::vector<uint8_t>(stored.begin(), stored.end()),
                c.rows[static_cast<size_t>(row)])
          << c.name << ", row " << row;
    }
  }
}

// Every refusal must give its exact reason and leave no trace of the picture before it. The limits
// are tried just beyond their edge, at 257 colours and a width of 32769, and at the extremes of 32
// bits; a height of -2^31 has no positive counterpart there, so its size cannot be tested by
// negating it as a 32-bit number.
TEST(BmpReader, RefusesWhatItCannotShowWithAReason) {
  auto good = [] { return BuildBmp(SmallEightBit()); };
  // The cut files below are built from two iterators, which must belong to one vector; two calls
  // of good() would give two different ones.
  const std::vector<uint8_t> good_file = good();
  // Overwrites one header field of the good picture, or of the file passed in, and leaves the rest
  // valid. Passing the result of one call to another changes two fields, as the pictures with
  // depth 0 and compression 4 or 5 need. An empty file stands for the good one.
  auto with = [&](size_t at, uint32_t value, int bytes, std::vector<uint8_t> file = {}) {
    if (file.empty()) file = good();
    if (bytes == 2) testing_bmp::Put16(file, at, value);
    if (bytes == 4) testing_bmp::Put32(file, at, value);
    return file;
  };
  auto bit_fields = [](std::array<uint32_t, 4> masks) {
    TestBmp bmp;
    bmp.bits = 32;
    bmp.compression = BmpBitFields;
    bmp.masks = masks;
    bmp.pixel_data = {1, 2, 3, 4};
    return BuildBmp(bmp);
  };
  std::vector<uint8_t> truncated_table = good();
  // Leaves 500 of the table's 1,024 bytes, which is 125 whole entries of 256.
  truncated_table.resize(14 + 40 + 500);
  std::vector<uint8_t> far_offset = with(10, 100000, 4);
  const std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13,
                                    'I',  'H', 'D', 'R', 0,    0,    1,    0,    0, 0, 0, 1};
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    std::string reason;
  } cases[] = {
      {"empty file", {}, "not a BMP picture"},
      {"a PNG named .BMP", png, "not a BMP picture"},
      {"one byte", {'B'}, "not a BMP picture"},
      {"signature only", {'B', 'M'}, "BMP: the file ends inside its header"},
      {"file header only", std::vector<uint8_t>(good_file.begin(), good_file.begin() + 14),
       "BMP: the file ends inside its header"},
      {"information header cut", std::vector<uint8_t>(good_file.begin(), good_file.begin() + 30),
       "BMP: the file ends inside its header"},
      {"header size 13", with(14, 13, 4), "BMP: unsupported header size 13"},
      {"header size 0", with(14, 0, 4), "BMP: unsupported header size 0"},
      {"header size beyond the file", with(14, 0x7FFFFFFF, 4),
       "BMP: the file ends inside its header"},
      {"bit depth 0", with(28, 0, 2), "BMP: unsupported bit depth 0"},
      {"bit depth 2", with(28, 2, 2), "BMP: unsupported bit depth 2"},
      {"bit depth 65535", with(28, 65535, 2), "BMP: unsupported bit depth 65535"},
      {"colours used 1,000,000", with(46, 1000000, 4),
       "BMP: colour table of 1000000 entries (at most 256)"},
      {"colours used 257", with(46, 257, 4), "BMP: colour table of 257 entries (at most 256)"},
      {"compression 4 (JPEG)", with(30, 4, 4), "BMP: unsupported compression 4"},
      {"compression 6", with(30, 6, 4), "BMP: unsupported compression 6"},
      // A PNG or JPEG stored in a BMP states depth 0: the compression is
      // the reason given.
      {"a PNG inside, depth 0", with(28, 0, 2, with(30, 5, 4)), "BMP: unsupported compression 5"},
      {"a JPEG inside, depth 0", with(28, 0, 2, with(30, 4, 4)), "BMP: unsupported compression 4"},
      {"RLE4 at 8 bits", with(30, BmpRle4, 4), "BMP: compression 2 with 8 bits per pixel"},
      {"bit fields at 8 bits", with(30, BmpBitFields, 4),
       "BMP: compression 3 with 8 bits per pixel"},
      {"a zero mask", bit_fields({0xFF0000, 0, 0xFF, 0}), "BMP: unsupported bit-field masks"},
      {"a mask with a hole", bit_fields({0xFF0000, 0xF0F0, 0xFF, 0}),
       "BMP: unsupported bit-field masks"},
      {"width 0", with(18, 0, 4), "BMP: width 0"},
      {"negative width", with(18, static_cast<uint32_t>(-5), 4), "BMP: negative width -5"},
      {"width 2^31 - 1", with(18, 0x7FFFFFFF, 4), "BMP: width 2147483647 over the limit of 32768"},
      {"width 32769", with(18, 32769, 4), "BMP: width 32769 over the limit of 32768"},
      {"height 0", with(22, 0, 4), "BMP: height 0"},
      {"height -2^31", with(22, 0x80000000, 4), "BMP: height -2147483648 over the limit of 32768"},
      {"height 40000", with(22, 40000, 4), "BMP: height 40000 over the limit of 32768"},
      {"colour table cut", truncated_table, "BMP: the file ends inside its colour table"},
      {"pixel data beyond the end", far_offset, "BMP: the file ends before its pixel data"},
  };
  for (const Case& c : cases) {
    // A good picture first, so that a refusal is seen to clear its state.
    ASSERT_TRUE(Open(good()).ok());
    const BmpResult result = Open(c.file);
    EXPECT_FALSE(result.ok()) << c.name;
    EXPECT_EQ(result.error, c.reason) << c.name;
    // A system error of 0 tells a refused format from a file the system could not open or read.
    EXPECT_EQ(result.system_error, 0) << c.name;
    EXPECT_FALSE(BmpPictureOpen()) << c.name;
    EXPECT_EQ(BmpInfo.width, 0) << c.name;
    EXPECT_EQ(BmpPaletteCount, 0u) << c.name;
    EXPECT_EQ(BmpPalette[1], PaletteEntry{}) << c.name;
    PixelBuffer pixels;
    // After a refusal nothing is open, so a read must fail too and not return the pixels of the
    // good picture.
    EXPECT_FALSE(ReadBmpPixelData(pixels).ok()) << c.name;
  }
}

TEST(BmpReader, TheLargestSidesAreAccepted) {
  TestBmp bmp;
  bmp.width = 32768;
  bmp.height = -32768;
  bmp.bits = 1;
  bmp.colours = testing_bmp::RampColours(2);
  // At 1 bit a row of 32768 pixels takes 4096 bytes, and the full picture would need 128 MB. One
  // row of set bits is enough, since missing data reads as zero. It belongs to the top of the
  // picture, far above the 200 rows kept, so no set bit may appear in them.
  bmp.pixel_data.assign(4096, 0xFF);
  ASSERT_TRUE(Open(BuildBmp(bmp)).ok());
  const PixelBuffer pixels = ReadPixels();
  EXPECT_EQ(pixels.row_stride, 4096);
  EXPECT_EQ(pixels.rows, 200);
  // Only the file's first row is there, and it is the picture's highest.
  EXPECT_EQ(pixels.Row(0)[0], 0);
  EXPECT_EQ(pixels.Row(199)[4095], 0);
}

// A row is padded to a multiple of 4 bytes, counted in bits so that part bytes are not lost: 100
// pixels of 1 bit take 13 bytes, hence 16, and 45 pixels of 24 bits take 135, hence 136. The last
// case is the widest row the reader accepts.
TEST(BmpReader, RowStridesRoundBitsUpToWholeWords) {
  EXPECT_EQ(BmpRowStride(101, 8), 104);
  EXPECT_EQ(BmpRowStride(20, 4), 12);
  EXPECT_EQ(BmpRowStride(100, 1), 16);
  EXPECT_EQ(BmpRowStride(45, 24), 136);
  EXPECT_EQ(BmpRowStride(32768, 32), 131072);
}

// Gives each test an empty folder and fresh global state. The process number and test name in the
// folder's name keep tests that run at the same time apart, and anything left there by an earlier
// run is removed before use.
class BmpFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetApplicationState();
    ResetBmpReader();
    directory_ = std::filesystem::temp_directory_path() /
                 ("mirvolt_bmp_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(directory_);
    std::filesystem::create_directories(directory_);
  }
  void TearDown() override {
    // The reader is reset before the folder is deleted, so that no picture from it carries over
    // into the next test.
    ResetBmpReader();
    std::filesystem::remove_all(directory_);
  }
  // The stream closes when the function returns, so the bytes are in the file before the reader
  // opens it.
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream out(directory_ / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
  std::string Name(const std::string& base) { return (directory_ / base).string(); }
  std::filesystem::path directory_;
};

TEST_F(BmpFiles, OpensPictureNameWithBmpAddedWhateverTheLetterCase) {
  // Neither the letters of the name nor the ending match the file on disk by case, so on a file
  // system that tells cases apart the reader has to search the folder.
  Write("Sunset.bmp", BuildBmp(SmallEightBit()));
  App.PictureName = Name("SUNSET");
  const BmpResult result = OpenBmpPicture();
  ASSERT_TRUE(result.ok()) << result.error;
  EXPECT_TRUE(BmpPictureOpen());
  ExpectSmallEightBitRows(ReadPixels());
  CloseBmpPicture();
  EXPECT_FALSE(BmpPictureOpen());
  // A converter reads it again by its name.
  PixelBuffer pixels;
  // This call opens the file, reads it and closes it again by itself: the picture was closed
  // before it and must not be open after it.
  ASSERT_TRUE(ReadBmpPixels(pixels).ok());
  ExpectSmallEightBitRows(pixels);
  EXPECT_FALSE(BmpPictureOpen());
}

TEST_F(BmpFiles, AFileThatCannotBeOpenedGivesTheSystemsMessage) {
  App.PictureName = Name("GONE");
  BmpResult result = OpenBmpPicture();
  EXPECT_EQ(result.error, std::strerror(ENOENT));
  EXPECT_EQ(result.system_error, ENOENT);
  EXPECT_FALSE(BmpPictureOpen());
  PixelBuffer pixels;
  // The call that opens and reads in one step must pass on the same error as the plain open.
  EXPECT_EQ(ReadBmpPixels(pixels).system_error, ENOENT);

  // Linux lets a folder be opened for reading and fails only at the read, so this error can arise
  // later than a missing file's. The name is again given in other letters, so the search must find
  // the folder for EISDIR to come out and not ENOENT.
  std::filesystem::create_directory(directory_ / "FOLDER.BMP");
  App.PictureName = Name("folder");
  result = OpenBmpPicture();
  EXPECT_EQ(result.error, std::strerror(EISDIR));
  EXPECT_EQ(result.system_error, EISDIR);
}

TEST_F(BmpFiles, ABadFileIsRefusedAndClosed) {
  // The file exists and can be read, so the refusal comes from its first bytes and carries no
  // system error.
  Write("NOTE.BMP", {'h', 'e', 'l', 'l', 'o'});
  App.PictureName = Name("NOTE");
  const BmpResult result = OpenBmpPicture();
  EXPECT_EQ(result.error, "not a BMP picture");
  EXPECT_EQ(result.system_error, 0);
  EXPECT_FALSE(BmpPictureOpen());
}

}  // namespace
}  // namespace mirvolt
