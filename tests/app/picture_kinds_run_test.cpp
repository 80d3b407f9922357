// FILE PC, "Open" with PNG, JPEG and GIF pictures, and the "Fit picture"
// switch of the OTHER menu, by scripted headless runs of the event loop.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../ui/ui_run_fixture.h"
#include "../ui/ui_test_support.h"
#include "app/main_screen.h"
#include "app/message_box.h"
#include "app/program.h"
#include "convert/colour_match.h"
#include "main_loop_test_support.h"
#include "picture/bmp_reader.h"
#include "picture/original_panel.h"
#include "picture/picture_file.h"
#include "platform/devices.h"
#include "platform/graphics.h"
#include "platform/headless_backend.h"
#include "state/app_state.h"
#include "ui/events.h"
#include "ui/window.h"

namespace mirvolt {
namespace {

namespace fs = std::filesystem;
using ui_test::Join;
using ui_test::Type;
using ui_test::TypeExtended;

const fs::path Fixtures = fs::path(MIRVOLT_SOURCE_DIR) / "tests/fixtures/pictures";
constexpr int Background = 12;
constexpr int GreyScaleX = 400, GreyScaleY = 127;

using ui_test::TextAt;

// The original panel's pixels.
std::vector<int> Panel() {
  // Read from the screen row by row, x 18 to 337 and y 44 to 243, so the result holds 320 x 200 =
  // 64,000 colour numbers. Two such vectors are equal only if the panels match pixel for pixel.
  std::vector<int> panel;
  for (int y = 44; y <= 243; ++y)
    for (int x = 18; x <= 337; ++x) panel.push_back(GetPixel(x, y));
  return panel;
}

class PictureKindsRun : public ui_test::UiRunTest {
 protected:
  void SetUp() override {
    UiRunTest::SetUp();
    ResetConverters();
    ResetBmpReader();
  }
  void TearDown() override {
    // PictureOrigin is a global that outlives the fixture, so it is put back here for the tests
    // that follow.
    PictureOrigin = {};
    UiRunTest::TearDown();
  }
  // Runs the event loop on `script`, which starts once the splash screen
  // has gone.
  void RunLoop(std::vector<ScriptStep> script) {
    // The pause has to come first: keys sent before the splash screen has gone would not meet the
    // main screen.
    script.insert(script.begin(), step::Pause(ui_test::SplashMs + ui_test::SettleMs));
    Restart(std::move(script));
    app_test::RunMainLoopThrough(*backend_);
  }
  static std::vector<ScriptStep> Look(std::vector<int>& panel) {
    // The panel is read when the loop reaches this step, not when the script is built. The vector
    // is captured by reference, so it must outlive the run.
    return {step::Call([&panel] { panel = Panel(); })};
  }
  // The panel flat.bmp gives under the current settings, drawn off the loop.
  static std::vector<int> BmpPanel(uint8_t mode, bool fit) {
    // The settings are handed over through the global App, and opening a picture writes to it as
    // well. The whole structure is copied here and put back below, so a caller can go on checking
    // what the run left in App.
    const ApplicationState kept = App;
    App.ConversionMode = mode;
    App.FitPicture = fit ? 1 : 0;
    // Wipes the panel and a narrow border around it, so that pixels of the picture shown before
    // cannot stay where the new one does not reach.
    SetFillStyle(SolidFill, Background);
    Bar(16, 43, 338, 243);
    EXPECT_TRUE(OpenPictureFile((Fixtures / "flat.bmp").string(), CurrentFitRequest()).ok());
    BuildColourMap();
    EXPECT_TRUE(DrawOriginalPanel().ok());
    App = kept;
    return Panel();
  }
};

TEST_F(PictureKindsRun, OpenTakesAPngAndTheModeAndFitSwitchesReadItAgainByItsWholeName) {
  // The mixed case and the extension make "Flat" and "Flat.Png" distinct, so the checks below can
  // tell the name shown from the name the file is read by.
  fs::copy_file(Fixtures / "flat.png", folder_ / "Flat.Png");
  std::ofstream(folder_ / "notes.txt") << "not a picture";
  std::vector<int> opened, grey, fitted, unfitted;
  bool labelled = false;
  // Open, Enter on the one picture listed; Grey Scale; then OTHER, Down to
  // "Fit picture: No", Enter switches it, Escape closes the menu; the same
  // once more switches it back.
  const auto fit_switch = Join(
      {Type('m'), TypeExtended(KeyLeft), TypeExtended(KeyDown), Type(KeyEnter), Type(KeyEscape)});
  // The panels are collected while the loop runs and compared only afterwards, because BmpPanel
  // draws over the same part of the screen.
  RunLoop(
      Join({Type('m'),
            Type(KeyEnter),
            Type(KeyEnter),
            Look(opened),
            {step::Call([&] { labelled = TextAt(LabelX, LabelY, "BMP name: Flat", LabelColour); })},
            {step::Move(GreyScaleX, GreyScaleY), step::Pause(ui_test::SettleMs),
             step::Press(GreyScaleX, GreyScaleY), step::Pause(ui_test::SettleMs),
             step::Release(GreyScaleX, GreyScaleY), step::Pause(ui_test::SettleMs)},
            Look(grey),
            fit_switch,
            Look(fitted),
            fit_switch,
            Look(unfitted)}));
  // The shown name loses its extension, while the file name keeps it with its letter case; reading
  // the picture again for a new mode or fit depends on the latter.
  EXPECT_EQ(App.PictureName, "Flat");
  EXPECT_EQ(App.PictureFileName, "Flat.Png");
  EXPECT_EQ(PictureFilePath(), "Flat.Png");
  EXPECT_EQ(App.FitPicture, 0);
  // The expected panel comes from flat.bmp, so the PNG has to arrive at the same pixels as the BMP
  // under the same settings.
  EXPECT_EQ(opened, BmpPanel(ModeColour, false));
  EXPECT_EQ(grey, BmpPanel(ModeGreyScale, false));
  EXPECT_EQ(fitted, BmpPanel(ModeGreyScale, true));
  // Without this check, a fit setting that had no effect on either picture would still pass the
  // line above.
  EXPECT_NE(fitted, grey);
  EXPECT_EQ(unfitted, grey);
  EXPECT_TRUE(labelled);
}

TEST_F(PictureKindsRun, ADamagedPictureIsNamedByItsWholeNameWithTheLibrarysReason) {
  std::vector<uint8_t> damaged;
  {
    std::ifstream in(Fixtures / "flat.jpg", std::ios::binary);
    damaged.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Half the file keeps the start of the JPEG but ends within its data, so the failure comes from
  // the decoder and its reason reaches the message box.
  damaged.resize(damaged.size() / 2);
  std::ofstream(folder_ / "half.jpg", std::ios::binary)
      .write(reinterpret_cast<const char*>(damaged.data()),
             static_cast<std::streamsize>(damaged.size()));
  const std::string heading = "Cannot load half.jpg";
  const std::string reason = "JPEG: Premature end of input file";
  bool named = false;
  RunLoop(Join({Type('m'),
                Type(KeyEnter),
                Type(KeyEnter),
                {step::Call([&] {
                  // Both lines are centred on x = 245 with characters 8 pixels wide, hence 4
                  // pixels to the left for each character. The heading has 20, so it starts at 245
                  // - 80 = 165; the reason has 33 and starts at 113. The look has to come before
                  // the Escape that closes the box.
                  named = TextAt(245 - 4 * static_cast<int>(heading.size()), 68, heading, 1) &&
                          TextAt(245 - 4 * static_cast<int>(reason.size()), 83, reason, 1);
                })},
                Type(KeyEscape)}));
  EXPECT_TRUE(named);
  // A failed open must leave the program as it was at the start, with no picture named.
  EXPECT_EQ(App.PictureName, NoName);
  EXPECT_EQ(App.PictureFileName, "");
}

}  // namespace
}  // namespace mirvolt
