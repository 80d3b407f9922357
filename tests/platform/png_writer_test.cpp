// Paletted PNG pictures, read back by ImageMagick as an independent decoder.
#include "platform/png_writer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/temp_folder.h"

namespace mirvolt {
namespace {

namespace fs = std::filesystem;

// Writes small and large paletted pictures with SavePng and compares what comes back, pixel by
// pixel, with the palette entries that went in. SavePng answers with an empty string on success
// and otherwise with a message, which the refusal tests examine. Each test works in its own
// temporary folder, made before it and removed after it, so files from one test cannot affect
// another.
class PalettedPngTest : public ::testing::Test {
 protected:
  void SetUp() override { folder_ = test_support::MakeTempFolder("mirvolt-png-test"); }
  void TearDown() override { test_support::RemoveTempFolder(folder_); }

  // The picture as ImageMagick decodes it: 8-bit red, green, blue, alpha.
  std::vector<uint8_t> DecodeRgba(const fs::path& png) {
    const fs::path raw = folder_ / "decoded.rgba";
    const std::string command =
        "convert '" + png.string() + "' -depth 8 'rgba:" + raw.string() + "' 2>/dev/null";
    // A failed conversion gives an empty result, and its own message is discarded, so callers must
    // check the size before they index the bytes.
    if (std::system(command.c_str()) != 0) return {};
    std::ifstream in(raw, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  fs::path folder_;
};

TEST_F(PalettedPngTest, EveryPixelKeepsItsColourAndTheTransparentIndexIsSeeThrough) {
  PalettedPicture picture;
  picture.width = 3;
  picture.height = 2;
  picture.colours = {{0, 0, 0}, {255, 255, 255}, {136, 57, 50}, {103, 182, 189}};
  picture.transparent = 3;
  // Row by row, three indices each: the second row starts with index 3, the transparent one.
  picture.pixels = {0, 1, 2, 3, 2, 1};
  const fs::path path = folder_ / "small.png";
  ASSERT_EQ(SavePng(picture, path.string()), "");

  const std::vector<uint8_t> expected = {
      0,   0,   0,   255, 255, 255, 255, 255, 136, 57,  50,  255,  // top row
      103, 182, 189, 0,   136, 57,  50,  255, 255, 255, 255, 255,
  };
  const std::vector<uint8_t> decoded = DecodeRgba(path);
  ASSERT_EQ(decoded.size(), expected.size());
  // The colour under a see-through pixel does not matter.
  for (size_t i = 0; i < expected.size(); ++i) {
    // Bytes 12 to 14 are the red, green and blue of the fourth pixel (3 * 4 = 12). Its alpha, byte
    // 15, is still compared and must be 0.
    if (i >= 12 && i < 15) continue;
    EXPECT_EQ(decoded[i], expected[i]) << "byte " << i;
  }
}

TEST_F(PalettedPngTest, ALargePictureSpansSeveralStoredBlocks) {
  PalettedPicture picture;
  picture.width = 300;
  // Each row is a filter byte and 300 indices, so 300 * 301 = 90,300, above the 65,535 bytes one
  // stored block can hold.
  picture.height = 300;  // 90,300 bytes of rows: two stored blocks
  picture.colours = {{10, 20, 30}, {40, 50, 60}};
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) picture.pixels.push_back((x + y) % 7 == 0 ? 1 : 0);
  const fs::path path = folder_ / "large.png";
  ASSERT_EQ(SavePng(picture, path.string()), "");
  const std::vector<uint8_t> decoded = DecodeRgba(path);
  ASSERT_EQ(decoded.size(), picture.pixels.size() * 4);
  for (size_t i = 0; i < picture.pixels.size(); ++i) {
    const auto& rgb = picture.colours[picture.pixels[i]];
    ASSERT_EQ(decoded[i * 4], rgb[0]) << "pixel " << i;
    ASSERT_EQ(decoded[i * 4 + 2], rgb[2]) << "pixel " << i;
    ASSERT_EQ(decoded[i * 4 + 3], 255) << "pixel " << i;
  }
}

TEST_F(PalettedPngTest, AFaultyPictureIsRefusedWithAReasonAndWritesNothing) {
  struct Case {
    const char* what;
    int width, height;
    size_t pixels, colours;
    uint8_t pixel;
    const char* reason;
  };
  // Each expected reason also fixes which fault is reported: with no colours, index 0 is outside
  // the table too, yet the table's size must be named.
  const Case cases[] = {
      {"no width", 0, 2, 0, 2, 0, "has nothing to write"},
      {"negative height", 2, -1, 0, 2, 0, "has nothing to write"},
      {"too few pixels", 2, 2, 3, 2, 0, "holds 3 pixels, not 4"},
      {"no colours", 2, 2, 4, 0, 0, "colour table of 0 colours"},
      {"too many colours", 2, 2, 4, 257, 0, "colour table of 257 colours"},
      {"pixel beyond the table", 2, 2, 4, 2, 2, "colour 2 is not in the colour table"},
  };
  for (const Case& c : cases) {
    PalettedPicture picture;
    picture.width = c.width;
    picture.height = c.height;
    picture.pixels.assign(c.pixels, c.pixel);
    picture.colours.assign(c.colours, {1, 2, 3});
    const fs::path path = folder_ / "bad.png";
    const std::string error = SavePng(picture, path.string());
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    // Searching backwards from position 0 can match only at the very start, so the message must
    // begin with the path.
    EXPECT_EQ(error.rfind(path.string(), 0), 0u) << c.what << ": " << error;
    EXPECT_FALSE(fs::exists(path)) << c.what;
  }
}

TEST_F(PalettedPngTest, AnUnwritableFileIsNamedWithTheSystemsMessage) {
  PalettedPicture picture{.width = 1, .height = 1, .pixels = {0}, .colours = {{0, 0, 0}}};
  // The parent folder is never created, so opening fails even for root, whom folder permissions
  // would not stop.
  const std::string path = (folder_ / "missing" / "icon.png").string();
  EXPECT_EQ(SavePng(picture, path), path + ": No such file or directory");
}

}  // namespace
}  // namespace mirvolt
