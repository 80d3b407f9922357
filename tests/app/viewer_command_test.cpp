// The SHOW COMMODORE commands in the event loop: each entry's selector and
// loader, the current conversion by its kind, the wait of "Conv. to PC", and
// the return to a main screen that is exactly as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

#include "../commodore/viewer_test_support.h"
#include "../ui/ui_run_fixture.h"
#include "../ui/ui_test_support.h"
#include "app/main_screen.h"
#include "app/message_box.h"
#include "app/program.h"
#include "commodore/layouts.h"
#include "commodore/viewer_display.h"
#include "commodore/viewer_renderers.h"
#include "main_loop_test_support.h"
#include "message_box_test_support.h"
#include "platform/devices.h"
#include "platform/graphics.h"
#include "platform/headless_backend.h"
#include "platform/scratch.h"
#include "state/app_state.h"
#include "ui/events.h"
#include "ui/menu.h"
#include "ui/window.h"

namespace mirvolt {
namespace {

namespace fs = std::filesystem;
using namespace viewer_test;
using ui_test::Join;
using ui_test::Type;
using ui_test::TypeExtended;

// Plays scripted key presses through the real event loop on the headless backend and compares what
// the viewer drew, and the main screen after it, with frames decoded straight from the test data.
// RunLoop puts a splash pause and a snapshot in front of each script, so main_screen_ is the state
// before the visit, and a test takes its own snapshot after the closing key to compare with it. A
// KeepViewerFrame step has to stand between the key that opens the picture and the key that closes
// it. Converters, viewer buffers, strips and App are shared by the whole process, which is why
// SetUp resets part of it.
class ViewerCommandTest : public ui_test::UiRunTest {
 protected:
  void SetUp() override {
    UiRunTest::SetUp();
    ResetConverters();
    ResetViewerBuffers();
    // ScreenStrips outlives a test, and several tests assert that `saved` is false at their end,
    // so a value left by an earlier test must not reach them.
    ScreenStrips = {};
    // Tests write conversion files through ScratchPath before the loop starts, so the folder has
    // to exist by the end of SetUp.
    CreateScratchFolder();
  }
  void TearDown() override {
    RemoveScratchFolder();
    UiRunTest::TearDown();
  }

  // Runs the event loop on `script` until the script runs out, with the main
  // screen as it is after the first wait kept in `main_screen_`.
  void RunLoop(std::vector<ScriptStep> script) {
    // The splash screen comes first and takes a key typed during it.
    script.insert(script.begin(), {step::Pause(ui_test::SplashMs),
                                   step::Call([this] { main_screen_ = Screen().pixels; })});
    // The script is handed over before the loop runs. The two steps put in front therefore count
    // as part of it, and callers write only the keys that follow the splash.
    Restart(std::move(script));
    app_test::RunMainLoopThrough(*backend_);
  }

  // A step that keeps the viewer's frame (or notes that there was none).
  ScriptStep KeepViewerFrame() {
    // The lambda runs when the script reaches the step, not when the script is built. The mode is
    // kept beside the frame because the pixels alone would not prove that the screen was in the
    // 256-colour mode.
    return step::Call([this] {
      viewer_mode_ = CurrentMode() == DisplayMode::Colour256;
      viewer_frame_ = ViewerFrame();
    });
  }

