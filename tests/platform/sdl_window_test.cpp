// The real program in a real window on a private X server, driven through
// the X server as a user's keyboard and mouse would drive it.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "../support/x_cursor.h"
#include "../support/xvfb_session.h"
#include "../ui/ui_test_support.h"
#include "platform/sdl_view.h"
#include "ui/events.h"

namespace mirvolt {
namespace {

using xvfb_test::Capture;
using xvfb_test::XvfbSession;

TEST(SdlWindow, ShowsTheHeadlessMainScreenPixelForPixelAndAltQEndsIt) {
  XvfbSession session;
  ASSERT_TRUE(session.Started()) << session.Error();
  const Framebuffer expected = xvfb_test::HeadlessMainScreen(session.Pictures());
  ASSERT_EQ(expected.mode, DisplayMode::Colour16);

  ASSERT_TRUE(session.StartProgram(xvfb_test::ProgramPath()));
  ASSERT_TRUE(session.WaitForWindow()) << session.Diagnostics();
  std::optional<Capture> last;
  const bool same = session.WaitForCapture(
      [&](const Capture& window) {
        return xvfb_test::CompareWithScreen(window, expected).mismatches == 0;
      },
      15000, &last);
  ASSERT_TRUE(last.has_value());
  const auto difference = xvfb_test::CompareWithScreen(*last, expected);
  EXPECT_TRUE(same) << difference.mismatches << " pixels differ; " << difference.first;

  EXPECT_TRUE(session.Key("alt+q"));
  ASSERT_TRUE(session.WaitForExit());
  EXPECT_EQ(session.ExitCode(), 0) << session.Stderr();
  EXPECT_EQ(session.Stdout(), "MIRVOLT finished ...\n");
  EXPECT_TRUE(session.ScratchFolders().empty());
}

// Waits until the window shows `expected`; on failure says how it differs.
::testing::AssertionResult ShowsScreen(XvfbSession& session, const Framebuffer& expected,
                                       int timeout_ms = 15000) {
  std::optional<Capture> last;
  if (session.WaitForCapture(
          [&](const Capture& window) {
            return xvfb_test::CompareWithScreen(window, expected).mismatches == 0;
          },
          timeout_ms, &last))
    return ::testing::AssertionSuccess();
  if (!last) return ::testing::AssertionFailure() << "the window could not be captured";
  const auto difference = xvfb_test::CompareWithScreen(*last, expected);
  return ::testing::AssertionFailure()
         << difference.mismatches << " pixels differ; " << difference.first;
}

// Inside the FLI offset's left button, which adds one to the offset.
constexpr int OffsetLeftX = 370, OffsetLeftY = 417;

TEST(SdlWindow, EveryClickOfAQuickSeriesCounts) {
  // Five clicks 25 ms apart, and five 1 ms apart, faster than any hand:
  // each one moves the offset, as five separate headless taps do.
  std::vector<ScriptStep> taps;
  for (int i = 0; i < 5; ++i) {
    const auto tap = ui_test::Tap(OffsetLeftX, OffsetLeftY);
    taps.insert(taps.end(), tap.begin(), tap.end());
  }
  XvfbSession session;
  ASSERT_TRUE(session.Started()) << session.Error();
  const Framebuffer at_start = xvfb_test::HeadlessMainScreen(session.Pictures());
  const Framebuffer after_five = xvfb_test::HeadlessMainScreen(session.Pictures(), taps);
  taps.insert(taps.end(), taps.begin(), taps.end());
  const Framebuffer after_ten = xvfb_test::HeadlessMainScreen(session.Pictures(), taps);

  ASSERT_TRUE(session.StartProgram(xvfb_test::ProgramPath()));
  ASSERT_TRUE(session.WaitForWindow()) << session.Diagnostics();
  ASSERT_TRUE(ShowsScreen(session, at_start));
  ASSERT_TRUE(session.Move(OffsetLeftX, OffsetLeftY));
  const auto series = [&](const std::string& delay_ms) {
    const auto result = session.Xdotool({"click", "--repeat", "5", "--delay", delay_ms, "1"});
    return result.finished && result.exit_code == 0;
  };
  ASSERT_TRUE(series("25"));
  EXPECT_TRUE(ShowsScreen(session, after_five)) << "five clicks 25 ms apart";
  ASSERT_TRUE(series("1"));
  EXPECT_TRUE(ShowsScreen(session, after_ten)) << "five more clicks 1 ms apart";

  EXPECT_TRUE(session.Key("alt+q"));
  ASSERT_TRUE(session.WaitForExit());
  EXPECT_EQ(session.ExitCode(), 0) << session.Stderr();
}

TEST(SdlWindow, ClicksAndKeysMadeWhileTheProgramIsBusyAreTakenInTheirOrder) {
  // OTHER opened with a click, "Fit picture" switched with a click and the
  // menu left with Escape, all while the program cannot take them in (as
  // when it is busy): the click on the entry still comes before the Escape.
  // OTHER opened once more shows the switched entry.
  constexpr int OtherX = 400, TitleY = 10, FitPictureY = 50;
  XvfbSession session;
  ASSERT_TRUE(session.Started()) << session.Error();
  const Framebuffer at_start = xvfb_test::HeadlessMainScreen(session.Pictures());
  const Framebuffer switched = xvfb_test::HeadlessMainScreen(
      session.Pictures(),
      ui_test::Join({ui_test::Tap(OtherX, TitleY), ui_test::Tap(OtherX, FitPictureY),
                     ui_test::Type(KeyEscape), ui_test::Tap(OtherX, TitleY)}));

  ASSERT_TRUE(session.StartProgram(xvfb_test::ProgramPath()));
  ASSERT_TRUE(session.WaitForWindow()) << session.Diagnostics();
  ASSERT_TRUE(ShowsScreen(session, at_start));
  ASSERT_TRUE(session.Xdotool({"windowfocus", "--sync", session.WindowId()}).finished);
  std::vector<std::string> inputs;
  for (const int y : {TitleY, FitPictureY}) {
    const auto [x, window_y] = session.WindowPoint(OtherX, y);
    for (const std::string& word : {std::string("mousemove"), std::string("--window"),
                                    session.WindowId(), std::to_string(x),
                                    std::to_string(window_y), std::string("click"),
                                    std::string("1")})
      inputs.push_back(word);
  }
  inputs.insert(inputs.end(), {"key", "Escape"});
  session.Signal(SIGSTOP);
  const auto sent = session.Xdotool(inputs);
  session.Signal(SIGCONT);
  ASSERT_TRUE(sent.finished && sent.exit_code == 0) << sent.out;
  ASSERT_TRUE(ShowsScreen(session, at_start)) << "the menu is left";
  ASSERT_TRUE(session.Click(OtherX, TitleY));
  EXPECT_TRUE(ShowsScreen(session, switched)) << "\"Fit picture\" is switched";

  EXPECT_TRUE(session.Key("Escape"));
  EXPECT_TRUE(session.Key("alt+q"));
  ASSERT_TRUE(session.WaitForExit()) << session.Diagnostics();
  EXPECT_EQ(session.ExitCode(), 0) << session.Stderr();
}

TEST(SdlWindow, ThePointerIsTheProgramsArrowAsTheSystemCursorShownAndHiddenWithTheProgram) {
  XvfbSession session;
  ASSERT_TRUE(session.Started()) << session.Error();
  const Framebuffer main_screen = xvfb_test::HeadlessMainScreen(session.Pictures());
  ASSERT_TRUE(session.StartProgram(xvfb_test::ProgramPath()));
  ASSERT_TRUE(session.WaitForWindow()) << session.Diagnostics();
  // The start-up hides the pointer until the main screen shows it. The
  // X server's own pointer starts in the middle of its screen, over the
  // window.
  std::optional<xvfb_test::CursorImage> cursor = xvfb_test::ReadCursor(session.Display());
  ASSERT_TRUE(cursor.has_value());
  EXPECT_TRUE(cursor->Invisible()) << cursor->width << " x " << cursor->height;
  ASSERT_TRUE(ShowsScreen(session, main_screen));

  // The arrow at the window's scale (2: 1280 x 960 on this server), its tip
  // at the pointer.
  ASSERT_EQ(session.WindowWidth(), 1280);
  const std::vector<uint32_t> arrow = PointerImage(2);
  cursor = xvfb_test::ReadCursor(session.Display());
  ASSERT_TRUE(cursor.has_value());
  EXPECT_EQ(cursor->width, PointerWidth * 2);
  EXPECT_EQ(cursor->height, PointerHeight * 2);
  EXPECT_EQ(cursor->hot_x, 0);
  EXPECT_EQ(cursor->hot_y, 0);
  EXPECT_TRUE(cursor->pixels == arrow) << "the cursor is not the program's arrow";

  EXPECT_TRUE(session.Key("alt+q"));
  ASSERT_TRUE(session.WaitForExit());
  EXPECT_EQ(session.ExitCode(), 0) << session.Stderr();
}

TEST(SdlWindow, HangUpQuitAndTerminateEndAsAltQDoesAndLeaveNoScratchFolder) {
  for (const int signal_number : {SIGHUP, SIGQUIT, SIGTERM}) {
    SCOPED_TRACE(::strsignal(signal_number));
    XvfbSession session;
    ASSERT_TRUE(session.Started()) << session.Error();
    ASSERT_TRUE(session.StartProgram(xvfb_test::ProgramPath()));
    ASSERT_TRUE(session.WaitForWindow()) << session.Diagnostics();
    ASSERT_TRUE(ShowsScreen(session, xvfb_test::HeadlessMainScreen(session.Pictures())));
    ASSERT_EQ(session.ScratchFolders().size(), 1u);
    session.Signal(signal_number);
    ASSERT_TRUE(session.WaitForExit());
    EXPECT_EQ(session.TermSignal(), 0);
    EXPECT_EQ(session.ExitCode(), 0) << session.Stderr();
    EXPECT_EQ(session.Stdout(), "MIRVOLT finished ...\n");
    EXPECT_EQ(session.Stderr(), "");
    EXPECT_TRUE(session.ScratchFolders().empty());
  }
}

TEST(SdlWindow, ALostDisplayEndsWithOneLineAndLeavesNoScratchFolder) {
  // The X server killed, and the window's connection closed from outside
  // (xdotool windowkill, as xkill does).
  for (const bool kill_server : {true, false}) {
    SCOPED_TRACE(kill_server ? "X server killed" : "window killed");
    XvfbSession session;
    ASSERT_TRUE(session.Started()) << session.Error();
    ASSERT_TRUE(session.StartProgram(xvfb_test::ProgramPath()));
    ASSERT_TRUE(session.WaitForWindow()) << session.Diagnostics();
    ASSERT_TRUE(ShowsScreen(session, xvfb_test::HeadlessMainScreen(session.Pictures())));
    ASSERT_EQ(session.ScratchFolders().size(), 1u);
    if (kill_server) {
      session.KillServer();
    } else {
      const auto killed = session.Xdotool({"windowkill", session.WindowId()});
      ASSERT_TRUE(killed.finished && killed.exit_code == 0);
    }
    ASSERT_TRUE(session.WaitForExit()) << session.Diagnostics();
    EXPECT_EQ(session.TermSignal(), 0);
    EXPECT_NE(session.ExitCode(), 0);
    EXPECT_EQ(session.Stdout(), "");
    EXPECT_EQ(session.Stderr(), "mirvolt: lost the connection to the display\n");
    EXPECT_TRUE(session.ScratchFolders().empty());
  }
}

}  // namespace
}  // namespace mirvolt
