// The viewer: its display, the size probe, the four file loaders, the
// current conversion and the three renderers, checked against frames that
// the tests' own decoder computes from the layouts.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

#include "../ui/ui_run_fixture.h"
#include "../ui/ui_test_support.h"
#include "commodore/layouts.h"
#include "commodore/viewer_display.h"
#include "commodore/viewer_loaders.h"
#include "commodore/viewer_renderers.h"
#include "platform/devices.h"
#include "platform/graphics.h"
#include "platform/headless_backend.h"
#include "platform/scratch.h"
#include "state/app_state.h"
#include "ui/events.h"
#include "viewer_test_support.h"

namespace mirvolt {
namespace {

namespace fs = std::filesystem;
using namespace viewer_test;

// Fixture that gives each test a 16-colour main screen with the pointer showing, an empty input
// script and cleared viewer state. Tests build picture files in memory, pass them through Show to
// a loader, then compare the viewer's frame with one decoded independently from the same bytes.
// The viewer's buffers, ScreenStrips and App are globals that outlive a test, so SetUp resets what
// an earlier test could have left in them.
class ViewerTest : public ui_test::UiRunTest {
 protected:
  void SetUp() override {
    UiRunTest::SetUp();
    Restart({});
    // Without this reset and the next, a loader that drew nothing could pass on the picture or the
    // saved strips of an earlier test.
    ResetViewerBuffers();
    ScreenStrips = {};
    CreateScratchFolder();
    // The mode comes first, because the palette, the scribble and the pointer below all apply to
    // the 16-colour screen it sets up.
    InitGraph(DisplayMode::Colour16);
    SetCommodorePalette();
    // The main screen needs content of its own, since later checks compare it byte for byte after
    // a viewer has replaced it or failed to open.
    ui_test::Scribble();
    ShowMouse();
    // Most tests look at the picture only: no closing wait.
    App.ConvToPcFlag = 1;
  }
  void TearDown() override {
    RemoveScratchFolder();
    UiRunTest::TearDown();
  }

