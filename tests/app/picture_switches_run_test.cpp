// OTHER's Quality, Palette and Dither switches in the event loop: each
// switch converts the picture on the screen again, the converted panel is
// exactly what Save would write, and that is what the same settings give
// when they are set before the picture is loaded.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "../ui/ui_run_fixture.h"
#include "../ui/ui_test_support.h"
#include "app/main_screen.h"
#include "app/program.h"
#include "app/save_command.h"
#include "commodore/layouts.h"
#include "main_loop_test_support.h"
#include "picture/bmp_reader.h"
#include "platform/graphics.h"
#include "platform/scratch.h"
#include "state/app_state.h"
#include "ui/menu.h"

namespace mirvolt {
namespace {

namespace fs = std::filesystem;
using ui_test::Join;
using ui_test::Tap;
using ui_test::Type;
using ui_test::TypeExtended;

// A point on the screen whose click turns conversion on.
constexpr int ConvertX = 357, ConvertY = 317;

// OTHER, down to `item`, Enter `presses` times (the menu stays open), out.
std::vector<ScriptStep> Step(uint8_t item, int presses) {
  // Items count from 1 and the menu opens on the first, so item 3 takes two Downs. The closing
  // Escape matters as well: each set of steps expects to start with no menu open.
  std::vector<ScriptStep> steps = Join({Type('m'), TypeExtended(KeyLeft)});
  for (int i = 1; i < item; ++i) steps = Join({steps, TypeExtended(KeyDown)});
  for (int i = 0; i < presses; ++i) steps = Join({steps, Type(KeyEnter)});
  return Join({steps, Type(KeyEscape)});
}

struct Seen {
  std::vector<uint8_t> saved;          // what Save would write
  std::vector<uint8_t> panel;          // the converted panel, 320 x 200
  std::array<PaletteEntry, 16> shown;  // the colours of numbers 0 to 15
};

Seen Look() {
  // Reads the global state and the screen as they are at the moment of the call, so it belongs in
  // a script step, before anything else draws or converts.
  Seen seen;
  seen.saved = ComposeShownConversion().bytes;
  // Goes row by row, in the same order as DecodeKoala, so that the two vectors can be compared
  // directly.
  for (int y = 0; y < PictureHeight; ++y)
    for (int x = 0; x < PictureWidth; ++x)
      seen.panel.push_back(static_cast<uint8_t>(GetPixel(PanelLeft + x, 260 + y)));
  // A colour number leads to its RGB value in two steps: the default palette gives the register
  // for the number, and the register holds the colour.
  const DefaultPalette registers = GetDefaultPalette();
  for (size_t i = 0; i < 16; ++i) seen.shown[i] = GetRGBPalette(registers[i]);
  return seen;
}

// The Koala file Save writes (load address first), decoded into 320 x 200
// colour numbers.
std::vector<uint8_t> DecodeKoala(const std::vector<uint8_t>& file) {
  std::vector<uint8_t> pixels;
  // A file of the wrong length gives an empty result, which cannot equal a panel of 64,000 pixels.
  if (file.size() != 2 + koala::Size) return pixels;
  const uint8_t* k = file.data() + 2;
  for (int y = 0; y < PictureHeight; ++y)
    for (int x = 0; x < PictureWidth; ++x) {
      // The picture is 40 cells wide, each 8 x 8 pixels. Pixel (13, 10) lies in cell 1 * 40 + 1 =
      // 41.
      const size_t cell = static_cast<size_t>((y / 8) * 40 + x / 8);
      // A cell has 8 bytes, one a row, and each byte holds four pixels of two bits, leftmost in
      // the top bits; every pixel is two screen columns wide. For (13, 10) that is byte 8 * 41 + 2
      // = 330 and pair 6 % 4 = 2, shifted right by 2. The shift binds tighter than the mask, so
      // the mask applies last.
      const int code = k[8 * cell + static_cast<size_t>(y % 8)] >> (6 - 2 * (x / 2 % 4)) & 3;
      // Codes 1 and 2 take the high and low half of the cell's screen byte, and code 3 the low
      // half of its colour byte. Code 0 is the one background shared by the whole picture.
      const uint8_t screen = k[koala::Screen + cell];
      pixels.push_back(static_cast<uint8_t>(code == 0   ? k[koala::Background]
                                            : code == 1 ? screen >> 4
                                            : code == 2 ? screen & 15
                                                        : k[koala::Colour + cell] & 15));
    }
  return pixels;
}

struct Settings {
  ConversionQuality quality;
  PaletteName palette;
  DitherMethod dither;
};

class PictureSwitchesRun : public ui_test::UiRunTest {
 protected:
  void SetUp() override {
    UiRunTest::SetUp();
    ResetConverters();
    ResetBmpReader();
    CreateScratchFolder();
    fs::copy_file(fs::path(MIRVOLT_SOURCE_DIR) / "samples/SUNSET.BMP", folder_ / "SUNSET.BMP");
  }
  void TearDown() override {
    RemoveScratchFolder();
    UiRunTest::TearDown();
  }

