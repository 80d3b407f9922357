// The text art of the stored pictures, their records, and what the build
// makes of them.
#include "app/picture_record.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/graphics.h"
#include "stored_picture_support.h"

namespace mirvolt {
namespace {

using picture_test::AsString;
using picture_test::BuildFolder;
using picture_test::ReadBytes;
using picture_test::StoredArt;

// The first art gives 0 to 5 in reading order: the comment, the carriage return and the blank line
// add neither pixels nor rows. The second shows that a character's place in ArtColourCharacters is
// its colour number.
TEST(PictureArt, ReadsOneColourACharacterAndSkipsCommentsAndBlankLines) {
  const auto art = ParsePictureArt("# a comment\n.Wr\r\n\ncpg\n# the end\n", 3, 2);
  ASSERT_TRUE(art.ok()) << art.error;
  EXPECT_EQ(art.picture.pixels, (std::vector<uint8_t>{0, 1, 2, 3, 4, 5}));
  const auto all = ParsePictureArt(ArtColourCharacters, 16, 1);
  ASSERT_TRUE(all.ok()) << all.error;
  for (int colour = 0; colour < 16; ++colour) EXPECT_EQ(all.picture.At(colour, 0), colour);
}

// Faults within a row or beyond the last one are reported with their line number; too few rows can
// only be noticed at the end, so that message gives counts instead. A refused art hands back no
// pixels, not the part read so far.
TEST(PictureArt, RefusesArtOfAnotherSizeOrWithAStrangeCharacter) {
  const struct {
    const char* what;
    const char* text;
    const char* error;
  } cases[] = {
      {"a short row", "...\n..\n", "line 2: a row of 2 pixels, not 3"},
      {"a long row", "....\n...\n", "line 1: a row of 4 pixels, not 3"},
      {"a row too many", "...\n...\n...\n", "line 3: more than 2 rows"},
      {"a row too few", "# only one\n...\n", "1 rows, not 2"},
      {"no colour", "...\n.x.\n", "line 2: \"x\" is no colour"},
  };
  for (const auto& c : cases) {
    const auto art = ParsePictureArt(c.text, 3, 2);
    EXPECT_EQ(art.error, c.error) << c.what;
    EXPECT_TRUE(art.picture.pixels.empty()) << c.what;
  }
}

TEST(PictureRecord, HoldsItsHeaderAndAnImageBlockThatPutImageDrawsAsTheArt) {
  for (int picture = 1; picture <= StoredPictureCount; ++picture) {
    SCOPED_TRACE(picture);
    // Every colour in every column position of the plane bytes.
    ArtPicture art = picture_test::PlainArt(picture, 0);
    // The x * y term changes the step from one column to the next with each row: 5 in row 0, 6 in
    // row 1. Pixel (1, 1), for example, gets 5 + 3 + 1 = 9.
    for (int y = 0; y < art.height; ++y)
      for (int x = 0; x < art.width; ++x)
        art.pixels[static_cast<size_t>(y * art.width + x)] =
            static_cast<uint8_t>((x * 5 + y * 3 + x * y) % 16);
    const auto record = BuildPictureRecord(art, "MIRVOLT");
    ASSERT_EQ(record.size(), RecordSize(picture));
    EXPECT_EQ(record[0], 12);
    EXPECT_EQ(record[1], 'x');
    EXPECT_EQ(record[2], 'x');
    // The name fills nine bytes, 3 to 11, padded with spaces: seven letters and two blanks here.
    EXPECT_EQ(std::string(record.begin() + 3, record.begin() + 12), "MIRVOLT  ");
    // Sizes are stored low byte first and as the last index, one less than the count: 70 stands
    // for a width of 71.
    EXPECT_EQ(record[12] | record[13] << 8, 70);
    EXPECT_EQ(record[14] | record[15] << 8, art.height - 1);
    EXPECT_TRUE(RecordHasMarker(record));
    EXPECT_TRUE(RecordHoldsPicture(record, StoredPictureWidth, art.height));

    InitGraph(DisplayMode::Colour16);
    const auto block = RecordImageBlock(record);
    EXPECT_EQ(block.size(), ImageSize(0, 0, 70, art.height - 1));
    PutImage(10, 20, block);
    EXPECT_EQ(picture_test::PixelsNotShown(art, 10, 20), 0);
    // The padding bits beyond the width draw nothing.
    for (int y = 20; y < 20 + art.height; ++y) EXPECT_EQ(GetPixel(81, y), 0);
  }
}

TEST(PictureRecord, ARecordCutShortOrOfAnotherSizeDoesNotHoldThePicture) {
  const auto good = BuildPictureRecord(picture_test::PlainArt(1, 7), "LOGO");
  // Tries each shorter length from 0 up, so the check has to cope with a record that ends inside
  // its own header.
  for (size_t length = 0; length < good.size(); ++length)
    EXPECT_FALSE(RecordHoldsPicture(std::span(good).first(length), 71, 68)) << length;
  EXPECT_TRUE(RecordHoldsPicture(good, 71, 68));
  EXPECT_FALSE(RecordHoldsPicture(good, 71, 69));

  // The right values for 71 x 68 are 70 and 67, so the first two changes are off by one. The last
  // sets the high byte of the block's height, which adds 256 and would slip past a check of the
  // low byte alone.
  const struct {
    const char* what;
    size_t offset;
    uint8_t value;
  } changes[] = {
      {"the record's width", 12, 71},       {"the record's height", 14, 68},
      {"the block's width", 16, 200},       {"the block's height", 18, 100},
      {"a high byte of the height", 19, 1},
  };
  for (const auto& c : changes) {
    auto bad = good;
    bad[c.offset] = c.value;
    EXPECT_FALSE(RecordHoldsPicture(bad, 71, 68)) << c.what;
  }
  // The marker and the size are separate checks: a capital X spoils the marker, yet the record
  // still holds its picture.
  auto unmarked = good;
  unmarked[2] = 'X';
  EXPECT_FALSE(RecordHasMarker(unmarked));
  EXPECT_TRUE(RecordHoldsPicture(unmarked, 71, 68));
}

TEST(StoredPictureArt, BothPicturesAreWholeAndColourful) {
  for (int picture = 1; picture <= StoredPictureCount; ++picture) {
    SCOPED_TRACE(picture);
    const auto art = StoredArt(picture);
    ASSERT_EQ(art.pixels.size(), static_cast<size_t>(71 * picture_test::Height(picture)));
    // A set keeps each colour once, so its size is the number of different colours used, out of 16
    // possible.
    const std::set<uint8_t> colours(art.pixels.begin(), art.pixels.end());
    EXPECT_GE(colours.size(), 10u);
  }
}

TEST(StoredPictureBuild, WritesTheRecordsBesideTheProgramsAndAppendsThemToBoth) {
  const std::string logo = ReadBytes(BuildFolder() / "LOGO.map");
  const std::string kv = ReadBytes(BuildFolder() / "KV.map");
  EXPECT_EQ(logo, AsString(BuildPictureRecord(StoredArt(1), "LOGO")));
  EXPECT_EQ(kv, AsString(BuildPictureRecord(StoredArt(2), "KV")));
  // Distances are indexed by picture number and counted back from the end of the file. The logo is
  // followed by the KV record, so its distance covers both records, while that of KV is just its
  // own length.
  ASSERT_EQ(logo.size() + kv.size(), StoredPictureDistances[1]);
  ASSERT_EQ(kv.size(), StoredPictureDistances[2]);
  for (const char* program : {"mirvolt", "mirvolt_script"}) {
    const std::string bytes = ReadBytes(BuildFolder() / program);
    // Must stop the test here: the subtractions below are unsigned and would wrap round for a
    // shorter file.
    ASSERT_GT(bytes.size(), logo.size() + kv.size()) << program;
    // Each record starts its distance before the end of the file.
    EXPECT_EQ(bytes.substr(bytes.size() - StoredPictureDistances[1], logo.size()), logo) << program;
    // With no length given, the piece runs to the end of the file, so this also shows that nothing
    // follows the KV record.
    EXPECT_EQ(bytes.substr(bytes.size() - StoredPictureDistances[2]), kv) << program;
  }
}

}  // namespace
}  // namespace mirvolt
