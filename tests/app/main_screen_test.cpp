// The main screen, its controls and the load sequence, by scripted headless
// runs: the event loop itself where a box and the click that closes it
// matter, the handlers directly where only the screen and the state do.
#include "app/main_screen.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../picture/bmp_test_support.h"
#include "../ui/ui_run_fixture.h"
#include "../ui/ui_test_support.h"
#include "app/message_box.h"
#include "app/program.h"
#include "main_loop_test_support.h"
#include "message_box_test_support.h"
#include "picture/bmp_reader.h"
#include "picture/original_panel.h"
#include "platform/devices.h"
#include "platform/graphics.h"
#include "platform/headless_backend.h"
#include "platform/scratch.h"
#include "state/app_state.h"
#include "support/file_size_limit.h"
#include "ui/events.h"
#include "ui/menu.h"
#include "ui/window.h"

namespace mirvolt {
namespace {

namespace fs = std::filesystem;
using testing_bmp::BuildBmp;
using testing_bmp::Rgb;
using testing_bmp::TestBmp;
using ui_test::Join;
using ui_test::Tap;
using ui_test::Type;
using ui_test::TypeExtended;

// Points inside the controls.
constexpr int ColourX = 400, ColourY = 107;
constexpr int GreyScaleX = 400, GreyScaleY = 127;
constexpr int BlackWhiteX = 400, BlackWhiteY = 147;
constexpr int MultiColourX = 400, MultiColourY = 347;
constexpr int FliX = 400, FliY = 367;
constexpr int ConvertX = 357, ConvertY = 317;
constexpr int OffsetLeftX = 370, OffsetRightX = 440, OffsetBetweenX = 410, OffsetY = 417;
constexpr int LogoClickX = 580, LogoClickY = 410;
// A point inside the save notice that is also on the "Color" button.
constexpr int BoxOnColourX = 390, BoxOnColourY = 105;

// Colours of the screen.
constexpr int Background = 12;
constexpr int MarkerOnBackground = 12 ^ 15;

// True when every pixel of `text` in the built-in font at (x, y) is
// `colour` (the background around it is not looked at).
::testing::AssertionResult TextAt(int x, int y, std::string_view text, int colour) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto glyph = BuiltInGlyph(static_cast<unsigned char>(text[i]));
    for (int row = 0; row < 8; ++row)
      for (int column = 0; column < 8; ++column) {
        if (!(glyph[static_cast<size_t>(row)] & (0x80 >> column))) continue;
        const int px = x + 8 * static_cast<int>(i) + column, py = y + row;
        if (GetPixel(px, py) != colour)
          return ::testing::AssertionFailure()
                 << "\"" << text << "\" at (" << x << ", " << y << "): pixel (" << px << ", " << py
                 << ") is " << GetPixel(px, py) << ", not " << colour;
      }
  }
  return ::testing::AssertionSuccess();
}

// The number of pixels of (x1, y1)-(x2, y2) that are not `colour`.
int PixelsOtherThan(int x1, int y1, int x2, int y2, int colour) {
  int count = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) count += GetPixel(x, y) != colour;
  return count;
}

// True when the original panel shows nothing: no picture and no marker
// lines. Column 16 is left out: it is the frame's inner line until the
// panel is first cleared.
bool OriginalPanelEmpty() {
  return PixelsOtherThan(OriginalClearLeft + 1, OriginalClearTop, OriginalClearRight,
                         OriginalClearBottom, Background) == 0;
}

// Marker pixels in column x: the markers are drawn in exclusive or with 15,
// over the background (giving 3) or over a white picture (giving 14),
// colours that nothing else in these tests uses.
int MarkerPixels(int x) {
  int count = 0;
  for (int y = FliMarkerTop; y <= FliMarkerBottom; ++y) {
    const int colour = GetPixel(x, y);
    count += colour == (Background ^ 15) || colour == (1 ^ 15);
  }
  return count;
}

// A picture of one colour, 160 x 200 so that it fills the panel in "Color".
TestBmp Plain(Rgb colour, int32_t width = 160, int32_t height = 200) {
  TestBmp bmp;
  bmp.width = width;
  bmp.height = height;
  bmp.colours = {colour};
  bmp.pixel_data.assign(static_cast<size_t>(BmpRowStride(width, 8) * height), 0);
  return bmp;
}

constexpr Rgb White{255, 255, 255};
constexpr Rgb Black{0, 0, 0};

class MainScreenTest : public ui_test::UiRunTest {
 protected:
  void SetUp() override {
    UiRunTest::SetUp();
    Restart({});
    ResetConverters();
    CreateScratchFolder();
    ResetBmpReader();
    InitGraph(DisplayMode::Colour16);
    SetCommodorePalette();
    ReadDisplayPalette();
  }
  void TearDown() override {
    ResetConverters();
    RemoveScratchFolder();
    UiRunTest::TearDown();
  }