  // Holds colour indices, not colours, so a test that cares about the palette has to check it
  // separately.
  std::vector<uint8_t> main_screen_;
  bool viewer_mode_ = false;
  Frame viewer_frame_;
};

// Opens the SHOW COMMODORE menu from the main screen and picks the entry
// `downs` lines below "Current".
std::vector<ScriptStep> ShowCommodore(int downs) {
  // The menu opens with the cursor on "Current", so 0 picks that and 2 gives m, Right, Down, Down,
  // Enter for "Adv Art Studio". A file entry then opens a list, and the caller adds a further
  // Enter to pick from it.
  std::vector<ScriptStep> steps = Join({Type('m'), TypeExtended(KeyRight)});
  for (int i = 0; i < downs; ++i) steps = Join({steps, TypeExtended(KeyDown)});
  return Join({steps, Type(KeyEnter)});
}

using box_test::BoxLine;

TEST_F(ViewerCommandTest, EachFileEntryShowsItsPictureAndTheMainScreenComesBackExactly) {
  // Fixed seeds make a failing picture the same on each run. One multicolour picture serves both
  // the Koala and the Art Studio rows, which must therefore decode to the same frame.
  const Multicolour multicolour = RandomMulticolour(21);
  const Fli fli = RandomFli(22);
  std::mt19937 random(23);
  const Bytes hires = RandomBytes(random, 8000);
  const struct {
    const char* entry;
    int downs;
    std::string file;
    Bytes bytes;
    Frame expected;
  } cases[] = {
      {"Kola Painter", 1, "SUN.KOA", KoalaFile(multicolour, true), DecodeMulticolour(multicolour)},
      {"Kola Painter", 1, "sun.kla", KoalaFile(multicolour, false), DecodeMulticolour(multicolour)},
      {"Adv Art Studio", 2, "SUN.PIC", ArtStudioFile(multicolour, 2, true),
       DecodeMulticolour(multicolour)},
      {"Adv Art Studio", 2, "SUN.OCP", ArtStudioFile(multicolour, 2, false),
       DecodeMulticolour(multicolour)},
      {"Adv Art Studio", 2, "Sun.mpic", ArtStudioFile(multicolour, 2, false),
       DecodeMulticolour(multicolour)},
      {"FLI", 3, "SUN.FLI", FliFile(fli, true), DecodeFli(fli)},
      {"Hires", 4, "SUN.HIR", HiresFile(hires, true), DecodeHires(hires)},
      {"Hires", 4, "SUN.HBM", HiresFile(hires, false), DecodeHires(hires)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.entry) + ", " + c.file);
    // The list must hold a single file for the second Enter to pick the right one. Without this,
    // SUN.KOA would still be listed when the row for sun.kla runs.
    for (const auto& entry : fs::directory_iterator(folder_)) fs::remove(entry.path());
    WriteFile(folder_ / c.file, c.bytes);
    std::vector<uint8_t> after;
    bool pointer_after = false;
    RunLoop(Join(
        {ShowCommodore(c.downs), Type(KeyEnter), {KeepViewerFrame()}, Type('x'), {step::Call([&] {
           after = Screen().pixels;
           pointer_after = MouseVisible();
         })}}));
    EXPECT_TRUE(viewer_mode_);
    EXPECT_TRUE(SameFrame(viewer_frame_, c.expected));
    // The name is cut at the dot and keeps its case: "SUN.KOA" gives "SUN", "Sun.mpic" gives
    // "Sun".
    EXPECT_EQ(App.ViewerFileName, c.file.substr(0, c.file.find('.')));
    // Mode, palette, strips, menu bar and pointer: the screen as before.
    EXPECT_TRUE(after == main_screen_) << "main screen changed by the visit";
    // Equal pixels only prove equal indices. A viewer palette left in place would pass that check,
    // so each of the 16 colours is looked up through the default palette's register and compared.
    for (int i = 0; i < 16; ++i)
      EXPECT_EQ(GetRGBPalette(GetDefaultPalette()[static_cast<size_t>(i)]),
                CommodorePalette[static_cast<size_t>(i)]);
    EXPECT_TRUE(pointer_after);
    EXPECT_FALSE(ScreenStrips.saved) << "strips released";
  }
}

TEST_F(ViewerCommandTest, CurrentShowsTheLastConversionByItsKindAndNamesThePicture) {
  const Multicolour multicolour = RandomMulticolour(24);
  Fli fli = RandomFli(25);
  // Set before the table below is built and before the file is written, so that the expected frame
  // and the scratch file agree on it.
  fli.background = 0;  // an FLI conversion's background byte
  std::mt19937 random(26);
  const Bytes hires = RandomBytes(random, 8000);
  // The last row pairs black and white with the multicolour format and still expects hires: the
  // mode decides there, and the format only in the other two modes.
  const struct {
    const char* what;
    uint8_t mode, format;
    Frame expected;
  } cases[] = {
      {"multicolour, background blue", ModeColour, FormatMultiColour,
       DecodeMulticolour(multicolour, 6)},
      {"FLI", ModeGreyScale, FormatFli, DecodeFli(fli)},
      {"hires", ModeBlackWhite, FormatMultiColour, DecodeHires(hires)},
  };
  // The files of all three kinds lie in the scratch folder together, so choosing the wrong kind
  // shows a different picture instead of failing to load.
  WriteFile(ScratchPath(scratch::MulticolourBitmap), multicolour.bitmap);
  WriteFile(ScratchPath(scratch::MulticolourScreen), multicolour.screen);
  WriteFile(ScratchPath(scratch::MulticolourColour), multicolour.colour);
  WriteFile(ScratchPath(scratch::Fli), FliFile(fli, false));
  WriteFile(ScratchPath(scratch::Hires), hires);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> after;
    // The state is set by a step, after the main screen is up and before the menu opens.
    // Background 6 is set for each row, yet only the multicolour one decodes with it: the FLI
    // frame takes the background from its own data.
    RunLoop(Join({{step::Call([&] {
                    // As a conversion of SUNSET.BMP leaves the state.
                    App.PictureName = "SUNSET";
                    App.ConvertOn = 1;
                    App.ConvertedMode = c.mode;
                    App.ConvertedFormat = c.format;
                    App.BackgroundColour = 6;
                    App.ConversionFilesWhole = true;
                  })},
                  ShowCommodore(0),
                  {KeepViewerFrame()},
                  Type('x'),
                  {step::Call([&] { after = Screen().pixels; })}}));
    EXPECT_TRUE(viewer_mode_);
    EXPECT_TRUE(SameFrame(viewer_frame_, c.expected));
    EXPECT_EQ(App.ViewerFileName, "SUNSET");
    EXPECT_TRUE(after == main_screen_);
  }
}

