// The best conversion through the converters as the program runs them: its
// files are legal and decode, by a decoder written here, to exactly the
// converted panel; a flat picture of a palette colour stays that colour in
// either quality; its pictures lie nearer their originals than the classic
// ones, by CIEDE2000 measured here, and error dithering brings them nearer
// still as seen from a little way off; and the viewer and Conv. to PC show
// Commodore colours in the palette chosen.
#include "convert/best.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../picture/bmp_test_support.h"
#include "commodore/bmp_writer.h"
#include "commodore/viewer_display.h"
#include "convert/fli.h"
#include "convert/hires.h"
#include "convert/multicolour.h"
#include "convert/perceptual.h"
#include "converter_test_support.h"
#include "picture/picture_file.h"

namespace mirvolt {
namespace {

using convert_test::ReadScratch;

const std::string Fixtures = std::string(MIRVOLT_SOURCE_DIR) + "/tests/fixtures";
const std::string Rose = Fixtures + "/bmp/im3_rose_panel_8bit";
const std::string Photo = Fixtures + "/pictures/rose_rgb8";

enum class Target { Multicolour, Fli, Hires };

class BestTest : public convert_test::ConverterTest {
 protected:
  void TearDown() override {
    PictureOrigin = {};
    ConverterTest::TearDown();
  }
  // Shows the Commodore colours in `palette` and loads `picture` (its path
  // without the extension, `file` its whole name) into the panel as the
  // load sequence does.
  static void Show(const std::string& picture, const std::string& file, uint8_t mode,
                   PaletteName palette, bool fit) {
    App.Palette = palette;
    SetCommodorePalette();
    ReadDisplayPalette();
    App.ConversionMode = mode;
    App.FitPicture = fit ? 1 : 0;
    App.PictureName = picture;
    App.PictureFileName = file;
    SetFillStyle(SolidFill, convert_test::Cleared);
    Bar(16, 43, 338, 243);
    ASSERT_TRUE(OpenBmpPicture().ok()) << picture;
    BuildColourMap();
    ASSERT_TRUE(DrawOriginalPanel().ok());
  }
  static void Convert(Target target, int offset = 0) {
    App.FliOffset = static_cast<uint8_t>(offset);
    const ConversionResult result = target == Target::Multicolour ? ConvertMulticolour()
                                    : target == Target::Fli       ? ConvertFli()
                                                                  : ConvertHires();
    ASSERT_TRUE(result.ok()) << result.error;
  }
};

// The 320 x 200 colour numbers the scratch files of `target` stand for,
// read by the layouts as the machine reads them; -1 for a file of the wrong
// size.
std::vector<int> DecodeScratch(Target target) {
  std::vector<int> pixels(static_cast<size_t>(PictureWidth * PictureHeight), -1);
  const std::vector<uint8_t> bitmap = ReadScratch(scratch::MulticolourBitmap);
  const std::vector<uint8_t> screen = ReadScratch(scratch::MulticolourScreen);
  const std::vector<uint8_t> colour = ReadScratch(scratch::MulticolourColour);
  const std::vector<uint8_t> fli_file = ReadScratch(scratch::Fli);
  const std::vector<uint8_t> hires = ReadScratch(scratch::Hires);
  if (target == Target::Multicolour &&
      (bitmap.size() != 8000 || screen.size() != 1000 || colour.size() != 1000))
    return pixels;
  if (target == Target::Fli && fli_file.size() != 17407) return pixels;
  if (target == Target::Hires && hires.size() != 8000) return pixels;
  for (int y = 0; y < PictureHeight; ++y)
    for (int x = 0; x < PictureWidth; ++x) {
      const size_t cell = static_cast<size_t>((y / 8) * 40 + x / 8);
      const size_t byte = 8 * cell + static_cast<size_t>(y % 8);
      int shown = 0;
      if (target == Target::Hires) {
        shown = hires[byte] >> (7 - x % 8) & 1;
      } else {
        const int code = (target == Target::Fli ? fli_file[9216 + byte] : bitmap[byte]) >>
                             (6 - 2 * (x / 2 % 4)) &
                         3;
        const uint8_t screen_byte =
            target == Target::Fli ? fli_file[1024 + 1024 * static_cast<size_t>(y % 8) + cell]
                                  : screen[cell];
        const uint8_t colour_byte = target == Target::Fli ? fli_file[cell] : colour[cell];
        const int background = target == Target::Fli ? fli_file[17406] : App.BackgroundColour;
        shown = code == 0   ? background
                : code == 1 ? screen_byte >> 4
                : code == 2 ? screen_byte & 15
                            : colour_byte & 15;
      }
      pixels[static_cast<size_t>(y * PictureWidth + x)] = shown;
    }
  return pixels;
}

int ConvertedPixel(int x, int y) {
  return GetPixel(PanelLeft + x, PanelTop + ConvertedDrop + y);
}

TEST_F(BestTest, ItsFilesAreLegalAndDecodeToExactlyTheConvertedPanel) {
  const struct {
    const char* what;
    Target target;
    uint8_t mode;
    PaletteName palette;
    DitherMethod dither;
    int offset;
    std::string picture, file;
    bool fit;
  } cases[] = {
      {"Koala, Pepto, error", Target::Multicolour, ModeColour, PaletteName::Pepto,
       DitherMethod::Error, 0, Photo, Photo + ".png", true},
      {"Koala, Colodore, ordered", Target::Multicolour, ModeColour, PaletteName::Colodore,
       DitherMethod::Ordered, 0, Rose, "", false},
      {"Koala, classic palette, grey, none", Target::Multicolour, ModeGreyScale,
       PaletteName::Classic, DitherMethod::None, 0, Rose, "", false},
      {"FLI at offset 7, Pepto, error", Target::Fli, ModeColour, PaletteName::Pepto,
       DitherMethod::Error, 7, Photo, Photo + ".png", true},
      {"FLI, grey, Colodore, none", Target::Fli, ModeGreyScale, PaletteName::Colodore,
       DitherMethod::None, 0, Rose, "", false},
      {"hires, Pepto, error", Target::Hires, ModeBlackWhite, PaletteName::Pepto,
       DitherMethod::Error, 0, Photo, Photo + ".png", true},
      {"hires, ordered", Target::Hires, ModeBlackWhite, PaletteName::Classic,
       DitherMethod::Ordered, 0, Rose, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Show(c.picture, c.file, c.mode, c.palette, c.fit);
    App.Quality = ConversionQuality::Best;
    App.Dither = c.dither;
    Convert(c.target, c.offset);
    const std::vector<int> decoded = DecodeScratch(c.target);
    // FLI's background is the file's last byte, and the program's.
    const std::vector<uint8_t> fli_file = ReadScratch(scratch::Fli);
    const int decoded_background = fli_file.size() == 17407 ? fli_file.back() : -1;
    if (c.target == Target::Fli) {
      EXPECT_EQ(App.BackgroundColour, decoded_background);
    }
    int wrong = 0;
    for (int y = 0; y < PictureHeight; ++y)
      for (int x = 0; x < PictureWidth; ++x) {
        const int shown = ConvertedPixel(x, y);
        const int want = decoded[static_cast<size_t>(y * PictureWidth + x)];
        if (shown != want && ++wrong <= 3)
          ADD_FAILURE() << "(" << x << ", " << y << ") shows " << shown << ", the files give "
                        << want;
        // FLI's three leftmost cell columns stay in the background.
        if (c.target == Target::Fli && x < 24 && want != decoded_background && ++wrong <= 3)
          ADD_FAILURE() << "FLI column " << x << " shows " << want;
        if (c.mode == ModeGreyScale && want >= 0 &&
            !(want == 0 || want == 1 || want == 11 || want == 12 || want == 15) && ++wrong <= 3)
          ADD_FAILURE() << "grey scale shows colour " << want;
      }
    EXPECT_TRUE(App.ConversionFilesWhole);
  }
}

// A true-colour BMP of one colour that covers all 320 x 200 pixels of the
// panel: 160 pixels wide, or 320 in "Black & White", whose pixels are not
// doubled.
void WriteFlat(const std::string& path, const std::array<uint8_t, 3>& rgb, int width) {
  testing_bmp::TestBmp bmp;
  bmp.width = width;
  bmp.height = 200;
  bmp.bits = 24;
  const uint32_t value = static_cast<uint32_t>(rgb[0]) << 16 | rgb[1] << 8 | rgb[2];
  bmp.pixel_data = testing_bmp::StoreRows(width, 200, 24, [&](int, int) { return value; });
  const std::vector<uint8_t> bytes = testing_bmp::BuildBmp(bmp);
  std::ofstream(path + ".BMP", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST_F(BestTest, AFlatPictureOfAPaletteColourBecomesThatColourEverywhereInEitherQuality) {
  const std::string folder = ::testing::TempDir() + "mirvolt-flat-" + std::to_string(::getpid());
  std::filesystem::create_directories(folder);
  for (const PaletteName palette : {PaletteName::Classic, PaletteName::Pepto, PaletteName::Colodore})
    for (const ConversionQuality quality : {ConversionQuality::Classic, ConversionQuality::Best})
      for (int colour = 0; colour < 16; ++colour) {
        const std::string picture = folder + "/flat" + std::to_string(colour);
        const std::string wide = picture + "-wide";
        WriteFlat(picture, CommodoreColours(palette)[static_cast<size_t>(colour)], 160);
        WriteFlat(wide, CommodoreColours(palette)[static_cast<size_t>(colour)], 320);
        for (const Target target : {Target::Multicolour, Target::Fli, Target::Hires}) {
          // Black & White has black and white only.
          if (target == Target::Hires && colour > 1) continue;
          SCOPED_TRACE(::testing::Message()
                       << "palette " << static_cast<int>(palette) << ", quality "
                       << static_cast<int>(quality) << ", colour " << colour << ", target "
                       << static_cast<int>(target));
          Show(target == Target::Hires ? wide : picture, "",
               target == Target::Hires ? ModeBlackWhite : ModeColour, palette, false);
          // Everywhere the picture drew: the panel clips the last column
          // of a 320-pixel picture.
          PanelPicture drawn;
          ASSERT_TRUE(ReadPanelPicture(true, drawn).ok());
          App.Quality = quality;
          App.Dither = DitherMethod::Error;
          Convert(target);
          const std::vector<int> decoded = DecodeScratch(target);
          int wrong = 0;
          for (int y = 0; y < PictureHeight; ++y)
            for (int x = target == Target::Fli ? 24 : 0; x < PictureWidth; ++x) {
              if (!drawn.covered[static_cast<size_t>(y * PictureWidth + x)]) continue;
              const int got = decoded[static_cast<size_t>(y * PictureWidth + x)];
              if (got != colour && ++wrong <= 2)
                ADD_FAILURE() << "(" << x << ", " << y << ") is " << got;
            }
        }
      }
  std::filesystem::remove_all(folder);
}

// The mean CIEDE2000 difference between the picture's own colours under
// the panel and the colours the files show in `palette`.
double MeanDifference(const PanelPicture& source, const std::vector<int>& decoded,
                      PaletteName palette, int first_column) {
  double sum = 0;
  int count = 0;
  for (int y = 0; y < PictureHeight; ++y)
    for (int x = first_column; x < PictureWidth; ++x) {
      const auto at = static_cast<size_t>(y * PictureWidth + x);
      const Rgb8& own = source.colours[at];
      const auto& shown = CommodoreColours(palette)[static_cast<size_t>(decoded[at] & 15)];
      sum += Ciede2000(CieLabFromLinear(LinearFromRgb(own.red, own.green, own.blue)),
                       CieLabFromLinear(LinearFromRgb(shown[0], shown[1], shown[2])));
      ++count;
    }
  return sum / count;
}

TEST_F(BestTest, ItsPicturesLieNearerTheirOriginalsThanTheClassicOnes) {
  const struct {
    const char* what;
    Target target;
    uint8_t mode;
    PaletteName palette;
    DitherMethod dither;
  } cases[] = {
      {"Koala, Pepto", Target::Multicolour, ModeColour, PaletteName::Pepto, DitherMethod::None},
      {"Koala, classic palette, error", Target::Multicolour, ModeColour, PaletteName::Classic,
       DitherMethod::Error},
      {"Koala, grey", Target::Multicolour, ModeGreyScale, PaletteName::Pepto, DitherMethod::None},
      {"FLI, Colodore", Target::Fli, ModeColour, PaletteName::Colodore, DitherMethod::None},
      {"FLI, Pepto, error", Target::Fli, ModeColour, PaletteName::Pepto, DitherMethod::Error},
      {"hires", Target::Hires, ModeBlackWhite, PaletteName::Pepto, DitherMethod::None},
  };
  for (const std::string& picture : {Rose, Photo}) {
    const std::string file = picture == Photo ? Photo + ".png" : "";
    for (const auto& c : cases) {
      SCOPED_TRACE(::testing::Message() << c.what << ", " << picture);
      std::array<double, 2> differences{};
      for (const ConversionQuality quality :
           {ConversionQuality::Classic, ConversionQuality::Best}) {
        Show(picture, file, c.mode, c.palette, true);
        PanelPicture source;
        ASSERT_TRUE(ReadPanelPicture(true, source).ok());
        App.Quality = quality;
        App.Dither = quality == ConversionQuality::Best ? c.dither : DitherMethod::None;
        Convert(c.target);
        differences[static_cast<size_t>(quality)] = MeanDifference(
            source, DecodeScratch(c.target), c.palette, c.target == Target::Fli ? 24 : 0);
      }
      EXPECT_LT(differences[1], differences[0]) << "best " << differences[1] << ", classic "
                                                << differences[0];
    }
  }
}

// The colours each multicolour pixel's cell (Koala) or cell row (FLI) can
// show, as the scratch files give them: the background, the screen's two
// and the colour memory's.
struct CellColourFiles {
  Target target;
  std::vector<uint8_t> fli = ReadScratch(scratch::Fli);
  std::vector<uint8_t> screen = ReadScratch(scratch::MulticolourScreen);
  std::vector<uint8_t> colour = ReadScratch(scratch::MulticolourColour);

  std::array<int, 4> At(int x, int y) const {
    const size_t cell = static_cast<size_t>((y / 8) * 40 + x / 8);
    if (target == Target::Fli) {
      const uint8_t s = fli[1024 + 1024 * static_cast<size_t>(y % 8) + cell];
      return {fli[17406], s >> 4, s & 15, fli[cell] & 15};
    }
    return {App.BackgroundColour, screen[cell] >> 4, screen[cell] & 15, colour[cell] & 15};
  }
};

// Without dithering every pixel shows the colour of its cell (row) nearest
// to it, by CIEDE2000 summed over both of its screen pixels: the codes and
// the colours written agree.
TEST_F(BestTest, UnditheredEachPixelShowsTheNearestOfItsCellsColours) {
  for (const Target target : {Target::Multicolour, Target::Fli}) {
    SCOPED_TRACE(target == Target::Fli ? "FLI" : "Koala");
    Show(Photo, Photo + ".png", ModeColour, PaletteName::Pepto, true);
    PanelPicture source;
    ASSERT_TRUE(ReadPanelPicture(true, source).ok());
    App.Quality = ConversionQuality::Best;
    App.Dither = DitherMethod::None;
    Convert(target);
    const std::vector<int> decoded = DecodeScratch(target);
    const CellColourFiles files{target};
    const auto& palette = CommodoreColours(PaletteName::Pepto);
    auto difference = [&](int x, int y, int colour) {
      double sum = 0;
      for (int k = 0; k < 2; ++k) {
        const Rgb8& own = source.colours[static_cast<size_t>(y * PictureWidth + x + k)];
        const auto& shown = palette[static_cast<size_t>(colour)];
        sum += Ciede2000(CieLabFromLinear(LinearFromRgb(own.red, own.green, own.blue)),
                         CieLabFromLinear(LinearFromRgb(shown[0], shown[1], shown[2])));
      }
      return sum;
    };
    int pixels = 0, farther = 0;
    for (int y = 0; y < PictureHeight; ++y)
      for (int x = target == Target::Fli ? 24 : 0; x < PictureWidth; x += 2) {
        ++pixels;
        const int shown = decoded[static_cast<size_t>(y * PictureWidth + x)];
        double nearest = 1e9;
        for (const int c : files.At(x, y)) nearest = std::min(nearest, difference(x, y, c));
        if (difference(x, y, shown) > nearest + 1e-3) ++farther;
      }
    // The program measures colours far from a pixel more roughly, so a
    // very few pixels may differ.
    EXPECT_LT(farther, pixels / 200) << farther << " of " << pixels;
  }
}

// The mean CIEDE2000 between the picture and the files' colours, both first
// blurred by a 5 x 5 box in linear light: what is seen from a little way
// off, where dithering mixes.
double BlurredDifference(const PanelPicture& source, const std::vector<int>& decoded,
                         PaletteName palette, int first_column) {
  const auto width = static_cast<size_t>(PictureWidth);
  std::vector<Linear> own(width * PictureHeight), shown(own.size());
  for (size_t at = 0; at < own.size(); ++at) {
    const Rgb8& c = source.colours[at];
    own[at] = LinearFromRgb(c.red, c.green, c.blue);
    const auto& s = CommodoreColours(palette)[static_cast<size_t>(decoded[at] & 15)];
    shown[at] = LinearFromRgb(s[0], s[1], s[2]);
  }
  auto box = [&](const std::vector<Linear>& field, int x, int y) {
    Linear sum{};
    int n = 0;
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) {
        const int px = x + dx, py = y + dy;
        if (px < first_column || px >= PictureWidth || py < 0 || py >= PictureHeight) continue;
        const Linear& c = field[static_cast<size_t>(py) * width + static_cast<size_t>(px)];
        sum = {sum.red + c.red, sum.green + c.green, sum.blue + c.blue};
        ++n;
      }
    const auto count = static_cast<float>(n);
    return Linear{sum.red / count, sum.green / count, sum.blue / count};
  };
  double sum = 0;
  int count = 0;
  for (int y = 0; y < PictureHeight; ++y)
    for (int x = first_column; x < PictureWidth; ++x) {
      sum += Ciede2000(CieLabFromLinear(box(own, x, y)), CieLabFromLinear(box(shown, x, y)));
      ++count;
    }
  return sum / count;
}

// Error dithering, which also chooses Koala's and FLI's cell colours again,
// brings the picture seen from a little way off nearer its original, and
// leaves each pixel about as near as the undithered best does.
TEST_F(BestTest, ErrorDitheringBringsTheBlurredPictureNearerAndKeepsThePixelsNear) {
  for (const Target target : {Target::Multicolour, Target::Fli}) {
    SCOPED_TRACE(target == Target::Fli ? "FLI" : "Koala");
    const int first_column = target == Target::Fli ? 24 : 0;
    std::array<double, 2> mean{}, blurred{};
    for (const DitherMethod dither : {DitherMethod::None, DitherMethod::Error}) {
      Show(Photo, Photo + ".png", ModeColour, PaletteName::Pepto, true);
      PanelPicture source;
      ASSERT_TRUE(ReadPanelPicture(true, source).ok());
      App.Quality = ConversionQuality::Best;
      App.Dither = dither;
      Convert(target);
      const std::vector<int> decoded = DecodeScratch(target);
      const size_t k = dither == DitherMethod::Error ? 1 : 0;
      mean[k] = MeanDifference(source, decoded, PaletteName::Pepto, first_column);
      blurred[k] = BlurredDifference(source, decoded, PaletteName::Pepto, first_column);
    }
    EXPECT_LT(blurred[1], blurred[0]) << "undithered " << blurred[0];
    EXPECT_LT(mean[1], 1.05 * mean[0]) << "dithered " << mean[1] << ", undithered " << mean[0];
  }
}

TEST_F(BestTest, TheViewerAndConvToPcShowTheColoursOfThePaletteChosen) {
  for (const PaletteName palette : {PaletteName::Classic, PaletteName::Pepto, PaletteName::Colodore}) {
    SCOPED_TRACE(static_cast<int>(palette));
    App.Palette = palette;
    EnterViewer();
    const Framebuffer& frame = Screen();
    // A frame of every colour, as a viewer draws one.
    const std::span<uint8_t> memory = FrameMemory();
    for (int x = 0; x < PictureWidth; ++x) memory[static_cast<size_t>(x)] = static_cast<uint8_t>(x / 20);
    FrameMemoryChanged();
    const std::vector<uint8_t> bmp = ViewerFrameBmp(frame, FrameKind::Hires);
    for (size_t c = 0; c < 16; ++c) {
      const auto& want = CommodoreColours(palette)[c];
      // The display keeps 6 bits a channel.
      auto shown = [](uint8_t eight_bit) { return static_cast<uint8_t>((eight_bit >> 2) * 255 / 63); };
      const std::array<uint8_t, 3> expected{shown(want[0]), shown(want[1]), shown(want[2])};
      EXPECT_EQ(ShownColour(frame, static_cast<uint8_t>(c)), expected) << "colour " << c;
      // The BMP's colour table, blue, green, red, from byte 54.
      ASSERT_GE(bmp.size(), 54 + 4 * (c + 1));
      EXPECT_EQ((std::array<uint8_t, 3>{bmp[54 + 4 * c + 2], bmp[54 + 4 * c + 1], bmp[54 + 4 * c]}),
                expected)
          << "colour " << c;
    }
    InitGraph(DisplayMode::Colour16);
    SetCommodorePalette();
    RestoreScreenStrips();
  }
}

}  // namespace
}  // namespace mirvolt