  // A fresh backend playing `script`.
  void Restart(std::vector<ScriptStep> script) {
    script.insert(script.begin(), step::Pause(ui_test::SettleMs));
    // The pointer stays as it was: a new script is no new mouse.
    const bool visible = MouseVisible();
    UiRunTest::Restart(std::move(script));
    if (visible) ShowMouse();
  }

  // Runs the event loop on `script` until the script runs out. The script
  // starts once the splash screen has gone.
  void RunLoop(std::vector<ScriptStep> script) {
    script.insert(script.begin(), step::Pause(ui_test::SplashMs));
    Restart(std::move(script));
    app_test::RunMainLoopThrough(*backend_);
  }

  // The main screen as drawn at start-up, without the loop.
  void StartScreen() {
    DrawMainScreen();
    ShowMouse();
  }

  // A click at (x, y) offered to the controls, as the event loop does after
  // a click that opened no menu.
  static void Click(int x, int y) {
    Event = EventState{KeyClick, 1, static_cast<int16_t>(x), static_cast<int16_t>(y)};
    OfferEventToControls();
  }

  void Write(const std::string& name, const TestBmp& bmp) {
    const std::vector<uint8_t> bytes = BuildBmp(bmp);
    std::ofstream(folder_ / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }

  // Loads `name` as FILE PC, "Open" does once the name is chosen.
  static void Load(const std::string& name) {
    App.PictureName = name;
    HideMouse();
    LoadPicture();
  }
};

TEST_F(MainScreenTest, StartUpShowsTheDefaultSettings) {
  RunLoop({});
  const struct {
    const char* what;
    int x, y, colour;
  } pixels[] = {
      // "Color" pressed: black top and left, yellow bottom and right, orange face.
      {"Color top edge", 400, 100, 0},
      {"Color left edge", 350, 108, 0},
      {"Color face", 467, 108, 8},
      {"Color inner left line", 351, 108, 8},
      {"Color bottom edge", 400, 115, 7},
      {"Color right edge", 470, 108, 7},
      // "Grey Scale" and "Black & White" raised: white top and left, black
      // bottom and right, light grey face.
      {"Grey Scale top edge", 400, 120, 1},
      {"Grey Scale face", 467, 128, 15},
      {"Grey Scale bottom edge", 400, 135, 0},
      {"Black & White face", 467, 148, 15},
      {"Black & White right edge", 470, 148, 0},
      {"Multi Color face", 467, 348, 8},
      {"Multi Color bottom edge", 400, 355, 7},
      {"FLI face", 467, 368, 15},
      {"FLI top edge", 400, 360, 1},
      // The Convert box raised red.
      {"Convert box face", 357, 317, 2},
      {"Convert box left edge", 350, 317, 10},
      {"Convert box right edge", 365, 317, 0},
      // The offset buttons raised light green, the arrows light blue.
      {"left offset button face", 362, 412, 13},
      {"right offset button face", 457, 412, 13},
      {"left arrow tip", 366, 417, 14},
      {"right arrow tip", 444, 417, 14},
      // Frames of the panels, the colour bar and the stored pictures.
      {"original panel frame", 15, 100, 0},
      {"original panel frame bottom", 100, 245, 15},
      {"converted panel frame", 15, 300, 0},
      {"colour bar frame", 599, 200, 0},
      {"corner frame left", LogoX, 400, 0},
      {"corner frame right", LogoX + 74, 400, 15},
      {"original panel", 100, 100, Background},
      {"converted panel", 100, 400, Background},
  };
  for (const auto& p : pixels) EXPECT_EQ(GetPixel(p.x, p.y), p.colour) << p.what;
  for (int i = 0; i < 16; ++i) EXPECT_EQ(GetPixel(611, 50 + 20 * i), i) << "colour bar " << i;

  EXPECT_TRUE(TextAt(360, 104, "Color", 1));
  EXPECT_TRUE(TextAt(360, 124, "Grey Scale", 11));
  EXPECT_TRUE(TextAt(360, 144, "Black & White", 11));
  EXPECT_TRUE(TextAt(360, 344, "Multi Color", 1));
  EXPECT_TRUE(TextAt(360, 364, "FLI", 11));
  EXPECT_TRUE(TextAt(375, 314, "Convert Off", 13));
  EXPECT_TRUE(TextAt(370, 393, "Offset FLI", 1));
  EXPECT_TRUE(TextAt(406, 413, "0", 7));
  EXPECT_TRUE(OriginalPanelEmpty()) << "no marker lines, nothing in the panel";

  EXPECT_EQ(App.DrawnMode, ModeColour);
  EXPECT_EQ(App.DrawnFormat, FormatMultiColour);
  EXPECT_EQ(App.ConvertOn, 0);
  EXPECT_TRUE(MouseVisible());
}

TEST_F(MainScreenTest, AClickThatClosesABoxAlsoOperatesTheControlBeneath) {
  std::ofstream(folder_ / "NOTBMP.BMP") << "plain text, no picture";
  const struct {
    const char* box;
    std::vector<ScriptStep> opening;
  } cases[] = {
      {"Save", Join({Type('m'), TypeExtended(KeyDown), Type(KeyEnter)})},
      {"Current with no picture", Join({Type('m'), TypeExtended(KeyRight), Type(KeyEnter)})},
      {"a refused picture", Join({Type('m'), Type(KeyEnter), Type(KeyEnter)})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.box);
    ResetApplicationState();
    std::vector<uint8_t> before;
    bool box_shown = false;
    RunLoop(Join({Tap(GreyScaleX, GreyScaleY),
                  {step::Call([&] { before = Screen().pixels; })},
                  c.opening,
                  {step::Call([&] { box_shown = GetPixel(80, 100) == MessageBoxColour; })},
                  Tap(BoxOnColourX, BoxOnColourY)}));
    EXPECT_TRUE(box_shown);
    EXPECT_EQ(App.ConversionMode, ModeColour);
    EXPECT_EQ(GetPixel(460, 108), 8) << "\"Color\" pressed";
    EXPECT_EQ(GetPixel(460, 128), 15) << "\"Grey Scale\" raised";
    // Apart from the mode buttons the screen is as it was before the box.
    int changed_elsewhere = 0;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        const bool mode_buttons = x >= 350 && x <= 470 && y >= 100 && y <= 155;
        // The load of the refused picture cleared the panels.
        const bool panels = x >= 16 && x <= 338 && y >= 43 && y <= 461;
        const auto i = static_cast<size_t>(y * 640 + x);
        changed_elsewhere += !mode_buttons && !panels && Screen().pixels[i] != before[i];
      }
    EXPECT_EQ(changed_elsewhere, 0);
    EXPECT_EQ(CurrentMode(), DisplayMode::Colour16);
    EXPECT_EQ(App.PictureName, NoName);
  }
}

