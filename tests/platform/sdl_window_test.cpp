// The real program in a real window on a private X server, driven through
// the X server as a user's keyboard and mouse would drive it.
#include <gtest/gtest.h>

#include "../support/xvfb_session.h"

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

}  // namespace
}  // namespace mirvolt
