// The files Save writes, byte by byte against the layouts as Commodore
// software reads them (offsets written out here on purpose, as the check of
// the shared layout table), and their composition from the scratch files.
#include "commodore/picture_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <vector>

#include "platform/scratch.h"
#include "state/app_state.h"

namespace mirvolt {
namespace {

// Data in which every byte differs from its neighbours and from the same
// offset of the other blocks, so that a part out of place or order shows.
struct KnownConversion {
  CommodoreBitmap bitmap{};
  ScreenMemory screen{};
  ColourMemory colour{};
  // 17407 is the 17409-byte FLI file less its two load address bytes.
  std::vector<uint8_t> fli_layout = std::vector<uint8_t>(17407);
  KnownConversion() {
    // The cast keeps the low eight bits. An odd step runs through all 256 values before repeating:
    // offsets 0, 1 and 36 hold 1, 8 and 253, and offset 37 wraps to 4.
    for (size_t i = 0; i < bitmap.size(); ++i) bitmap[i] = static_cast<uint8_t>(i * 7 + 1);
    for (size_t i = 0; i < screen.size(); ++i) screen[i] = static_cast<uint8_t>(i * 13 + 5);
    // Colours stay within 0-15, the four bits a colour memory cell has.
    for (size_t i = 0; i < colour.size(); ++i) colour[i] = static_cast<uint8_t>(i % 16);
    // Adding i / 256 makes each 256-byte page differ from the one before: offset 0 holds 0, offset
    // 256 holds 2816 + 1, cut to 1.
    for (size_t i = 0; i < fli_layout.size(); ++i)
      fli_layout[i] = static_cast<uint8_t>(i * 11 + i / 256);
  }
};

// The stream is a temporary, closed and flushed when the statement ends, so the bytes are on disk
// before a test composes from them. The scratch folder must already exist.
void WriteScratch(std::string_view name, std::span<const uint8_t> bytes) {
  std::ofstream(ScratchPath(name), std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

TEST(PictureFilesTest, KoalaIsLoadAddress6000BitmapScreenColourAndBackground) {
  const KnownConversion c;
  const std::vector<uint8_t> file = KoalaFile(c.bitmap, c.screen, c.colour, 6);
  // 2 + 8000 + 1000 + 1000 + 1. The size is asserted, not just expected, because the indexing
  // below relies on it.
  ASSERT_EQ(file.size(), 10003u);
  // The address is stored low byte first, so 00 60 reads as $6000.
  EXPECT_EQ(file[0], 0x00);
  EXPECT_EQ(file[1], 0x60);
  for (size_t i = 0; i < 8000; ++i) ASSERT_EQ(file[2 + i], c.bitmap[i]) << "bitmap " << i;
  for (size_t i = 0; i < 1000; ++i) ASSERT_EQ(file[8002 + i], c.screen[i]) << "screen " << i;
  for (size_t i = 0; i < 1000; ++i) ASSERT_EQ(file[9002 + i], c.colour[i]) << "colour " << i;
  EXPECT_EQ(file[10002], 6);
}

TEST(PictureFilesTest, FliIsLoadAddress3C00AndTheWholeFliLayout) {
  const KnownConversion c;
  const std::vector<uint8_t> file = FliFile(c.fli_layout);
  // This must hold before the std::equal below, which takes no end for the file and would read
  // past a shorter one.
  ASSERT_EQ(file.size(), 17409u);
  EXPECT_EQ(file[0], 0x00);
  EXPECT_EQ(file[1], 0x3C);
  EXPECT_TRUE(std::equal(c.fli_layout.begin(), c.fli_layout.end(), file.begin() + 2));
}

TEST(PictureFilesTest, HiresIsLoadAddress2000AndTheBitmap) {
  const KnownConversion c;
  const std::vector<uint8_t> file = HiresFile(c.bitmap);
  ASSERT_EQ(file.size(), 8002u);
  EXPECT_EQ(file[0], 0x00);
  EXPECT_EQ(file[1], 0x20);
  EXPECT_TRUE(std::equal(c.bitmap.begin(), c.bitmap.end(), file.begin() + 2));
}

TEST(PictureFilesTest, ArtStudioHasBorderThenBackgroundAfterTheScreenAndColourAt9016) {
  const KnownConversion c;
  // Border and background get different values so that a swap of the two shows.
  const std::vector<uint8_t> file = ArtStudioFile(c.bitmap, c.screen, c.colour, 9, 6);
  // The 9016 in the test's name counts from behind the load address; in the file, colour starts at
  // 9018 and ends at 10018.
  ASSERT_EQ(file.size(), 10018u);
  EXPECT_EQ(file[0], 0x00);
  EXPECT_EQ(file[1], 0x20);
  for (size_t i = 0; i < 8000; ++i) ASSERT_EQ(file[2 + i], c.bitmap[i]) << "bitmap " << i;
  for (size_t i = 0; i < 1000; ++i) ASSERT_EQ(file[8002 + i], c.screen[i]) << "screen " << i;
  EXPECT_EQ(file[9002], 9) << "border";
  EXPECT_EQ(file[9003], 6) << "background";
  // Fourteen zero bytes fill the gap between the background and the colour block.
  for (size_t i = 9004; i < 9018; ++i) EXPECT_EQ(file[i], 0) << i;
  for (size_t i = 0; i < 1000; ++i) ASSERT_EQ(file[9018 + i], c.colour[i]) << "colour " << i;
}

TEST(PictureFilesTest, TheKindSavedFollowsTheConversionShownNotTheSettings) {
  const struct {
    uint8_t mode, format;
    // Empty where there is nothing to save. Black and white gives Hires under either picture
    // format, but not under FormatRedo.
    std::optional<SavedKind> kind;
  } cases[] = {
      {ModeColour, FormatMultiColour, SavedKind::Koala},
      {ModeGreyScale, FormatMultiColour, SavedKind::Koala},
      {ModeColour, FormatFli, SavedKind::Fli},
      {ModeGreyScale, FormatFli, SavedKind::Fli},
      {ModeBlackWhite, FormatMultiColour, SavedKind::Hires},
      {ModeBlackWhite, FormatFli, SavedKind::Hires},
      {ModeColour, 0, std::nullopt},           // nothing converted yet
      {ModeColour, FormatRedo, std::nullopt},  // a conversion that must be redone
      {ModeBlackWhite, FormatRedo, std::nullopt},
      {0, FormatMultiColour, std::nullopt},
  };
  for (const auto& c : cases) {
    // The int casts make the values print as numbers; a uint8_t would print as a character.
    EXPECT_EQ(SavedKindOf(c.mode, c.format), c.kind)
        << "mode " << int(c.mode) << " format " << int(c.format);
  }
  EXPECT_EQ(SavedExtension(SavedKind::Koala), ".KOA");
  EXPECT_EQ(SavedExtension(SavedKind::Fli), ".FLI");
  EXPECT_EQ(SavedExtension(SavedKind::Hires), ".HIR");
  // The sizes count the two load address bytes.
  EXPECT_EQ(SavedFileSize(SavedKind::Koala), 10003u);
  EXPECT_EQ(SavedFileSize(SavedKind::Fli), 17409u);
  EXPECT_EQ(SavedFileSize(SavedKind::Hires), 8002u);
}

// Each test starts with a scratch folder of its own: the FFLI.tmp written by one must be gone when
// the other expects it missing.
class ComposeFromScratchTest : public ::testing::Test {
 protected:
  void SetUp() override { CreateScratchFolder(); }
  void TearDown() override { RemoveScratchFolder(); }
};

TEST_F(ComposeFromScratchTest, EachKindIsMadeFromItsOwnScratchFiles) {
  const KnownConversion c;
  WriteScratch("FBits.tmp", c.bitmap);
  // Kolory1 holds colour memory and Kolory2 screen memory, the reverse of their order in the Koala
  // file.
  WriteScratch("Kolory1.tmp", c.colour);
  WriteScratch("Kolory2.tmp", c.screen);
  WriteScratch("FFLI.tmp", c.fli_layout);
  // The reversed bitmap has the right size but other contents (it starts with 186, not 1), so a
  // Hires file made from FBits.tmp would fail.
  std::vector<uint8_t> hires(c.bitmap.rbegin(), c.bitmap.rend());
  WriteScratch("Hires.tmp", hires);

  // 11 is the background, passed for each kind but ending up only in the Koala bytes.
  const PictureFileResult koala = ComposeSavedFile(SavedKind::Koala, 11);
  ASSERT_TRUE(koala.ok()) << koala.heading << ": " << koala.error;
  EXPECT_EQ(koala.bytes, KoalaFile(c.bitmap, c.screen, c.colour, 11));

  const PictureFileResult fli = ComposeSavedFile(SavedKind::Fli, 11);
  ASSERT_TRUE(fli.ok()) << fli.error;
  EXPECT_EQ(fli.bytes, FliFile(c.fli_layout)) << "the FLI layout keeps its own background";

  const PictureFileResult hires_file = ComposeSavedFile(SavedKind::Hires, 11);
  ASSERT_TRUE(hires_file.ok()) << hires_file.error;
  ASSERT_EQ(hires_file.bytes.size(), 8002u);
  EXPECT_TRUE(std::equal(hires.begin(), hires.end(), hires_file.bytes.begin() + 2));
}

TEST_F(ComposeFromScratchTest, AMissingOrWrongSizedScratchFileIsNamedWithTheReason) {
  const KnownConversion c;
  WriteScratch("FBits.tmp", c.bitmap);
  WriteScratch("Kolory1.tmp", c.colour);
  // One byte short, while the other two Koala parts are whole, so the error can only be about this
  // file.
  WriteScratch("Kolory2.tmp", std::span<const uint8_t>(c.screen).first(999));
  const PictureFileResult koala = ComposeSavedFile(SavedKind::Koala, 0);
  EXPECT_EQ(koala.heading, "Cannot read Kolory2.tmp");
  EXPECT_EQ(koala.error, "It holds 999 bytes, not 1000");
  EXPECT_TRUE(koala.bytes.empty());

  const PictureFileResult fli = ComposeSavedFile(SavedKind::Fli, 0);
  EXPECT_EQ(fli.heading, "Cannot read FFLI.tmp");
  // FFLI.tmp was not written in this test, so the reason is the system's own text for a missing
  // file.
  EXPECT_EQ(fli.error, std::strerror(ENOENT));
  EXPECT_TRUE(fli.bytes.empty());
}

}  // namespace
}  // namespace mirvolt