TEST_F(MainScreenTest, BlackAndWhiteHidesTheFormatButtonsAndTheMarkers) {
  StartScreen();
  Click(FliX, FliY);
  ASSERT_EQ(App.FliMarkersShown, 1);
  EXPECT_EQ(GetPixel(42, 100), MarkerOnBackground);
  EXPECT_EQ(GetPixel(460, 368), 8) << "\"FLI\" pressed";

  Click(BlackWhiteX, BlackWhiteY);
  EXPECT_EQ(App.ConversionMode, ModeBlackWhite);
  EXPECT_EQ(App.FliMarkersShown, 0);
  EXPECT_EQ(PixelsOtherThan(350, 340, 470, 375, Background), 0) << "format buttons hidden";
  EXPECT_TRUE(OriginalPanelEmpty()) << "marker lines removed";
  // With no format buttons shown, their places do nothing.
  Click(MultiColourX, MultiColourY);
  EXPECT_EQ(App.TargetFormat, FormatFli);
  EXPECT_EQ(PixelsOtherThan(350, 340, 470, 375, Background), 0);

  // Back to "Color": the buttons come back with FLI chosen, and the markers.
  Click(ColourX, ColourY);
  EXPECT_EQ(GetPixel(460, 368), 8);
  EXPECT_EQ(GetPixel(460, 348), 15);
  EXPECT_TRUE(TextAt(360, 364, "FLI", 1));
  EXPECT_EQ(App.FliMarkersShown, 1);
  EXPECT_EQ(GetPixel(42, 100), MarkerOnBackground);
  EXPECT_EQ(GetPixel(338, 100), MarkerOnBackground);

  // "Multi Color" removes them again.
  Click(MultiColourX, MultiColourY);
  EXPECT_EQ(App.FliMarkersShown, 0);
  EXPECT_EQ(MarkerPixels(42) + MarkerPixels(338), 0);
}

TEST_F(MainScreenTest, FliMarkersFollowTheOffsetWhichStopsAtZeroAndTwentyFour) {
  StartScreen();
  Click(FliX, FliY);
  EXPECT_EQ(MarkerPixels(42), 201) << "rows 43 to 243";
  EXPECT_EQ(MarkerPixels(338), 201);
  EXPECT_EQ(GetPixel(42, 43), MarkerOnBackground);
  EXPECT_EQ(GetPixel(42, 243), MarkerOnBackground);
  EXPECT_EQ(GetPixel(42, 245), 15) << "the frame below the panel is untouched";

  // Where the markers and the number stand after each click.
  for (int clicks = 1; clicks <= 30; ++clicks) {
    Click(OffsetLeftX, OffsetY);
    const int offset = std::min(clicks, 24);
    ASSERT_EQ(App.FliOffset, offset);
    for (int x = PanelLeft; x <= OriginalClearRight; ++x) {
      const bool marker = x == 42 - offset || x == 338 - offset;
      ASSERT_EQ(GetPixel(x, 150), marker ? MarkerOnBackground : Background)
          << "x " << x << " at offset " << offset;
    }
    const int number_x = offset < 10 ? 406 : 402;
    ASSERT_TRUE(TextAt(number_x, 413, std::to_string(offset), 7));
    // Nothing else of an earlier number stays in the number's place.
    int stray = 0;
    for (int y = 413; y <= 421; ++y)
      for (int x = 400; x <= 419; ++x) {
        const int colour = GetPixel(x, y);
        stray += colour != Background && colour != 7 && colour != 0;
      }
    ASSERT_EQ(stray, 0);
  }
  for (int clicks = 1; clicks <= 30; ++clicks) Click(OffsetRightX, OffsetY);
  EXPECT_EQ(App.FliOffset, 0);
  EXPECT_TRUE(TextAt(406, 413, "0", 7));
  EXPECT_EQ(GetPixel(42, 150), MarkerOnBackground);
  EXPECT_EQ(GetPixel(338, 150), MarkerOnBackground);
  EXPECT_EQ(App.DrawnFormat, 10);
}