TEST_F(ViewerCommandTest, CurrentOfAConversionWhoseFilesWereNotWrittenSaysSoAndReadsNothing) {
  bool box = false, mode16 = false;
  std::vector<uint8_t> after;
  // The state matches the multicolour row of the test above except for ConversionFilesWhole, so
  // that flag alone has to lead to the message. This test writes no conversion files.
  RunLoop(Join({{step::Call([&] {
                  App.PictureName = "SUNSET";
                  App.ConvertOn = 1;
                  App.ConvertedMode = ModeColour;
                  App.ConvertedFormat = FormatMultiColour;
                  App.ConversionFilesWhole = false;
                })},
                ShowCommodore(0),
                {step::Call([&] {
                  mode16 = CurrentMode() == DisplayMode::Colour16;
                  // One pixel in the box's colour proves that the box is drawn, and the two
                  // BoxLine calls prove its text.
                  box = GetPixel(80, 100) == MessageBoxColour &&
                        BoxLine(0, "The conversion was not saved,") &&
                        BoxLine(1, "so it cannot be shown.");
                })},
                Type('x'),
                {step::Call([&] { after = Screen().pixels; })}}));
  EXPECT_TRUE(mode16);
  EXPECT_TRUE(box);
  EXPECT_TRUE(after == main_screen_);
}

TEST_F(ViewerCommandTest, AFileThatVanishedAfterListingIsNamedOverTheMainScreen) {
  WriteFile(folder_ / "GONE.KOA", KoalaFile(RandomMulticolour(27), false));
  bool box = false, mode16 = false;
  std::vector<uint8_t> after;
  // The first Enter, inside ShowCommodore, lists the folder, and the file is removed while that
  // list is open. The second Enter then picks a name whose file is gone.
  RunLoop(Join({ShowCommodore(1),
                {step::Call([&] { fs::remove(folder_ / "GONE.KOA"); })},
                Type(KeyEnter),
                {step::Call([&] {
                  mode16 = CurrentMode() == DisplayMode::Colour16;
                  // The reason is taken from strerror here, so the test follows the system's own
                  // wording for ENOENT.
                  box = BoxLine(0, "Cannot show GONE.KOA") && BoxLine(1, std::strerror(ENOENT));
                })},
                Type('x'),
                {step::Call([&] { after = Screen().pixels; })}}));
  EXPECT_TRUE(mode16);
  EXPECT_TRUE(box);
  EXPECT_TRUE(after == main_screen_);
  EXPECT_FALSE(ScreenStrips.saved);
}

TEST_F(ViewerCommandTest, WithConvToPcYesTheMainLoopKeepsThePictureUntilAKey) {
  const Multicolour picture = RandomMulticolour(28);
  WriteFile(folder_ / "SUN.KOA", KoalaFile(picture, false));
  bool still_shown = false;
  std::vector<uint8_t> after;
  // Two closing keys are needed: the first leaves the viewer, the second closes the box that
  // follows. The snapshot lies between them, so it still has the box on it.
  RunLoop(Join({{step::Call([] { App.ConvToPcFlag = 1; })},
                ShowCommodore(1),
                Type(KeyEnter),
                {KeepViewerFrame()},
                // A pause is no key: the picture stays.
                {step::Pause(500),
                 step::Call([&] { still_shown = CurrentMode() == DisplayMode::Colour256; })},
                Type('x'),
                // Back on the main screen, the box that names the PC picture
                // the shown one became (the picture loads once it closes).
                {step::Call([&] { after = Screen().pixels; })},
                Type('x')}));
  EXPECT_TRUE(viewer_mode_);
  EXPECT_TRUE(SameFrame(viewer_frame_, DecodeMulticolour(picture)));
  EXPECT_TRUE(still_shown);
  // The loop below indexes both screens with one counter, so their sizes must agree first.
  ASSERT_EQ(after.size(), main_screen_.size());
  size_t changed_outside_box = 0;
  // Rows are 640 pixels wide, so index 1285 is x 5, y 2. The box's area is widened by 5 pixels to
  // the left and top and by 15 to the right and bottom, and only differences beyond it are
  // counted.
  for (size_t i = 0; i < after.size(); ++i) {
    const int x = static_cast<int>(i % 640), y = static_cast<int>(i / 640);
    const bool in_box = x >= MessageBoxLeft - 5 && x <= MessageBoxRight + 15 &&
                        y >= MessageBoxTop - 5 && y <= MessageBoxBottom + 15;
    changed_outside_box += !in_box && after[i] != main_screen_[i];
  }
  EXPECT_EQ(changed_outside_box, 0u);
  EXPECT_TRUE(fs::exists(folder_ / "SUN.BMP"));
  EXPECT_EQ(App.PictureName, "SUN");
}

}  // namespace
}  // namespace mirvolt