  // Writes `bytes` as `name` and shows it with `loader`; true when it showed
  // without an error.
  template <typename Loader>
  ViewerOutcome Show(Loader loader, const std::string& name, const Bytes& bytes) {
    // The file goes into folder_ but the loader receives the bare name, so this relies on loaders
    // finding names in that folder.
    WriteFile(folder_ / name, bytes);
    // An ok outcome does not prove that a picture was shown: a file of a refused size also returns
    // ok, with the refusal on the screen. Callers have to check the frame as well.
    return loader(name);
  }
};

// True when the built-in font's pixel (px, py) of `text` written at (x, y)
// is set.
bool GlyphPixel(int x, int y, std::string_view text, int px, int py) {
  // Position relative to the text's top left corner; characters are cells of 8 by 8 pixels set
  // side by side.
  const int column = px - x, row = py - y;
  // The test for a negative column cannot be dropped: division rounds towards zero, so -3 / 8 is 0
  // and would pick the first character, and the later shift count would be negative.
  if (column < 0 || row < 0 || row >= 8 || column / 8 >= static_cast<int>(text.size()))
    return false;
  const auto glyph =
      BuiltInGlyph(static_cast<unsigned char>(text[static_cast<size_t>(column / 8)]));
  // The leftmost pixel is the top bit. Column 10 lies in the second character at bit column 2, so
  // the mask is 0x80 >> 2 = 0x20.
  return (glyph[static_cast<size_t>(row)] & (0x80 >> (column % 8))) != 0;
}

// The whole frame is black but for the two refusal lines, each in its
// colour over its shadow one pixel down and right.
::testing::AssertionResult ShowsRefusal() {
  const struct {
    int x, y;
    std::string_view text;
    int colour, shadow;
  } lines[] = {{75, 80, "No GFX files selected", 7, 8}, {92, 130, "press any key ...", 13, 5}};
  for (int py = 0; py < 200; ++py)
    for (int px = 0; px < 320; ++px) {
      // Zero means black here and also "no line covers this pixel yet", which works because the
      // text and shadow colours are all nonzero.
      int expected = 0;
      for (const auto& line : lines) {
        // Text is tested before shadow, so where a letter overlaps its own shadow the letter's
        // colour is expected.
        if (GlyphPixel(line.x, line.y, line.text, px, py))
          expected = line.colour;
        else if (GlyphPixel(line.x + 1, line.y + 1, line.text, px, py))
          expected = line.shadow;
        if (expected) break;
      }
      // Stops at the first wrong pixel and names it, instead of reporting up to 64,000 failures.
      if (GetPixel(px, py) != expected)
        return ::testing::AssertionFailure() << "pixel (" << px << ", " << py << ") is "
                                             << GetPixel(px, py) << ", not " << expected;
    }
  return ::testing::AssertionSuccess();
}

TEST_F(ViewerTest, PlotViewerPixelWritesOneByteInsideTheFrameAndNeverColourZero) {
  EnterViewer();
  // The pixel gets a visible colour first, so the later plot of colour 0 at the same place would
  // show if it erased anything.
  PlotViewerPixel(10, 10, 9);
  const Frame before = ViewerFrame();
  // Plots that must change nothing. Without a range check (320, 0) would land on offset 320, the
  // first pixel of row 1, and (-1, 0) before the buffer. The extreme values catch a check made
  // only after y * 320 + x has overflowed.
  const struct {
    int32_t x, y;
    uint8_t colour;
  } nothing[] = {{-1, 0, 5},  {320, 0, 5},       {0, -1, 5},       {0, 200, 5},
                 {10, 10, 0}, {INT32_MIN, 0, 5}, {0, INT32_MAX, 5}};
  for (const auto& p : nothing) {
    PlotViewerPixel(p.x, p.y, p.colour);
    EXPECT_TRUE(SameFrame(ViewerFrame(), before)) << p.x << ", " << p.y << ", " << int{p.colour};
  }
  // The last pixel of the frame: 199 * 320 + 319 = 63999, so the limits are tested from inside as
  // well.
  PlotViewerPixel(319, 199, 7);
  EXPECT_EQ(Screen().pixels[63999], 7);
  // A number of 16 or more is stored as it is and shows the mode's own
  // colour for it, not a Commodore colour.
  PlotViewerPixel(5, 6, 200);
  EXPECT_EQ(Screen().pixels[6 * 320 + 5], 200);
  EXPECT_EQ(ShownColour(Screen(), 200), ShownColour(Screen(), 200));
  EXPECT_EQ(Screen().registers[200], GetRGBPalette(200));
  // 200 & 15 is 8, so this fails if the number were cut down to a Commodore colour on its way to
  // the screen.
  EXPECT_NE(ShownColour(Screen(), 200), ShownColour(Screen(), 200 & 15));
}

TEST_F(ViewerTest, EnterViewerSwitchesToABlackFrameInCommodoreColoursAndTheStripsComeBackExactly) {
  // A copy, not a reference, because entering the viewer replaces the screen's pixels.
  const std::vector<uint8_t> main_screen = Screen().pixels;
  EnterViewer();
  EXPECT_EQ(CurrentMode(), DisplayMode::Colour256);
  EXPECT_EQ(GetMaxX(), 319);
  EXPECT_EQ(GetMaxY(), 199);
  EXPECT_TRUE(SameFrame(ViewerFrame(), Frame(64000, 0)));
  // The check goes through the default palette because a colour number is not itself the register:
  // number i is looked up to find the register that must hold Commodore colour i.
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(GetRGBPalette(GetDefaultPalette()[static_cast<size_t>(i)]),
              CommodorePalette[static_cast<size_t>(i)])
        << "colour " << i;
  EXPECT_FALSE(MouseVisible()) << "no pointer over the picture";
  ASSERT_TRUE(ScreenStrips.saved);
  // The sum comes to 51,206 bytes for a block.
  for (const auto& block : ScreenStrips.blocks) EXPECT_EQ(block.size(), 4u + 4 * 80 * 160 + 2);

  // Marks the picture, then returns to the 16-colour mode before the strips are put back; they
  // hold pixels of that mode, and setting the mode afterwards would disturb what was restored.
  PlotViewerPixel(100, 100, 3);
  InitGraph(DisplayMode::Colour16);
  RestoreScreenStrips();
  EXPECT_TRUE(Screen().pixels == main_screen) << "the main screen, byte for byte";
  EXPECT_FALSE(ScreenStrips.saved);
  // Capacity is checked instead of size, since a vector that was merely cleared has size 0 but
  // still holds its memory.
  for (const auto& block : ScreenStrips.blocks) EXPECT_EQ(block.capacity(), 0u) << "released";
}

TEST_F(ViewerTest, TheProbeAcceptsEachLoadersSizesAndSkipsTheLoadAddress) {
  // The three common answers: refused, data from the first byte, and data after a two-byte load
  // address. The last member is true only for the 17,474-byte FLI form, which carries a background
  // for each raster line.
  constexpr ViewerProbe Refused{};
  constexpr ViewerProbe AtZero{true, 0, false};
  constexpr ViewerProbe AtTwo{true, 2, false};
  // Sizes sit on both sides of each accepted length. Koala needs 8,000 + 1,000 + 1,000 + 1 =
  // 10,001 bytes, so at 10,002 skipping two would leave too few and reading starts at 0, while
  // 10,003 leaves exactly enough after the address. The first two bytes matter for FLI of 17,410
  // bytes, where only 00 3C in that order moves the start to 2.
  const struct Case {
    ViewerKind kind;
    size_t size;
    ViewerProbe expected;
    uint8_t first = 0, second = 0;
  } cases[] = {
      {ViewerKind::Koala, 0, Refused},
      {ViewerKind::Koala, 10000, Refused},
      {ViewerKind::Koala, 10001, AtZero},
      {ViewerKind::Koala, 10002, AtZero},
      {ViewerKind::Koala, 10003, AtTwo},
      {ViewerKind::Koala, 10004, Refused},
      {ViewerKind::Koala, 25000, Refused},
      {ViewerKind::Koala, 25001, Refused},
      {ViewerKind::ArtStudio, 0, Refused},
      {ViewerKind::ArtStudio, 10015, Refused},
      {ViewerKind::ArtStudio, 10016, AtZero},
      {ViewerKind::ArtStudio, 10017, Refused},
      {ViewerKind::ArtStudio, 10018, AtTwo},
      {ViewerKind::ArtStudio, 10019, Refused},
      {ViewerKind::ArtStudio, 30000, Refused},
      {ViewerKind::Fli, 0, Refused},
      {ViewerKind::Fli, 17400, Refused},
      {ViewerKind::Fli, 17401, AtZero},
      {ViewerKind::Fli, 17406, AtZero},
      {ViewerKind::Fli, 17407, AtZero},
      {ViewerKind::Fli, 17408, AtZero},
      {ViewerKind::Fli, 17409, AtTwo},
      {ViewerKind::Fli, 17410, AtZero},
      {ViewerKind::Fli, 17410, AtTwo, 0x00, 0x3C},
      {ViewerKind::Fli, 17410, AtZero, 0x3C, 0x00},
      {ViewerKind::Fli, 17411, Refused},
      {ViewerKind::Fli, 17473, Refused},
      {ViewerKind::Fli, 17474, {true, 2, true}},
      {ViewerKind::Fli, 17475, Refused},
      {ViewerKind::Fli, 25001, Refused},
      {ViewerKind::Hires, 0, Refused},
      {ViewerKind::Hires, 7999, Refused},
      {ViewerKind::Hires, 8000, AtZero},
      {ViewerKind::Hires, 8001, Refused},
      {ViewerKind::Hires, 8002, AtTwo},
      {ViewerKind::Hires, 8003, Refused},
      {ViewerKind::Hires, 25001, Refused},
  };
  for (const auto& c : cases) {
    Bytes head(c.size, 0);
    // The guard keeps the empty case from writing outside the vector.
    if (c.size >= 2) head[0] = c.first, head[1] = c.second;
    const ViewerProbe probe = ProbeViewerFile(c.kind, head);
    EXPECT_EQ(probe, c.expected) << "kind " << int(c.kind) << ", " << c.size << " bytes, "
                                 << int{c.first} << " " << int{c.second};
  }
  // Through a file: the probe reads no more than 25,000 bytes, so a larger
  // file of any loader is refused, the picture of its first bytes or not.
  Bytes large = KoalaFile(RandomMulticolour(1), true);
  // The first 10,003 bytes stay a good Koala file and zeros follow, so only the total size can be
  // the reason for the refusal.
  large.resize(25001);
  ASSERT_TRUE(Show(ShowKoalaFile, "LARGE.KOA", large).ok());
  EXPECT_TRUE(ShowsRefusal());
}

TEST_F(ViewerTest, KoalaFilesShowWhatTheMachineShowsWithOrWithoutALoadAddress) {
  for (const uint32_t seed : {1u, 2u}) {
    const Multicolour picture = RandomMulticolour(seed);
    const Frame expected = DecodeMulticolour(picture);
    Bytes padded = KoalaFile(picture, false);
    // One extra byte gives 10,002; it must be ignored and not turn the first two bytes into a load
    // address.
    padded.push_back(0xEE);
    const struct {
      const char* what;
      Bytes file;
    } forms[] = {{"10,001 bytes", KoalaFile(picture, false)},
                 {"10,002 bytes, last ignored", padded},
                 {"10,003 bytes with a load address", KoalaFile(picture, true)}};
    for (const auto& form : forms) {
      SCOPED_TRACE(form.what);
      // All three forms show the same picture, so without this reset a form that loaded nothing
      // could pass on the data of the form before it.
      ResetViewerBuffers();
      ASSERT_TRUE(Show(ShowKoalaFile, "PIC.KOA", form.file).ok());
      EXPECT_TRUE(SameFrame(ViewerFrame(), expected));
    }
  }
}

TEST_F(ViewerTest, ArtStudioTakesItsBackgroundFromTheByteAfterTheBorder) {
  Multicolour picture = RandomMulticolour(3);
  picture.background = 6;
  for (const bool load_address : {false, true}) {
    SCOPED_TRACE(load_address ? "10,018 bytes" : "10,016 bytes");
    // Border light red, background blue: code 0 shows blue.
    ASSERT_TRUE(Show(ShowArtStudioFile, "PIC.PIC", ArtStudioFile(picture, 10, load_address)).ok());
    EXPECT_TRUE(SameFrame(ViewerFrame(), DecodeMulticolour(picture)));
  }
  // The border and the other 14 bytes change nothing.
  ASSERT_TRUE(Show(ShowArtStudioFile, "PIC.PIC", ArtStudioFile(picture, 3, false, 0xAA)).ok());
  EXPECT_TRUE(SameFrame(ViewerFrame(), DecodeMulticolour(picture)));

  // A plain picture of code 0 everywhere: all blue, nothing of the border.
  Multicolour empty;
  empty.background = 6;
  // With border 2 and background 6, reading the wrong one of the two neighbouring bytes would give
  // a frame of 2 instead of 6.
  ASSERT_TRUE(Show(ShowArtStudioFile, "EMPTY.PIC", ArtStudioFile(empty, 2, false)).ok());
  EXPECT_TRUE(SameFrame(ViewerFrame(), Frame(64000, 6)));
}

TEST_F(ViewerTest, ABackgroundByteWithHighBitsShowsItsLowFourBits) {
  Multicolour picture;  // all code 0
  // 0xF6 & 15 = 6. Plotted unmasked it would be stored as 246, since PlotViewerPixel keeps large
  // numbers as they are.
  picture.background = 0xF6;
  ASSERT_TRUE(Show(ShowKoalaFile, "HIGH.KOA", KoalaFile(picture, false)).ok());
  EXPECT_TRUE(SameFrame(ViewerFrame(), Frame(64000, 6)));
  Fli fli;
  // The same rule for FLI: 0x1D & 15 = 13.
  fli.background = 0x1D;
  ASSERT_TRUE(Show(ShowFliFile, "HIGH.FLI", FliFile(fli, false)).ok());
  EXPECT_TRUE(SameFrame(ViewerFrame(), Frame(64000, 13)));
}

TEST_F(ViewerTest, FliFilesShowEachPixelRowWithItsOwnScreenBlock) {
  const Fli picture = RandomFli(4);
  const Frame expected = DecodeFli(picture);
  Bytes with_zero_address = FliFile(picture, true);
  // 17,409 bytes with the address plus one is 17,410, the size at which the probe has to look at
  // the first two bytes to decide.
  with_zero_address.push_back(0);  // 17,410 bytes that start 00 3C
  Bytes longer = FliFile(picture, false);
  longer.push_back(0x77);  // 17,408 bytes: the last one ignored
  const struct {
    const char* what;
    Bytes file;
  } forms[] = {{"17,407 bytes", FliFile(picture, false)},
               {"17,408 bytes", longer},
               {"17,409 bytes with a load address", FliFile(picture, true)},
               {"17,410 bytes starting 00 3C", with_zero_address}};
  for (const auto& form : forms) {
    SCOPED_TRACE(form.what);
    ASSERT_TRUE(Show(ShowFliFile, "PIC.FLI", form.file).ok());
    EXPECT_TRUE(SameFrame(ViewerFrame(), expected));
  }

  // 17,410 bytes without that start are read from their first byte, as the
  // layout stands.
  Bytes plain = FliFile(picture, false);
  // 17,407 + 3 = 17,410 bytes again, this time without a load address.
  plain.insert(plain.end(), {0x12, 0x34, 0x56});
  // A fixed first byte rules out a random picture that happens to start 00 3C. The layout begins
  // with the colour bytes, so the expected picture gets the same change in colour[0].
  plain[0] = 0x3C;
  Fli as_read = picture;
  as_read.colour[0] = 0x3C;
  ASSERT_TRUE(Show(ShowFliFile, "PLAIN.FLI", plain).ok());
  EXPECT_TRUE(SameFrame(ViewerFrame(), DecodeFli(as_read)));

  // Cell 0 with screen blocks all different and bitmap codes 1 and 2 side by
  // side: each of its pixel rows shows its own pair of colours.
  Fli rows;
  for (int r = 0; r < 8; ++r) {
    // The high four bits colour code 1 and the low four code 2. Row 0 gets 0x18, colours 1 and 8;
    // row 7 gets 0x8F, colours 8 and 15.
    rows.screens[static_cast<size_t>(r)][0] = static_cast<uint8_t>((r + 1) << 4 | (r + 8));
    // The codes are 1, 1, 2, 2, each two pixels wide, so pixels 0 to 3 take the high colour and 4
    // to 7 the low one. That is why x = 0 and x = 4 are sampled below.
    rows.bitmap[static_cast<size_t>(r)] = 0b01011010;
  }
  ASSERT_TRUE(Show(ShowFliFile, "ROWS.FLI", FliFile(rows, false)).ok());
  for (int r = 0; r < 8; ++r) {
    EXPECT_EQ(GetPixel(0, r), r + 1) << "row " << r;
    EXPECT_EQ(GetPixel(4, r), r + 8) << "row " << r;
  }
}

TEST_F(ViewerTest, FliPicturesWithABackgroundPerRasterLineShowEachLinesOwn) {
  Fli picture = RandomFli(5);
  std::mt19937 random(6);
  picture.line_backgrounds = RandomBytes(random, 200);  // high bits too
  ASSERT_TRUE(Show(ShowFliFile, "LINES.FLI", FliRasterFile(picture)).ok());
  EXPECT_TRUE(SameFrame(ViewerFrame(), DecodeFli(picture)));
  // A picture of code 0 everywhere shows the line colours as stripes.
  Fli stripes;
  for (int y = 0; y < 200; ++y) stripes.line_backgrounds.push_back(static_cast<uint8_t>(y % 16));
  ASSERT_TRUE(Show(ShowFliFile, "STRIPES.FLI", FliRasterFile(stripes)).ok());
  for (int y = 0; y < 200; ++y) EXPECT_EQ(GetPixel(200, y), y % 16) << "line " << y;
}

TEST_F(ViewerTest, AnFliFileWithoutItsBackgroundByteShowsBlackThereNotAnEarlierPicture) {
  Fli earlier;
  earlier.background = 7;
  ASSERT_TRUE(Show(ShowFliFile, "YELLOW.FLI", FliFile(earlier, false)).ok());
  // Confirms that 7 really was the last background in use; otherwise the checks below could not
  // reveal a leftover.
  ASSERT_EQ(GetPixel(0, 0), 7);
  const Fli picture = RandomFli(7);
  Fli as_read = picture;
  as_read.background = 0;
  // The background is the last of the 17,407 bytes, at index 17,406, so all these lengths end
  // before it. Black is expected for code 0 while the rest of the picture stays whole.
  for (size_t size = 17401; size <= 17406; ++size) {
    Bytes file = FliFile(picture, false);
    file.resize(size);
    ASSERT_TRUE(Show(ShowFliFile, "SHORT.FLI", file).ok());
    EXPECT_TRUE(SameFrame(ViewerFrame(), DecodeFli(as_read))) << size << " bytes";
  }
}

TEST_F(ViewerTest, HiresShowsWhiteForOneBitsAndBlackForZeroBits) {
  const struct {
    const char* what;
    uint8_t fill;
    uint8_t colour;
  } plain[] = {{"all 255", 255, 1}, {"all 0", 0, 0}};
  for (const auto& p : plain) {
    // One bit for each pixel: 320 * 200 / 8 = 8,000 bytes fill the frame exactly.
    ASSERT_TRUE(Show(ShowHiresFile, "PLAIN.HIR", Bytes(8000, p.fill)).ok());
    EXPECT_TRUE(SameFrame(ViewerFrame(), Frame(64000, p.colour))) << p.what;
  }
  std::mt19937 random(8);
  const Bytes bitmap = RandomBytes(random, 8000);
  for (const bool load_address : {false, true}) {
    ASSERT_TRUE(Show(ShowHiresFile, "PIC.HBM", HiresFile(bitmap, load_address)).ok());
    EXPECT_TRUE(SameFrame(ViewerFrame(), DecodeHires(bitmap))) << load_address;
  }
}

TEST_F(ViewerTest, TheCurrentConversionShowsItsScratchFilesWithTheConversionsBackground) {
  const Multicolour picture = RandomMulticolour(9);
  WriteFile(ScratchPath(scratch::MulticolourBitmap), picture.bitmap);
  WriteFile(ScratchPath(scratch::MulticolourScreen), picture.screen);
  WriteFile(ScratchPath(scratch::MulticolourColour), picture.colour);
  // The scratch files carry no background, so it comes from App; the decoder is given the same 6
  // in place of the picture's own.
  App.BackgroundColour = 6;
  ASSERT_TRUE(ShowCurrentMulticolour().ok());
  EXPECT_TRUE(SameFrame(ViewerFrame(), DecodeMulticolour(picture, 6)));
  // Code 0 everywhere: blue.
  WriteFile(ScratchPath(scratch::MulticolourBitmap), Bytes(8000, 0));
  ASSERT_TRUE(ShowCurrentMulticolour().ok());
  EXPECT_TRUE(SameFrame(ViewerFrame(), Frame(64000, 6)));
}

TEST_F(ViewerTest, RefusedSizesShowTheRefusalOnBlack) {
  const struct {
    const char* what;
    ViewerOutcome (*loader)(std::string_view);
    size_t size;
  } cases[] = {{"empty Koala", ShowKoalaFile, 0},
               {"Art Studio of 10,017", ShowArtStudioFile, 10017},
               {"FLI of 17,400", ShowFliFile, 17400},
               {"hires of 8,001", ShowHiresFile, 8001}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Filled with ones so that data drawn before a refusal would stand out from the black the
    // check expects.
    ASSERT_TRUE(Show(c.loader, "REFUSED", Bytes(c.size, 0xFF)).ok());
    EXPECT_EQ(CurrentMode(), DisplayMode::Colour256);
    EXPECT_TRUE(ShowsRefusal());
  }
}

TEST_F(ViewerTest, EveryPrefixOfAGoodFileIsShownOrRefusedAndNothingElse) {
  const Bytes files[] = {KoalaFile(RandomMulticolour(10), true),
                         ArtStudioFile(RandomMulticolour(11), 1, true),
                         FliRasterFile(RandomFli(12)), HiresFile(Bytes(8000, 0x81), true)};
  auto fli = std::make_unique<FliPicture>();
  auto hires = std::make_unique<HiresPicture>();
  EnterViewer();
  size_t shown[4] = {};
  // The raster FLI file is the longest of the four, so its length bounds the loop for all of them.
  for (size_t length = 0; length <= files[2].size(); ++length) {
    for (size_t k = 0; k < 4; ++k) {
      const auto bytes = std::span(files[k]).first(std::min(length, files[k].size()));
      // A shorter file is skipped once the length passes its end; otherwise the whole file would
      // be offered again at each further length and its count would be far too high.
      if (bytes.size() != length) continue;
      bool accepted = false;
      switch (k) {
        case 0:
          accepted = LoadKoalaBytes(bytes);
          break;
        case 1:
          accepted = LoadArtStudioBytes(bytes);
          break;
        case 2:
          accepted = LoadFliBytes(bytes, *fli);
          break;
        default:
          accepted = LoadHiresBytes(bytes, *hires);
          break;
      }
      // An accepted prefix adds 1 and a refused one 0, so the totals catch a size wrongly let in
      // as well as one wrongly turned away.
      shown[k] += accepted;
    }
  }
  // 10,001 to 10,003; 10,016 and 10,018; 17,401 to 17,410 and 17,474; 8,000
  // and 8,002.
  EXPECT_EQ(shown[0], 3u);
  EXPECT_EQ(shown[1], 2u);
  // 17,401 to 17,410 make ten lengths, and 17,474 is the eleventh.
  EXPECT_EQ(shown[2], 11u);
  EXPECT_EQ(shown[3], 2u);
}

TEST_F(ViewerTest, AFileThatCannotBeReadIsNamedWithTheSystemsMessageAndNoViewerIsEntered) {
  // A folder can be opened for reading on Linux and fails only when read, so this covers an error
  // that arises after a successful open.
  fs::create_directory(folder_ / "FOLDER.KOA");
  const struct {
    const char* what;
    std::string name;
    int error;
  } cases[] = {{"vanished", "GONE.KOA", ENOENT}, {"a folder", "FOLDER.KOA", EISDIR}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> main_screen = Screen().pixels;
    const ViewerOutcome outcome = ShowKoalaFile(c.name);
    EXPECT_EQ(outcome.heading, "Cannot show " + c.name);
    EXPECT_EQ(outcome.error, std::strerror(c.error));
    // The file has to be read before the viewer is entered: on failure the mode, the pixels and
    // the strips are all as they were.
    EXPECT_EQ(CurrentMode(), DisplayMode::Colour16);
    EXPECT_TRUE(Screen().pixels == main_screen);
    EXPECT_FALSE(ScreenStrips.saved);
  }
  // A scratch file that is not there is named the same way.
  const ViewerOutcome outcome = ShowCurrentMulticolour();
  EXPECT_EQ(outcome.heading, "Cannot show FBits.tmp");
  EXPECT_EQ(outcome.error, std::strerror(ENOENT));
}

TEST_F(ViewerTest, NoLoaderLeavesAFileOpen) {
  const Multicolour picture = RandomMulticolour(13);
  WriteFile(ScratchPath(scratch::MulticolourBitmap), picture.bitmap);
  WriteFile(ScratchPath(scratch::MulticolourScreen), picture.screen);
  WriteFile(ScratchPath(scratch::MulticolourColour), picture.colour);
  fs::create_directory(folder_ / "FOLDER.FLI");
  WriteFile(folder_ / "K.KOA", KoalaFile(picture, false));
  WriteFile(folder_ / "BAD.PIC", Bytes(10017));
  WriteFile(folder_ / "F.FLI", FliFile(RandomFli(14), true));
  WriteFile(folder_ / "H.HIR", Bytes(8000, 1));
  // Covers the ways out of a loader: shown, refused by size, failed at open and failed at read.
  // The folder case matters most, as its descriptor is already open when the error comes.
  const struct {
    const char* what;
    std::function<ViewerOutcome()> run;
  } cases[] = {
      {"current", [] { return ShowCurrentMulticolour(); }},
      {"Koala", [] { return ShowKoalaFile("K.KOA"); }},
      {"refused Art Studio", [] { return ShowArtStudioFile("BAD.PIC"); }},
      {"FLI", [] { return ShowFliFile("F.FLI"); }},
      {"FLI that is a folder", [] { return ShowFliFile("FOLDER.FLI"); }},
      {"missing hires", [] { return ShowHiresFile("NONE.HIR"); }},
      {"hires", [] { return ShowHiresFile("H.HIR"); }},
  };
  for (const auto& c : cases) {
    // Counted anew for each case, so a descriptor left open by one loader is not blamed on the
    // next.
    const int before = OpenDescriptors();
    (void)c.run();
    EXPECT_EQ(OpenDescriptors(), before) << c.what;
  }
}

TEST_F(ViewerTest, EachLoaderWaitsForAKeyUnlessConvToPcIsYes) {
  WriteFile(folder_ / "K.KOA", KoalaFile(RandomMulticolour(15), false));
  // Five bytes are refused, which shows that the refusal screen follows the same waiting rule as a
  // picture.
  WriteFile(folder_ / "BAD.KOA", Bytes(5));
  for (const char* name : {"K.KOA", "BAD.KOA"}) {
    SCOPED_TRACE(name);
    // With "Conv. to PC" Yes and no input to come, a wait would end the run.
    App.ConvToPcFlag = 1;
    Restart({});
    EXPECT_NO_THROW(ShowKoalaFile(name));
    EXPECT_EQ(CurrentMode(), DisplayMode::Colour256);

    App.ConvToPcFlag = 0;
    // The call above left the 256-colour mode on. Going back to 16 colours makes the mode seen
    // inside the script proof that this call did the switching.
    InitGraph(DisplayMode::Colour16);
    bool drawn_before_the_key = false;
    // The script's first step runs while the loader waits and notes the mode; only then is the key
    // delivered, so drawing has to come before the wait.
    Restart({step::Call([&] { drawn_before_the_key = CurrentMode() == DisplayMode::Colour256; }),
             step::Key('x')});
    EXPECT_NO_THROW(ShowKoalaFile(name));
    EXPECT_TRUE(drawn_before_the_key);
    EXPECT_TRUE(backend_->ScriptDone()) << "the key was taken";
    EXPECT_EQ(Event.LastKey, 'x');
    // The script is used up by now, so the wait finds no input and ends in QuitRequested.
    EXPECT_THROW(ShowKoalaFile(name), QuitRequested) << "waits when no key comes";
  }
}

}  // namespace
}  // namespace mirvolt