// Records which converter ran and what the original panel held meanwhile.
struct ConverterLog {
  std::vector<Converter> runs;
  int marker_pixels_seen = 0;
  void Install() {
    auto record = [this](Converter c) {
      return [this, c] {
        runs.push_back(c);
        for (int x = OriginalClearLeft; x <= OriginalClearRight; ++x)
          marker_pixels_seen += MarkerPixels(x);
        return ConversionResult{};
      };
    };
    Converters.multicolour = record(Converter::Multicolour);
    Converters.fli = record(Converter::Fli);
    Converters.hires = record(Converter::Hires);
  }
};

TEST_F(MainScreenTest, AConversionRunsOnlyWhenOneIsDueAndNeverSeesTheMarkers) {
  Write("PIC.BMP", Plain(White));
  ConverterLog log;
  log.Install();
  StartScreen();
  Load("PIC");
  EXPECT_TRUE(log.runs.empty()) << "conversion is off";

  Click(ConvertX, ConvertY);
  EXPECT_EQ(log.runs, std::vector<Converter>{Converter::Multicolour});
  EXPECT_TRUE(TextAt(439, 314, "On", 13));
  EXPECT_EQ(GetPixel(357, 317), 10) << "Convert box sunken light red";
  EXPECT_EQ(App.ConvertedFormat, FormatMultiColour);

  // Off and on again with nothing changed: no new conversion.
  Click(ConvertX, ConvertY);
  EXPECT_TRUE(TextAt(439, 314, "Off", 13));
  Click(ConvertX, ConvertY);
  EXPECT_EQ(log.runs.size(), 1u);
  // The button that is already pressed converts nothing either.
  Click(MultiColourX, MultiColourY);
  Click(ColourX, ColourY);
  EXPECT_EQ(log.runs.size(), 1u);

  // FLI converts with the markers out of the panel, and they are back after.
  Click(FliX, FliY);
  EXPECT_EQ(log.runs.back(), Converter::Fli);
  EXPECT_EQ(log.marker_pixels_seen, 0);
  EXPECT_EQ(GetPixel(42, 100), 1 ^ 15);
  EXPECT_EQ(App.ConvertedFormat, FormatFli);

  // "Black & White" gives hires whatever the format, and keeps that format.
  Click(BlackWhiteX, BlackWhiteY);
  EXPECT_EQ(log.runs.back(), Converter::Hires);
  EXPECT_EQ(App.ConvertedFormat, FormatFli);
  EXPECT_EQ(App.ConvertedMode, ModeBlackWhite);
  EXPECT_EQ(App.FliMarkersShown, 0);
  EXPECT_EQ(log.runs.size(), 3u);

  // Which converter each setting calls for.
  const struct {
    uint8_t mode, format;
    Converter converter;
  } table[] = {
      {ModeColour, FormatMultiColour, Converter::Multicolour},
      {ModeGreyScale, FormatMultiColour, Converter::Multicolour},
      {ModeColour, FormatFli, Converter::Fli},
      {ModeGreyScale, FormatFli, Converter::Fli},
      {ModeBlackWhite, FormatMultiColour, Converter::Hires},
      {ModeBlackWhite, FormatFli, Converter::Hires},
  };
  for (const auto& row : table)
    EXPECT_EQ(ConverterFor(row.mode, row.format), row.converter)
        << "mode " << int{row.mode} << ", format " << int{row.format};
}

