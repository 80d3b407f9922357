// The ways into the real program on a private X server, driven through the
// X server: folders in the file selector, a picture named on the command
// line, a file dropped on the window, settings kept from one start to the
// next, and full screen.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "../support/x_drop.h"
#include "../support/xvfb_session.h"
#include "../ui/ui_test_support.h"

namespace mirvolt {
namespace {

namespace fs = std::filesystem;
using ui_test::Join;
using ui_test::Tap;
using ui_test::Type;
using xvfb_test::Capture;
using xvfb_test::XvfbSession;

// Tests copy pictures from here into the session's own folder, so a file the program saves beside
// a picture lands there and not among the sources.
const fs::path Samples = fs::path(MIRVOLT_SOURCE_DIR) / "samples";

// Points of the main screen's controls.
constexpr int ConvertX = 357, ConvertY = 317;
// These same numbers go to session.Click on the real window and to Tap in the headless script, so
// both runs press the same spot.
constexpr int GreyScaleX = 400, GreyScaleY = 127;

::testing::AssertionResult ShowsScreen(XvfbSession& session, const Framebuffer& expected,
                                       int timeout_ms = 15000) {
  // Filled by the wait even when it times out, so that a failure can describe the last window
  // seen. Still empty means that no capture succeeded.
  std::optional<Capture> last;
  // The program draws in its own time, so one early capture proves nothing: captures are compared
  // until one matches in every pixel or the time is up.
  if (session.WaitForCapture(
          [&](const Capture& window) {
            return xvfb_test::CompareWithScreen(window, expected).mismatches == 0;
          },
          timeout_ms, &last))
    return ::testing::AssertionSuccess();
  if (!last) return ::testing::AssertionFailure() << "the window could not be captured";
  const auto difference = xvfb_test::CompareWithScreen(*last, expected);
  return ::testing::AssertionFailure() << difference.mismatches << " pixels differ in a "
                                       << last->width << " x " << last->height << " window; "
                                       << difference.first;
}

// Waits until `path` holds `size` bytes.
bool WaitForFile(const fs::path& path, uintmax_t size, int timeout_ms = 15000) {
  // Counts the sleeps alone, so 15000 ms means 300 looks at the file, and the time spent looking
  // comes on top.
  for (int waited = 0; waited < timeout_ms; waited += 50) {
    // With an error code, file_size reports a file that is not there yet instead of throwing, and
    // the loop goes on.
    std::error_code error;
    if (fs::file_size(path, error) == size && !error) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// A file that cannot be opened gives an empty string, not an error, so a caller's search for a
// line in it fails.
std::string ReadText(const fs::path& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Tests check Stderr and read the settings file after this, when the program has ended. A failed
// ASSERT leaves this helper but not the test that called it, which runs on.
void EndWithAltQ(XvfbSession& session) {
  EXPECT_TRUE(session.Key("alt+q"));
  ASSERT_TRUE(session.WaitForExit()) << session.Diagnostics();
  EXPECT_EQ(session.ExitCode(), 0) << session.Stderr();
}

// The top folder holds a folder and no picture, so the saved file can lie in album only if the
// selector really went in and the program remembered where the picture came from.
TEST(DesktopWindow, TheSelectorEntersAFolderAndLeavesItAndSaveWritesBesideThePictureChosen) {
  XvfbSession session;
  ASSERT_TRUE(session.Started()) << session.Error();
  const fs::path album = session.Pictures() / "album";
  fs::create_directory(album);
  fs::copy_file(Samples / "SUNSET.BMP", album / "SUNSET.BMP");
  ASSERT_TRUE(session.StartProgram(xvfb_test::ProgramPath()));
  ASSERT_TRUE(session.WaitForWindow()) << session.Diagnostics();
  ASSERT_TRUE(ShowsScreen(session, xvfb_test::HeadlessMainScreen(session.Pictures())));

  // Conversion on; Open: nothing here but the folder, so the notice first.
  ASSERT_TRUE(session.Click(ConvertX, ConvertY));
  // No screen is compared between these keys, so a step gone wrong shows only by the missing file
  // at the end. At the top, Down is needed to reach album; inside it, Return alone takes the
  // picture.
  for (const char* key : {"m", "Return", "x",
                          // Into album, back up through "..", and in again.
                          "Down", "Return", "Home", "Return", "Down", "Return",
                          // The picture there; then FILE PC, Save.
                          "Return", "m", "Down", "Return"})
    ASSERT_TRUE(session.Key(key)) << key;
  // Waits for the full size and not for the name, since a file can be seen before all its bytes
  // are written.
  EXPECT_TRUE(WaitForFile(album / "SUNSET.KOA", 10003)) << session.Diagnostics();
  // Checked after the wait: before the save is done, a missing file here would prove nothing.
  EXPECT_FALSE(fs::exists(session.Pictures() / "SUNSET.KOA"));
  ASSERT_TRUE(session.Key("space"));
  EndWithAltQ(session);
}

TEST(DesktopWindow, APictureNamedOnTheCommandLineIsShown) {
  XvfbSession session;
  ASSERT_TRUE(session.Started()) << session.Error();
  fs::create_directory(session.Pictures() / "album");
  fs::copy_file(Samples / "SUNSET.BMP", session.Pictures() / "album" / "SUNSET.BMP");
  // The same relative name goes to the headless run and to the real program, and the two screens
  // must agree.
  const Framebuffer expected =
      xvfb_test::HeadlessMainScreen(session.Pictures(), {}, "album/SUNSET.BMP");
  ASSERT_TRUE(session.StartProgram(xvfb_test::ProgramPath(), {}, {}, {"album/SUNSET.BMP"}));
  ASSERT_TRUE(session.WaitForWindow()) << session.Diagnostics();
  EXPECT_TRUE(ShowsScreen(session, expected));
  EndWithAltQ(session);
  EXPECT_EQ(session.Stderr(), "");
}

TEST(DesktopWindow, AFileDroppedOnTheWindowIsLoaded) {
  XvfbSession session;
  ASSERT_TRUE(session.Started()) << session.Error();
  // The space in the name is deliberate test data: the path has to come through the drop with it
  // intact.
  const fs::path album = session.Pictures() / "my album";
  fs::create_directory(album);
  fs::copy_file(Samples / "RINGS.BMP", album / "RINGS.BMP");
  const Framebuffer expected =
      xvfb_test::HeadlessMainScreen(session.Pictures(), {}, (album / "RINGS.BMP").string());
  ASSERT_TRUE(session.StartProgram(xvfb_test::ProgramPath()));
  ASSERT_TRUE(session.WaitForWindow()) << session.Diagnostics();
  // The screen without a picture must be seen first, so that the later match can be put down to
  // the drop.
  ASSERT_TRUE(ShowsScreen(session, xvfb_test::HeadlessMainScreen(session.Pictures())));
  // DropFile takes a point of the X display, so the point (170, 140) of the program's screen is
  // converted first.
  const auto [x, y] = session.WindowPoint(170, 140);
  // DropFile gives back an empty string on success, so a failure prints its text.
  EXPECT_EQ(xvfb_test::DropFile(session.Display(), session.WindowId(),
                                (album / "RINGS.BMP").string(), x, y),
            "");
  EXPECT_TRUE(ShowsScreen(session, expected));
  EndWithAltQ(session);
}

TEST(DesktopWindow, SettingsAreKeptAcrossStartsAndADamagedLineIsNamedWithTheOthersKept) {
  XvfbSession session;
  ASSERT_TRUE(session.Started()) << session.Error();
  ASSERT_TRUE(session.StartProgram(xvfb_test::ProgramPath()));
  ASSERT_TRUE(session.WaitForWindow()) << session.Diagnostics();
  ASSERT_TRUE(ShowsScreen(session, xvfb_test::HeadlessMainScreen(session.Pictures())));
  ASSERT_TRUE(session.Click(GreyScaleX, GreyScaleY));
  ASSERT_TRUE(session.Click(ConvertX, ConvertY));
  EndWithAltQ(session);
  const std::string kept = ReadText(session.SettingsFile());
  // The line end is part of the search, so a longer value that merely begins with the expected
  // word does not pass.
  EXPECT_NE(kept.find("treatment = grey\n"), std::string::npos) << kept;
  EXPECT_NE(kept.find("convert = on\n"), std::string::npos) << kept;

  // The second start shows them; a damaged line is named and skipped.
  std::ofstream(session.SettingsFile(), std::ios::app) << "format = square\n";
  // The headless run presses the two controls that were clicked before the first exit. The second
  // start gets no clicks, so a match means its state came from the settings file.
  const Framebuffer expected = xvfb_test::HeadlessMainScreen(
      session.Pictures(), Join({Tap(GreyScaleX, GreyScaleY), Tap(ConvertX, ConvertY)}));
  ASSERT_TRUE(session.StartProgram(xvfb_test::ProgramPath()));
  ASSERT_TRUE(session.WaitForWindow()) << session.Diagnostics();
  EXPECT_TRUE(ShowsScreen(session, expected));
  EndWithAltQ(session);
  // The appended line is the tenth, so this number moves when the program saves one more or one
  // fewer line. Comparing the whole text also shows that nothing else was reported.
  EXPECT_EQ(session.Stderr(), "mirvolt: " + session.SettingsFile().string() +
                                  ":10: unknown value \"square\" for format, skipped\n");
}

TEST(DesktopWindow, FullScreenAndBackShowTheSameScreen) {
  XvfbSession session;
  ASSERT_TRUE(session.Started()) << session.Error();
  // Full screen is the window manager's to give, as on a desktop.
  ASSERT_TRUE(session.StartWindowManager());
  fs::copy_file(Samples / "SUNSET.BMP", session.Pictures() / "SUNSET.BMP");
  // The same keys as the real ones sent below: 13 is Return.
  const std::vector<ScriptStep> open = Join({Type('m'), Type(13), Type(13)});
  const Framebuffer expected = xvfb_test::HeadlessMainScreen(session.Pictures(), open);
  ASSERT_TRUE(session.StartProgram(xvfb_test::ProgramPath()));
  ASSERT_TRUE(session.WaitForWindow()) << session.Diagnostics();
  ASSERT_TRUE(ShowsScreen(session, xvfb_test::HeadlessMainScreen(session.Pictures())));
  for (const char* key : {"m", "Return", "Return"}) ASSERT_TRUE(session.Key(key));
  ASSERT_TRUE(ShowsScreen(session, expected));

  // The window changes size some time after the key, so the size is waited for before the picture
  // is compared.
  const auto has_size = [&](int width, int height) {
    return session.WaitForCapture(
        [&](const Capture& window) { return window.width == width && window.height == height; },
        10000);
  };
  // The whole X screen (1600 x 1200), and back to twice 640 x 480.
  for (const char* key : {"F11", "alt+Return"}) {
    // One key enters and the other leaves, which shows that both switch the same state.
    SCOPED_TRACE(key);
    ASSERT_TRUE(session.Key(key));
    const bool full = std::string(key) == "F11";
    EXPECT_TRUE(full ? has_size(1600, 1200) : has_size(1280, 960));
    EXPECT_TRUE(ShowsScreen(session, expected));
  }
  EndWithAltQ(session);
  EXPECT_EQ(session.Stderr(), "");
}

TEST(DesktopWindow, WithoutAWindowManagerFullScreenAndBackLeaveTheWindowAsItWas) {
  XvfbSession session;
  ASSERT_TRUE(session.Started()) << session.Error();
  // No window manager gives the whole screen, so the window keeps its size;
  // once full screen is left, the screen shows in it as before.
  fs::copy_file(Samples / "SUNSET.BMP", session.Pictures() / "SUNSET.BMP");
  const std::vector<ScriptStep> open = Join({Type('m'), Type(13), Type(13)});
  const Framebuffer expected = xvfb_test::HeadlessMainScreen(session.Pictures(), open);
  ASSERT_TRUE(session.StartProgram(xvfb_test::ProgramPath()));
  ASSERT_TRUE(session.WaitForWindow()) << session.Diagnostics();
  ASSERT_TRUE(ShowsScreen(session, xvfb_test::HeadlessMainScreen(session.Pictures())));
  for (const char* key : {"m", "Return", "Return"}) ASSERT_TRUE(session.Key(key));
  // This match is needed before the loop: with another screen showing, changed() would succeed at
  // once without any key having worked.
  ASSERT_TRUE(ShowsScreen(session, expected));
  // Each key is seen before the next: the window's picture changes, scaled
  // to the whole screen's size and cut at the window's edges.
  const auto changed = [&] {
    // The window's size cannot tell the two states apart here, so a difference from the expected
    // picture stands for full screen.
    return session.WaitForCapture(
        [&](const Capture& window) {
          return xvfb_test::CompareWithScreen(window, expected).mismatches != 0;
        },
        10000);
  };
  // Unlike the test with a window manager, each key is pressed twice, so each one both enters and
  // leaves full screen.
  for (const char* key : {"F11", "alt+Return"}) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(session.Key(key));
    EXPECT_TRUE(changed());
    ASSERT_TRUE(session.Key(key));
    EXPECT_TRUE(ShowsScreen(session, expected));
  }
  EndWithAltQ(session);
  EXPECT_EQ(session.Stderr(), "");
}

}  // namespace
}  // namespace mirvolt
