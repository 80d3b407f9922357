// The viewer in a real window on a private X server: a Koala picture opened
// through the menus with the keyboard of the X server, shown at 320 x 200
// and the main screen back at 640 x 480, each compared colour for colour
// with the frame the headless run draws for the same steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "../commodore/viewer_test_support.h"
#include "../support/xvfb_session.h"
#include "../ui/ui_test_support.h"
#include "platform/sdl_view.h"
#include "ui/events.h"

namespace mirvolt {
namespace {

using ui_test::Join;
using ui_test::Type;
using ui_test::TypeExtended;
using xvfb_test::Capture;
using xvfb_test::XvfbSession;

// Waits until the window shows `expected`; on failure says how it differs.
::testing::AssertionResult ShowsScreen(XvfbSession& session, const Framebuffer& expected) {
  std::optional<Capture> last;
  const auto same = [&](const Capture& window) {
    return xvfb_test::CompareWithScreen(window, expected).mismatches == 0;
  };
  if (session.WaitForCapture(same, 15000, &last)) return ::testing::AssertionSuccess();
  if (!last) return ::testing::AssertionFailure() << "the window could not be captured";
  const auto difference = xvfb_test::CompareWithScreen(*last, expected);
  return ::testing::AssertionFailure()
         << difference.mismatches << " pixels differ; " << difference.first;
}

// Crisp: every window position in the picture area shows the colour of the
// screen pixel under it or of a neighbour (where rounding puts an edge), and
// never a blend of two.
::testing::AssertionResult Crisp(const Capture& window, const Framebuffer& screen) {
  const ViewRect area = PictureArea(window.width, window.height);
  const auto colour = [&](int x, int y) {
    x = std::clamp(x, 0, screen.width - 1);
    y = std::clamp(y, 0, screen.height - 1);
    const auto rgb = ShownColour(screen, screen.pixels[static_cast<size_t>(y * screen.width + x)]);
    return uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | uint32_t{rgb[2]};
  };
  for (int wy = area.y; wy < area.y + area.height; ++wy)
    for (int wx = area.x; wx < area.x + area.width; ++wx) {
      const ScreenPoint at = WindowToScreen(wx, wy, area, screen.width, screen.height);
      bool found = false;
      for (int dy = -1; dy <= 1 && !found; ++dy)
        for (int dx = -1; dx <= 1 && !found; ++dx)
          found = window.At(wx, wy) == colour(at.x + dx, at.y + dy);
      if (!found)
        return ::testing::AssertionFailure()
               << "window (" << wx << ", " << wy << ") over screen pixel (" << at.x << ", " << at.y
               << ") shows a colour of no pixel near it";
    }
  return ::testing::AssertionSuccess();
}

TEST(ViewerWindow, AKoalaPictureShowsAt320x200AndTheMainScreenComesBack) {
  XvfbSession session;
  ASSERT_TRUE(session.Started()) << session.Error();
  viewer_test::WriteFile(session.Pictures() / "SUNSET.KOA",
                         viewer_test::KoalaFile(viewer_test::RandomMulticolour(31), true));

  // SHOW COMMODORE, "Kola Painter", the one file, then any key.
  const auto choose = Join(
      {Type('m'), TypeExtended(KeyRight), TypeExtended(KeyDown), Type(KeyEnter), Type(KeyEnter)});
  const Framebuffer main_screen = xvfb_test::HeadlessMainScreen(session.Pictures());
  const Framebuffer viewer = xvfb_test::HeadlessMainScreen(session.Pictures(), choose);
  const Framebuffer back =
      xvfb_test::HeadlessMainScreen(session.Pictures(), Join({choose, Type('x')}));
  ASSERT_EQ(viewer.mode, DisplayMode::Colour256);
  ASSERT_EQ(viewer.width, 320);
  ASSERT_EQ(back.mode, DisplayMode::Colour16);
  ASSERT_TRUE(back.pixels == main_screen.pixels) << "headless: the main screen as before";

  ASSERT_TRUE(session.StartProgram(xvfb_test::ProgramPath()));
  ASSERT_TRUE(session.WaitForWindow()) << session.Stderr();
  ASSERT_TRUE(ShowsScreen(session, main_screen)) << "main screen";
  for (const char* key : {"m", "Right", "Down", "Return", "Return"}) ASSERT_TRUE(session.Key(key));
  EXPECT_TRUE(ShowsScreen(session, viewer)) << "the picture at 320 x 200";
  const auto shown = session.CaptureWindow();
  ASSERT_TRUE(shown.has_value());
  const ViewRect area = PictureArea(shown->width, shown->height);
  EXPECT_EQ(area.width * 3, area.height * 4) << "4:3, as a monitor showed 320 x 200";
  EXPECT_TRUE(Crisp(*shown, viewer));
  ASSERT_TRUE(session.Key("x"));
  EXPECT_TRUE(ShowsScreen(session, back)) << "the main screen again at 640 x 480";

  EXPECT_TRUE(session.Key("alt+q"));
  ASSERT_TRUE(session.WaitForExit());
  EXPECT_EQ(session.ExitCode(), 0) << session.Stderr();
  EXPECT_EQ(session.Stdout(), "MIRVOLT finished ...\n");
  EXPECT_TRUE(session.ScratchFolders().empty());
}

}  // namespace
}  // namespace mirvolt