TEST_F(MainScreenTest, AConverterThatFailsIsReportedAndCountsAsNoConversion) {
  Write("PIC.BMP", Plain(White));
  int runs = 0;
  Converters.multicolour = [&runs] {
    ++runs;
    SetFillStyle(SolidFill, 5);
    Bar(100, 300, 120, 320);  // half a result
    return ConversionResult{"Cannot write FBits.tmp", "No space left on device"};
  };
  StartScreen();
  Load("PIC");
  bool shown = false;
  Restart({step::Call([&] {
             shown = TextAt(245 - 4 * 22, 68, "Cannot write FBits.tmp", 1) &&
                     TextAt(245 - 4 * 23, 83, "No space left on device", 1);
           }),
           step::Key(KeyEscape)});
  Click(ConvertX, ConvertY);
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(shown);
  EXPECT_EQ(App.ConvertedFormat, FormatRedo);
  EXPECT_EQ(PixelsOtherThan(ConvertedClearLeft, ConvertedClearTop, ConvertedClearRight,
                            ConvertedClearBottom, Background),
            0);
  EXPECT_EQ(App.PictureName, "PIC") << "the picture stays";
  EXPECT_EQ(PixelsOtherThan(18, 44, 337, 243, 1), 0);
  // The next chance to convert tries again.
  Restart({step::Key(KeyEscape)});
  Click(ConvertX, ConvertY);
  Click(ConvertX, ConvertY);
  EXPECT_EQ(runs, 2);
}

TEST_F(MainScreenTest, AClickOnTheOffsetControlDropsAnFliConversionButKeepsItsResult) {
  Write("PIC.BMP", Plain(White));
  ConverterLog log;
  log.Install();
  StartScreen();
  Click(ConvertX, ConvertY);
  Click(FliX, FliY);
  Load("PIC");
  ASSERT_EQ(log.runs, std::vector<Converter>{Converter::Fli});
  // Something in the converted panel stands for the FLI result.
  SetFillStyle(SolidFill, 5);
  Bar(100, 300, 120, 320);

  // Between the two buttons: no offset change, but the markers are taken
  // away and drawn again at the same place, and conversion goes off.
  Click(OffsetBetweenX, OffsetY);
  EXPECT_EQ(App.FliOffset, 0);
  EXPECT_EQ(GetPixel(42, 100), 1 ^ 15);
  EXPECT_EQ(GetPixel(43, 100), 1);
  EXPECT_EQ(App.ConvertOn, 0);
  EXPECT_TRUE(TextAt(439, 314, "Off", 13));
  EXPECT_EQ(GetPixel(357, 317), 2) << "Convert box raised red";
  EXPECT_EQ(App.ConvertedFormat, FormatRedo);
  EXPECT_EQ(GetPixel(110, 310), 5) << "the old result stays";

  // The pressed "FLI" button is drawn again after the offset control was
  // used; with conversion off nothing converts. Switching on converts at
  // the new offset.
  Click(OffsetLeftX, OffsetY);
  Click(FliX, FliY);
  EXPECT_EQ(log.runs.size(), 1u);
  Click(ConvertX, ConvertY);
  EXPECT_EQ(log.runs.size(), 2u);
  EXPECT_EQ(App.FliOffset, 1);
  EXPECT_EQ(App.ConvertedFormat, FormatFli);
}

TEST_F(MainScreenTest, ChangingTheModeReadsThePictureAgainFromItsFile) {
  Write("PIC.BMP", Plain(White));
  StartScreen();
  Load("PIC");
  EXPECT_EQ(PixelsOtherThan(18, 44, 337, 243, 1), 0) << "white picture";
  EXPECT_TRUE(TextAt(LabelX, LabelY, "BMP name: PIC", LabelColour));

  Write("PIC.BMP", Plain(Black));
  Click(GreyScaleX, GreyScaleY);
  EXPECT_EQ(PixelsOtherThan(18, 44, 337, 243, 0), 0) << "the file's new content";
  EXPECT_EQ(PixelsOtherThan(ConvertedClearLeft, ConvertedClearTop, ConvertedClearRight,
                            ConvertedClearBottom, Background),
            0)
      << "with conversion off the converted panel stays cleared";

  // The file is gone when the next button asks for it: the box names it,
  // and the program goes on with no picture.
  fs::remove(folder_ / "PIC.BMP");
  bool named = false;
  Restart({step::Call([&] { named = TextAt(245 - 4 * 19, 68, "Cannot load PIC.BMP", 1); }),
           step::Key(KeyEscape)});
  Click(BlackWhiteX, BlackWhiteY);
  EXPECT_TRUE(named);
  EXPECT_EQ(App.PictureName, NoName);
  EXPECT_EQ(App.ConversionMode, ModeBlackWhite);
  EXPECT_TRUE(OriginalPanelEmpty());
  EXPECT_EQ(PixelsOtherThan(LabelX, LabelY, LabelClearRight, LabelClearBottom, Background), 0)
      << "label cleared";
  EXPECT_TRUE(MouseVisible());
}