  // What Save writes for SUNSET under `settings` set before the load, as a
  // run with no menu at all makes it.
  static std::vector<uint8_t> SavedWhenSetBefore(const Settings& settings) {
    // This overwrites App, the palette and the screen, so whatever a test wants from its scripted
    // run must be collected first.
    App.Quality = settings.quality;
    App.Palette = settings.palette;
    App.Dither = settings.dither;
    SetCommodorePalette();
    ReadDisplayPalette();
    App.PictureName = "SUNSET";
    App.PictureFileName.clear();
    App.FitPicture = 0;
    App.ConvertOn = 1;
    App.TargetFormat = FormatMultiColour;
    App.ConversionMode = ModeColour;
    EXPECT_TRUE(DrawPicture().ok());
    // Marks the conversion as one to be done again, so that ConvertWhenDue makes it under the
    // settings given here.
    App.ConvertedFormat = FormatRedo;
    EXPECT_TRUE(ConvertWhenDue().ok());
    return ComposeShownConversion().bytes;
  }
};

TEST_F(PictureSwitchesRun, EachSwitchConvertsAgainAndThePanelIsWhatSaveWrites) {
  using Q = ConversionQuality;
  using P = PaletteName;
  using D = DitherMethod;
  // The rows build on each other in a single run: each expected entry is the sum of all switches
  // so far, so the order of the rows matters. One Enter moves a switch on by one value, and after
  // its last value it returns to the first, as the final row does for Palette and Dither.
  const struct {
    const char* what;
    std::vector<ScriptStep> keys;
    Settings expected;
  } rows[] = {
      {"at the start", {}, {Q::Classic, P::Classic, D::None}},
      {"Quality: Best", Step(QualityItem, 1), {Q::Best, P::Classic, D::None}},
      {"Palette: Pepto", Step(PaletteItem, 1), {Q::Best, P::Pepto, D::None}},
      {"Dither: Ordered", Step(DitherItem, 1), {Q::Best, P::Pepto, D::Ordered}},
      {"Dither: Error", Step(DitherItem, 1), {Q::Best, P::Pepto, D::Error}},
      {"Palette: Colodore", Step(PaletteItem, 1), {Q::Best, P::Colodore, D::Error}},
      {"Quality: Classic", Step(QualityItem, 1), {Q::Classic, P::Colodore, D::Error}},
      {"Palette: Classic and Dither: None, in one menu run",
       Join({Type('m'), TypeExtended(KeyLeft), TypeExtended(KeyDown), TypeExtended(KeyDown),
             TypeExtended(KeyDown), Type(KeyEnter), TypeExtended(KeyDown), Type(KeyEnter),
             Type(KeyEscape)}),
       {Q::Classic, P::Classic, D::None}},
  };
  std::vector<Seen> seen;
  // Conversion is turned on before the picture is opened, so the first row already finds something
  // to save.
  std::vector<ScriptStep> script = Join({Tap(ConvertX, ConvertY), Type('m'), Type(KeyEnter),
                                         Type(KeyEnter)});
  for (const auto& row : rows) {
    script = Join({script, row.keys});
    script.push_back(step::Call([&seen] { seen.push_back(Look()); }));
  }
  script.insert(script.begin(), step::Pause(ui_test::SplashMs));
  Restart(std::move(script));
  app_test::RunMainLoopThrough(*backend_);
  // A run that broke off early would have fewer looks than rows, and the loop below indexes both
  // alike.
  ASSERT_EQ(seen.size(), std::size(rows));

  for (size_t i = 0; i < std::size(rows); ++i) {
    const auto& row = rows[i];
    SCOPED_TRACE(row.what);
    ASSERT_EQ(seen[i].saved.size(), 2 + koala::Size) << "nothing to save";
    EXPECT_TRUE(DecodeKoala(seen[i].saved) == seen[i].panel)
        << "the converted panel is not what Save writes";
    // The display holds 6 bits a channel, so the 8-bit table values lose their low two bits: 255
    // becomes 63.
    const Rgb8Palette& colours = CommodoreColours(row.expected.palette);
    for (size_t c = 0; c < 16; ++c)
      EXPECT_EQ(seen[i].shown[c],
                (PaletteEntry{static_cast<uint8_t>(colours[c][0] >> 2),
                              static_cast<uint8_t>(colours[c][1] >> 2),
                              static_cast<uint8_t>(colours[c][2] >> 2)}))
          << "colour " << c;
    // The first row has nothing before it, and the last is compared with the first after the loop.
    // In between, equal files would mean that the key press reached no switch or that the
    // conversion was not redone.
    if (i > 0 && i + 1 < std::size(rows)) {
      EXPECT_FALSE(seen[i].saved == seen[i - 1].saved) << "the switch changed nothing";
    }
    EXPECT_TRUE(seen[i].saved == SavedWhenSetBefore(row.expected))
        << "differs from the same settings set before the load";
  }
  // The last row has the settings of the first, so the file must match byte for byte; a difference
  // would mean that something of the earlier conversions is carried over.
  EXPECT_TRUE(seen.back().saved == seen.front().saved) << "back at the start, not its file";
}

}  // namespace
}  // namespace mirvolt
