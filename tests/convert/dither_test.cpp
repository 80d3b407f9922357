// Dithering in the converters: ordered and error diffusion give legal
// pictures (each cell keeps the colours the plain conversion chose for it,
// only the codes change) that a decoder written here shows as the converted
// panel does; "none" writes the very files of a conversion without the
// option.
#include "convert/dither.h"

#include <gtest/gtest.h>

#include <string>

#include "../commodore/viewer_test_support.h"
#include "commodore/viewer_display.h"
#include "commodore/viewer_loaders.h"
#include "commodore/viewer_renderers.h"
#include "convert/fli.h"
#include "convert/hires.h"
#include "convert/multicolour.h"
#include "converter_test_support.h"
#include "picture/picture_file.h"

namespace mirvolt {
namespace {

using convert_test::ConvertedPair;
using convert_test::ReadScratch;

// Both paths lack the extension, because Show takes the picture's name and its whole file name
// separately.
const std::string Rose =
    std::string(MIRVOLT_SOURCE_DIR) + "/tests/fixtures/bmp/im3_rose_panel_8bit";
const std::string Photo = std::string(MIRVOLT_SOURCE_DIR) + "/tests/fixtures/pictures/rose_rgb8";

// The bytes of the scratch files, held in memory because the next conversion to the same target
// overwrites them on disk. A file that does not exist gives an empty vector, and the defaulted
// comparison covers all five.
struct Files {
  std::vector<uint8_t> bitmap, colour, screen, fli, hires;
  friend bool operator==(const Files&, const Files&) = default;
};

Files Scratch() {
  return {ReadScratch(scratch::MulticolourBitmap), ReadScratch(scratch::MulticolourColour),
          ReadScratch(scratch::MulticolourScreen), ReadScratch(scratch::Fli),
          ReadScratch(scratch::Hires)};
}

// Selects the converter in Convert, the renderer in ViewerShows and the decoding in the tests.
enum class Target { Multicolour, Fli, Hires };

class DitherTest : public convert_test::ConverterTest {
 protected:
  // The options and the picture's origin live outside the fixture object, so they are put back
  // here for the next test. The base version has to be called by hand, as it removes the scratch
  // folder.
  void TearDown() override {
    ResetConversionOptions();
    PictureOrigin = {};
    ConverterTest::TearDown();
  }
  // Loads `picture` (its path without the extension, `file` its whole
  // name) into the panel as the load sequence does, fitted when asked.
  static void Show(const std::string& picture, const std::string& file, uint8_t mode, bool fit) {
    App.ConversionMode = mode;
    App.FitPicture = fit ? 1 : 0;
    App.PictureName = picture;
    App.PictureFileName = file;
    // A fitted picture leaves columns uncovered, and without this the previous case's picture
    // would remain in them.
    SetFillStyle(SolidFill, convert_test::Cleared);
    Bar(16, 43, 338, 243);
    // The order matters: the colour map is built from the opened picture's palette and the mode
    // set above, and has to be ready before the panel is drawn.
    ASSERT_TRUE(OpenBmpPicture().ok());
    BuildColourMap();
    ASSERT_TRUE(DrawOriginalPanel().ok());
  }
  // Converts whatever the original panel shows. The dither method is no argument: callers set
  // ConversionSettings.dither beforehand. The offset matters to FLI only.
  static void Convert(Target target, int offset = 0) {
    App.FliOffset = static_cast<uint8_t>(offset);
    const ConversionResult result = target == Target::Multicolour ? ConvertMulticolour()
                                    : target == Target::Fli       ? ConvertFli()
                                                                  : ConvertHires();
    ASSERT_TRUE(result.ok()) << result.error;
  }
};

// What the viewer shows for the scratch files, from its own loaders and
// renderers; the main screen comes back afterwards.
viewer_test::Frame ViewerShows(Target target, const Files& f) {
  // Failures in here use EXPECT, since ASSERT cannot return from a function that yields a value.
  EnterViewer();
  if (target == Target::Multicolour) {
    std::copy(f.bitmap.begin(), f.bitmap.end(), Viewer.ViewerBitmap.begin());
    std::copy(f.screen.begin(), f.screen.end(), Viewer.ViewerScreenMemory.begin());
    std::copy(f.colour.begin(), f.colour.end(), Viewer.ViewerColourMemory.begin());
    // The three multicolour files carry no background, so it comes from App as the conversion left
    // it; an FLI file holds its own.
    Viewer.ViewerBackground = App.BackgroundColour;
    RenderMulticolour();
  } else if (target == Target::Fli) {
    FliPicture picture;
    EXPECT_TRUE(LoadFliBytes(f.fli, picture));
    RenderFli(picture);
  } else {
    HiresPicture bitmap;
    EXPECT_TRUE(LoadHiresBytes(f.hires, bitmap));
    RenderHires(bitmap);
  }
  // Taken before InitGraph, which leaves the viewer's picture behind.
  viewer_test::Frame frame = viewer_test::ViewerFrame();
  InitGraph(DisplayMode::Colour16);
  SetCommodorePalette();
  RestoreScreenStrips();
  return frame;
}

// The colour of multicolour pixel m of row y as the files say: its code and
// the cell's bytes.
int KoalaColour(const Files& f, int m, int y) {
  // Cell and byte are looked up by screen pixel, and a multicolour pixel is two wide, hence 2 * m:
  // m = 5, y = 10 is screen pixel 10, in cell 41.
  const auto n = static_cast<size_t>(CellOf(2 * m, y));
  const uint8_t code = MulticolourCode(f.bitmap[BitmapOffset(2 * m, y)], m);
  return CodeColour(code, App.BackgroundColour, f.screen[n], f.colour[n]);
}
// Like KoalaColour, except that everything lies in one file and the screen byte depends on the row
// within the cell: row 13 reads block 13 % 8 = 5.
int FliColour(const Files& f, int m, int y) {
  const auto n = static_cast<size_t>(CellOf(2 * m, y));
  const uint8_t code = MulticolourCode(f.fli[fli::Bitmap + BitmapOffset(2 * m, y)], m);
  return CodeColour(code, f.fli[fli::Background],
                    f.fli[fli::Screens + FliBlockSize * static_cast<size_t>(y % 8) + n],
                    f.fli[fli::Colour + n]);
}

TEST_F(DitherTest, BothMethodsGiveLegalFilesThatADecoderShowsAsTheConvertedPanel) {
  // The fit flag also tells the test whether to expect an empty margin at the left.
  const struct {
    const char* what;
    Target target;
    uint8_t mode;
    int offset;
    std::string picture, file;
    bool fit;
  } cases[] = {
      {"multicolour", Target::Multicolour, ModeColour, 0, Rose, "", false},
      {"multicolour, fitted PNG", Target::Multicolour, ModeColour, 0, Photo, Photo + ".png", true},
      {"FLI", Target::Fli, ModeColour, 0, Rose, "", false},
      {"FLI at offset 5", Target::Fli, ModeGreyScale, 5, Rose, "", false},
      {"hires", Target::Hires, ModeBlackWhite, 0, Rose, "", false},
      {"hires, fitted PNG", Target::Hires, ModeBlackWhite, 0, Photo, Photo + ".png", true},
  };
  for (const auto& c : cases) {
    for (const DitherMethod method : {DitherMethod::Ordered, DitherMethod::Error}) {
      SCOPED_TRACE(std::string(c.what) +
                   (method == DitherMethod::Ordered ? ", ordered" : ", error"));
      Show(c.picture, c.file, c.mode, c.fit);
      // The first conversion runs without dithering and serves as the baseline. Its files have to
      // be read before the second conversion replaces them.
      ResetConversionOptions();
      Convert(c.target, c.offset);
      const Files plain = Scratch();
      ConversionSettings.dither = method;
      Convert(c.target, c.offset);
      const Files dithered = Scratch();
      int differing = 0, wrong = 0, margin_changed = 0;
      // Screen columns left of a fitted picture hold no picture and convert
      // as without dithering.
      const int margin = PictureOrigin.left - PanelLeft;
      // PictureOrigin is set by the drawing in Show. The margin counts screen pixels, so
      // multicolour positions are doubled before they are compared with it.
      ASSERT_EQ(margin > 0, c.fit);
      // The decoder here and the viewer's own decoding show the same frame.
      viewer_test::Frame decoded(PictureWidth * PictureHeight, 0);
      if (c.target == Target::Hires) {
        ASSERT_EQ(dithered.hires.size(), hires::Size);
        for (int y = 0; y < PictureHeight; ++y)
          for (int x = 0; x < PictureWidth; ++x) {
            const size_t at = BitmapOffset(x, y);
            const bool changed = HiresBit(dithered.hires[at], x) != HiresBit(plain.hires[at], x);
            differing += changed;
            margin_changed += changed && x < margin;
            const int shown = GetPixel(PanelLeft + x, PanelTop + ConvertedDrop + y);
            // A hires bit is also its colour number, 0 for black and 1 for white, so it can go
            // into the frame as it is.
            decoded[static_cast<size_t>(y * PictureWidth + x)] = HiresBit(dithered.hires[at], x);
            if (shown != (HiresBit(dithered.hires[at], x) ? 1 : 0) && ++wrong <= 3)
              ADD_FAILURE() << "(" << x << ", " << y << ") shows " << shown;
          }
      } else {
        const bool koala = c.target == Target::Multicolour;
        if (koala) {
          // The cells keep the colours the plain conversion chose.
          EXPECT_EQ(dithered.colour, plain.colour);
          EXPECT_EQ(dithered.screen, plain.screen);
        } else {
          ASSERT_EQ(dithered.fli.size(), fli::Size);
          // Colour memory and the eight screen blocks lie before the bitmap, so this range holds
          // all the cells' colours. The size check above keeps the comparison within the dithered
          // file.
          EXPECT_TRUE(
              std::equal(plain.fli.begin(), plain.fli.begin() + fli::Bitmap, dithered.fli.begin()));
          EXPECT_EQ(dithered.fli[fli::Background], 0);
        }
        for (int y = 0; y < PictureHeight; ++y)
          for (int m = 0; m < MulticolourWidth; ++m) {
            const int colour = koala ? KoalaColour(dithered, m, y) : FliColour(dithered, m, y);
            // Colours are compared, not codes: two codes of a cell can stand for the same colour,
            // and such a swap changes nothing on screen.
            const bool changed =
                colour != (koala ? KoalaColour(plain, m, y) : FliColour(plain, m, y));
            differing += changed;
            margin_changed += changed && 2 * m < margin;
            for (int k = 0; k < 2; ++k)
              decoded[static_cast<size_t>(y * PictureWidth + 2 * m + k)] =
                  static_cast<uint8_t>(colour);
            if (!koala && m < FliBlackPixels && colour != 0 && ++wrong <= 3)
              ADD_FAILURE() << "FLI's left columns stay black";
            // ConvertedPair gives -1 when the two halves of a pair differ, which no decoded colour
            // equals, so a split pair fails too.
            if (ConvertedPair(m, y) != colour && ++wrong <= 3)
              ADD_FAILURE() << "(" << m << ", " << y << ") shows " << ConvertedPair(m, y)
                            << ", the files give " << colour;
          }
      }
      // Dithering did dither: a good share of pixels took another colour.
      EXPECT_GT(differing, 500);
      EXPECT_EQ(margin_changed, 0);
      // Comes last because the viewer takes over the display, and the loops above still read the
      // converted panel from it.
      EXPECT_TRUE(viewer_test::SameFrame(ViewerShows(c.target, dithered), decoded));
    }
  }
}

TEST_F(DitherTest, NoneWritesTheFilesOfAConversionWithoutTheOption) {
  for (const Target target : {Target::Multicolour, Target::Fli, Target::Hires}) {
    Show(Rose, "", target == Target::Hires ? ModeBlackWhite : ModeColour, false);
    ResetConversionOptions();
    Convert(target, 3);
    const Files without = Scratch();
    // Besides showing that the option has an effect, this leaves different files on disk, so the
    // final comparison cannot pass on leftovers of the first conversion.
    ConversionSettings.dither = DitherMethod::Error;
    Convert(target, 3);
    EXPECT_NE(Scratch(), without) << "error diffusion changes the files";
    ConversionSettings.dither = DitherMethod::None;
    Convert(target, 3);
    EXPECT_EQ(Scratch(), without);
  }
}

// Runs without the fixture: DitherCodes gets its pixels as an argument, and only the display
// palette has to be set.
TEST(DitherCodes, BothMethodsMixTwoColoursInTheShareOfAColourBetweenThem) {
  App.DisplayPalette = CommodorePalette;
  for (const uint8_t grey : std::initializer_list<uint8_t>{8, 16, 32, 48}) {
    const std::vector<PaletteEntry> source(PictureWidth * PictureHeight,
                                           PaletteEntry{grey, grey, grey});
    // Every pixel may be code 0, colour 0 (black), or code 1, colour 1 (white); the 2 says how
    // many entries count.
    auto black_white = [](int, int) { return CodeChoice{{0, 1, 0, 0}, 2}; };
    for (const DitherMethod method : {DitherMethod::Error, DitherMethod::Ordered}) {
      const std::vector<uint8_t> codes = DitherCodes(method, PictureWidth, source, black_white);
      // The result holds codes, not colours, but here code 1 is white. Grey 16 should give about
      // 16 / 63 = 0.25 of them.
      const auto white = std::count(codes.begin(), codes.end(), 1);
      // White is 63: a grey of g in 64 is about g / 63 white.
      const double share = static_cast<double>(white) / static_cast<double>(codes.size());
      // Error diffusion passes each remainder on to neighbouring pixels and so keeps close to the
      // mean. Ordered dithering compares with a fixed pattern, which allows shares only in steps,
      // hence the wider tolerance.
      EXPECT_NEAR(share, grey / 63.0, method == DitherMethod::Error ? 0.02 : 0.07)
          << int{grey} << (method == DitherMethod::Error ? " error" : " ordered");
    }
  }
}

TEST(DitherCodes, OnlyTheCodesACellOffersAreChosen) {
  App.DisplayPalette = CommodorePalette;
  std::vector<PaletteEntry> source(MulticolourWidth * PictureHeight);
  // The factors 7 and 13 are odd, so each channel runs through all 64 values in every 64 pixels,
  // in a different order. Pixel 10 is {10, 6, 2}.
  for (size_t i = 0; i < source.size(); ++i)
    source[i] = PaletteEntry{static_cast<uint8_t>(i % 64), static_cast<uint8_t>(i * 7 % 64),
                             static_cast<uint8_t>(i * 13 % 64)};
  // Three codes in even cells, one in odd ones.
  auto choice = [](int m, int) {
    // Entries beyond the count are filler. In an odd cell only code 0 is legal, however far colour
    // 7 is from the source pixel.
    return (m / 4) % 2 == 0 ? CodeChoice{{0, 2, 5, 0}, 3} : CodeChoice{{7, 0, 0, 0}, 1};
  };
  for (const DitherMethod method : {DitherMethod::Error, DitherMethod::Ordered}) {
    const std::vector<uint8_t> codes = DitherCodes(method, MulticolourWidth, source, choice);
    for (int y = 0; y < PictureHeight; ++y)
      for (int m = 0; m < MulticolourWidth; ++m)
        ASSERT_LT(codes[static_cast<size_t>(y * MulticolourWidth + m)], choice(m, y).count)
            << m << " " << y;
  }
  // An unknown name gives no value rather than None, so a caller can tell a misspelling from a
  // wish for no dithering.
  EXPECT_EQ(DitherByName("ordered"), DitherMethod::Ordered);
  EXPECT_EQ(DitherByName("error"), DitherMethod::Error);
  EXPECT_EQ(DitherByName("none"), DitherMethod::None);
  EXPECT_EQ(DitherByName("Floyd"), std::nullopt);
}

}  // namespace
}  // namespace mirvolt