TEST_F(MainScreenTest, APictureThatCannotBeShownIsNamedWithTheReason) {
  Write("GOOD.BMP", Plain(White, 16, 8));
  std::ofstream(folder_ / "TEXT.BMP") << "plain text, no picture";
  std::ofstream(folder_ / "EMPTY.BMP");
  std::ofstream(folder_ / "PNG.BMP", std::ios::binary) << "\x89PNG\r\n\x1a\n\0\0\0\rIHDR";
  TestBmp deep = Plain(White, 4, 4);
  deep.bits = 2;
  Write("DEEP.BMP", deep);
  TestBmp wide = Plain(White, 4, 4);
  wide.width = 0x7FFFFFFF;
  Write("WIDE.BMP", wide);
  fs::create_directory(folder_ / "FOLDER.BMP");
  const std::string long_name(60, 'L');
  std::ofstream(folder_ / (long_name + ".BMP")) << "x";
  const std::string odd_name = "caf\xE9\x01";
  std::ofstream(folder_ / (odd_name + ".BMP")) << "x";
  std::vector<std::string> names = {"TEXT",   "EMPTY", "PNG",     "DEEP",  "WIDE",
                                    "FOLDER", "GONE",  long_name, odd_name};
  if (::geteuid() != 0) {
    Write("LOCKED.BMP", Plain(White));
    fs::permissions(folder_ / "LOCKED.BMP", fs::perms::none);
    names.push_back("LOCKED");
  }

  StartScreen();
  for (const auto& name : names) {
    SCOPED_TRACE(name);
    // The reader's own reason for the file, to be found in the box.
    const BmpResult reason = OpenBmpFile(name + ".BMP");
    CloseBmpPicture();
    ASSERT_FALSE(reason.ok());

    Load("GOOD");
    ASSERT_EQ(App.PictureName, "GOOD");
    // The heading names the whole file: a name too long for a line goes on
    // on the next ones.
    std::vector<std::string> expected;
    const std::string heading = "Cannot load " + PrintableText(name, name.size()) + ".BMP";
    if (heading.size() <= 43) {
      expected.push_back(heading);
    } else {
      expected.push_back("Cannot load");
      for (size_t at = 12; at < heading.size(); at += 43) expected.push_back(heading.substr(at, 43));
    }
    // A reason too long for one line goes on after its last space that fits.
    std::string line1 = reason.error, line2;
    if (line1.size() > 43) {
      const size_t space = line1.rfind(' ', 43);
      line2 = line1.substr(space + 1);
      line1.resize(space);
    }
    expected.push_back(line1);
    if (!line2.empty()) expected.push_back(line2);
    std::vector<std::string> shown;
    Restart({step::Call([&] { shown = box_test::BoxLines(); }), step::Press(5, 470),
             step::Pause(ui_test::SettleMs), step::Release(5, 470)});
    Load(name);
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(App.PictureName, NoName);
    EXPECT_TRUE(OriginalPanelEmpty());
    EXPECT_EQ(PixelsOtherThan(LabelX, LabelY, LabelClearRight, LabelClearBottom, Background), 0);
    EXPECT_EQ(GetPixel(100, 60), Background) << "box gone";
    EXPECT_TRUE(WindowSave.block.empty());
  }
}

TEST_F(MainScreenTest, APictureThatCannotBeOpenedLeavesThePictureShownAsItWas) {
  Write("GOOD.BMP", Plain(White, 32, 20));
  std::ofstream(folder_ / "TEXT.BMP") << "plain text, no picture";
  std::ofstream(folder_ / "fake.png") << "plain text, no picture";
  std::ofstream(folder_ / "fake.jpg", std::ios::binary) << "\xFF\xD8\xFF\xE0 and no more";
  std::ofstream(folder_ / "EMPTY.BMP");
  StartScreen();
  Click(ConvertX, ConvertY);
  OpenChosenPicture("", "GOOD", "GOOD.BMP");
  ASSERT_EQ(App.ConvertedFormat, FormatMultiColour);
  const Framebuffer before = Screen();

  const struct {
    const char* name;
    const char* file_name;
  } cases[] = {{"TEXT", "TEXT.BMP"},
               {"fake", "fake.png"},
               {"fake", "fake.jpg"},
               {"EMPTY", "EMPTY.BMP"},
               {"GONE", "GONE.BMP"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file_name);
    std::vector<std::string> shown;
    Restart({step::Call([&] { shown = box_test::BoxLines(); }), step::Key(KeyEscape)});
    OpenChosenPicture("", c.name, c.file_name);
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[0], std::string("Cannot load ") + c.file_name);
    EXPECT_EQ(App.PictureName, "GOOD");
    EXPECT_EQ(App.PictureFileName, "GOOD.BMP");
    EXPECT_EQ(App.ConvertedFormat, FormatMultiColour);
    EXPECT_TRUE(Screen().pixels == before.pixels) << "both panels and the name as they were";
    EXPECT_TRUE(MouseVisible());
  }
  // A damaged picture in another folder leaves the current folder as it was.
  std::filesystem::create_directory(folder_ / "other");
  std::ofstream(folder_ / "other" / "BAD.BMP") << "plain text, no picture";
  Restart({step::Key(KeyEscape)});
  EXPECT_FALSE(OpenChosenPicture((folder_ / "other").string(), "BAD", "BAD.BMP"));
  EXPECT_TRUE(std::filesystem::equivalent(CurrentFolder(), folder_));
  // The picture kept is still the one a change of mode reads again.
  Write("GOOD.BMP", Plain(Black, 32, 20));
  Click(GreyScaleX, GreyScaleY);
  EXPECT_EQ(App.PictureName, "GOOD");
  EXPECT_EQ(PixelsOtherThan(18, 224, 81, 243, 0), 0);
}

