// The real program in a real window on a private X server, driven through
// the X server as a user's keyboard and mouse would drive it.
#include <gtest/gtest.h>

#include <string>

#include "../support/xvfb_session.h"
#include "../ui/ui_test_support.h"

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
  ASSERT_TRUE(session.WaitForWindow()) << session.Stderr();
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
  return ::testing::AssertionFailure() << difference.mismatches << " pixels differ; "
                                       << difference.first;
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
  ASSERT_TRUE(session.WaitForWindow()) << session.Stderr();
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

}  // namespace
}  // namespace mirvolt