TEST_F(MainScreenTest, OpenThroughTheMenuKeepsThePictureWhenTheNewOneIsDamaged) {
  std::ofstream(folder_ / "A.BMP") << "plain text, no picture";
  Write("GOOD.BMP", Plain(White, 32, 20));
  bool kept = false;
  std::vector<std::string> shown;
  // Open the second name, GOOD; then the first, A, which is no picture.
  RunLoop(Join({Type('m'), Type(KeyEnter), TypeExtended(KeyDown), Type(KeyEnter), Type('m'),
                Type(KeyEnter), Type(KeyEnter), {step::Call([&] { shown = box_test::BoxLines(); })},
                Type(KeyEscape), {step::Call([&] {
                  kept = PixelsOtherThan(18, 224, 81, 243, 1) == 0 &&
                         TextAt(LabelX, LabelY, "BMP name: GOOD", LabelColour);
                })}}));
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown[0], "Cannot load A.BMP");
  EXPECT_TRUE(kept);
  EXPECT_EQ(App.PictureName, "GOOD");
}

TEST_F(MainScreenTest, MessageBoxTextsAreCutAndLongReasonsBroken) {
  EXPECT_EQ(PrintableText("ab\x01z\xFF", 43), "ab?z?");
  EXPECT_EQ(PrintableText(std::string(50, 'x'), 43), std::string(43, 'x'));

  // A long reason goes on at its last space that fits, and the box grows.
  const std::string reason = "BMP: this reason is much too long for one line of the box, and more";
  StartScreen();
  bool lines_right = false;
  Restart({step::Call([&] {
             lines_right =
                 TextAt(245 - 4 * 14, 68, "Cannot load X.", 1) &&
                 TextAt(245 - 4 * 41, 83, "BMP: this reason is much too long for one", 1) &&
                 TextAt(245 - 4 * 25, 98, "line of the box, and more", 1) &&
                 GetPixel(70, 112) == MessageBoxColour;
           }),
           step::Key(KeyEscape)});
  ShowFileMessage("Cannot load X.", reason);
  EXPECT_TRUE(lines_right);
}

TEST_F(MainScreenTest, MessageBoxesBreakAtSpacesAndKeepTheEndOfLongNames) {
  const std::string name60 = std::string(48, 'n') + "_testing.KOA";
  const std::string spaced = "my holiday pictures of a long summer in the hills_testing.KOA";
  const struct {
    std::vector<std::string> texts;
    std::vector<std::string> lines;
  } cases[] = {
      // A break at the end of a phrase rather than between its last words.
      {{"Cannot load x.jpg", "JPEG: Not a JPEG file: starts with 0x6e 0x6f"},
       {"Cannot load x.jpg", "JPEG: Not a JPEG file:", "starts with 0x6e 0x6f"}},
      // A name longer than a line goes on on the next.
      {{"The conversion is saved as", name60},
       {"The conversion is saved as", name60.substr(0, 43), name60.substr(43)}},
      {{name60 + " exists. Replace it? (Y/N)"},
       {name60.substr(0, 43), name60.substr(43) + " exists. Replace it? (Y/N)"}},
      {{spaced + " exists. Replace it? (Y/N)"},
       {"my holiday pictures of a long summer in the", "hills_testing.KOA exists. Replace it? (Y/N)"}},
  };
  StartScreen();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.texts.front());
    std::vector<std::string> shown;
    Restart({step::Call([&] { shown = box_test::BoxLines(); }), step::Key(KeyEscape)});
    ShowMessageBox(c.texts);
    EXPECT_EQ(shown, c.lines);
  }

  // A name too long for the box loses its middle, never its end.
  const std::string name250 = std::string(238, 'm') + "_testing.KOA";
  std::vector<std::string> shown;
  Restart({step::Call([&] { shown = box_test::BoxLines(); }), step::Key(KeyEscape)});
  ShowMessageText(name250 + " exists. Replace it? (Y/N)");
  ASSERT_EQ(shown.size(), MessageMaxLines);
  EXPECT_EQ(shown.front(), std::string(43, 'm'));
  EXPECT_TRUE(shown.back().ends_with("(Y/N)")) << shown.back();
  std::string all;
  for (const auto& line : shown) all += line;
  EXPECT_NE(all.find("..."), std::string::npos) << all;
  EXPECT_TRUE(all.ends_with("_testing.KOA exists. Replace it? (Y/N)")) << all;
  EXPECT_EQ(GetPixel(100, 60), Background) << "box gone";
}

TEST_F(MainScreenTest, AClickOnTheCornerSwitchesTheStoredPicture) {
  StartScreen();
  Click(LogoClickX, LogoClickY);
  EXPECT_EQ(App.LogoPicture, 2);
  EXPECT_EQ(GetPixel(LogoX, 400), 0);
  Click(LogoClickX, LogoClickY);
  EXPECT_EQ(App.LogoPicture, 1);
}

TEST_F(MainScreenTest, OpenLoadsTheChosenPicture) {
  Write("sunny.bmp", Plain(White, 32, 20));
  bool drawn = false, labelled = false;
  RunLoop(Join({Type('m'), Type(KeyEnter), Type(KeyEnter), {step::Call([&] {
                  drawn = PixelsOtherThan(18, 224, 81, 243, 1) == 0 &&
                          PixelsOtherThan(18, 44, 337, 223, Background) == 0 &&
                          PixelsOtherThan(82, 224, 337, 243, Background) == 0;
                  labelled = TextAt(LabelX, LabelY, "BMP name: sunny", LabelColour);
                })}}));
  EXPECT_EQ(App.PictureName, "sunny");
  EXPECT_TRUE(drawn);
  EXPECT_TRUE(labelled);
  EXPECT_EQ(App.ConvertedFormat, FormatRedo);
  EXPECT_TRUE(MouseVisible());
}

// The size of a scratch file, -1 when there is none.
int64_t ScratchSize(std::string_view name) {
  std::error_code error;
  const auto size = fs::file_size(ScratchPath(name), error);
  return error ? -1 : static_cast<int64_t>(size);
}

std::vector<uint8_t> ScratchBytes(std::string_view name) {
  std::ifstream in(ScratchPath(name), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(MainScreenTest, EachConversionReplacesOnlyItsOwnScratchFiles) {
  Write("PIC.BMP", Plain(White));
  StartScreen();
  Load("PIC");
  Click(ConvertX, ConvertY);
  EXPECT_TRUE(App.ConversionFilesWhole);
  EXPECT_EQ(ScratchSize("FBits.tmp"), 8000);
  EXPECT_EQ(ScratchSize("Kolory1.tmp"), 1000);
  EXPECT_EQ(ScratchSize("Kolory2.tmp"), 1000);
  EXPECT_EQ(ScratchSize("FFLI.tmp"), -1);
  const std::vector<uint8_t> multicolour_bitmap = ScratchBytes("FBits.tmp");
  EXPECT_EQ(PixelsOtherThan(18, 260, 337, 459, 1), 0) << "the white picture converted";

  Click(FliX, FliY);
  EXPECT_EQ(App.ConvertedFormat, FormatFli);
  EXPECT_TRUE(App.ConversionFilesWhole);
  EXPECT_EQ(ScratchSize("FFLI.tmp"), 17407);
  EXPECT_EQ(ScratchBytes("FBits.tmp"), multicolour_bitmap) << "the multicolour set stays";
  EXPECT_EQ(ScratchSize("Kolory1.tmp"), 1000);
  EXPECT_EQ(ScratchSize("Kolory2.tmp"), 1000);
  // FLI shows the three left cell columns black and, at offset 0, reads the
  // picture from x = 42 on.
  EXPECT_EQ(PixelsOtherThan(18, 260, 41, 459, 0), 0);
  EXPECT_EQ(PixelsOtherThan(42, 260, 337, 459, 1), 0);

  Click(BlackWhiteX, BlackWhiteY);
  EXPECT_EQ(ScratchSize("Hires.tmp"), 8000);
  EXPECT_EQ(ScratchSize("FFLI.tmp"), 17407);
  EXPECT_EQ(ScratchBytes("FBits.tmp"), multicolour_bitmap);
}

TEST_F(MainScreenTest, AConversionNeedsNoPictureFileOnceThePictureIsShown) {
  Write("PIC.BMP", Plain(White));
  StartScreen();
  Load("PIC");
  fs::remove(folder_ / "PIC.BMP");
  Click(ConvertX, ConvertY);
  EXPECT_EQ(App.ConvertedFormat, FormatMultiColour);
  EXPECT_TRUE(App.ConversionFilesWhole);
  EXPECT_EQ(PixelsOtherThan(18, 260, 337, 459, 1), 0);
}

TEST_F(MainScreenTest, AScratchFileThatCannotBeWrittenIsNamedAndTheConversionIsNotSaved) {
  Write("PIC.BMP", Plain(White));
  StartScreen();
  Load("PIC");
  bool shown = false;
  Restart({step::Call([&] {
             shown = TextAt(245 - 4 * 22, 68, "Cannot write FBits.tmp", 1) &&
                     TextAt(245 - 4 * 14, 83, "File too large", 1);
           }),
           step::Key(KeyEscape)});
  {
    // The bitmap file stops half-way, as on a full disk.
    mirvolt::test_support::FileSizeLimit limit(4000);
    Click(ConvertX, ConvertY);
  }
  EXPECT_TRUE(shown);
  EXPECT_FALSE(App.ConversionFilesWhole);
  EXPECT_EQ(App.ConvertedFormat, FormatRedo);
  EXPECT_EQ(App.PictureName, "PIC") << "the picture stays";
}

}  // namespace
}  // namespace mirvolt
