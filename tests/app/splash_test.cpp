// The splash screen at start-up and the About box, drawn and waited on.
#include "app/splash.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <utility>

#include "../ui/ui_run_fixture.h"
#include "../ui/ui_test_support.h"
#include "app/main_screen.h"
#include "app/program.h"
#include "app/stored_pictures.h"
#include "main_loop_test_support.h"
#include "platform/devices.h"
#include "platform/graphics.h"
#include "platform/headless_backend.h"
#include "state/app_state.h"
#include "stored_picture_support.h"
#include "ui/bitmap_font.h"
#include "ui/events.h"
#include "ui/menu.h"
#include "ui/window.h"

namespace mirvolt {
namespace {

namespace fs = std::filesystem;
using ui_test::Join;
using ui_test::Tap;
using ui_test::Type;
using ui_test::TypeExtended;

using Pixels = std::set<std::pair<int, int>>;

// The pixels a text sets: in the built-in font, or in the bitmap font.
Pixels BuiltInTextPixels(int x, int y, std::string_view text) {
  // Each character fills a cell 8 pixels wide, and the top bit of a glyph's row byte is its
  // leftmost pixel. A row byte of 0x81 in the second character of a text at x = 400 therefore adds
  // columns 408 and 415.
  Pixels set;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto glyph = BuiltInGlyph(static_cast<unsigned char>(text[i]));
    for (int row = 0; row < 8; ++row)
      for (int column = 0; column < 8; ++column)
        if (glyph[static_cast<size_t>(row)] & (0x80 >> column))
          set.insert({x + 8 * static_cast<int>(i) + column, y + row});
  }
  return set;
}

// Here the characters have their own widths, so x moves on by the glyph's width plus one free
// column. After a glyph 6 wide at 250, the next one starts at 257. The parameter is a copy, so the
// caller's x stays as it was.
Pixels FontTextPixels(int x, int y, std::string_view text) {
  Pixels set;
  for (const char c : text) {
    const BitmapGlyph glyph = GlyphOf(static_cast<unsigned char>(c));
    for (int row = 0; row < glyph.height; ++row)
      for (int column = 0; column < 16; ++column)
        if (glyph.PixelSet(row, column)) set.insert({x + column, y + row});
    x += glyph.width + 1;
  }
  return set;
}

// True when the text's pixels show `colour` and those of its shadow, one
// pixel down and right, show `shadow` wherever the text does not cover them.
::testing::AssertionResult TextWithShadow(const Pixels& text, int colour, int shadow) {
  // The text is checked in full before its shadow, so a wrong text pixel is reported first, with
  // its position and both colours.
  for (const auto& [x, y] : text)
    if (GetPixel(x, y) != colour)
      return ::testing::AssertionFailure()
             << "(" << x << ", " << y << ") is " << GetPixel(x, y) << ", not " << colour;
  // A shadow pixel that falls on another text pixel is left out, because the text lies over its
  // shadow there and the first loop has already required the text colour.
  for (const auto& [x, y] : text)
    if (!text.contains({x + 1, y + 1}) && GetPixel(x + 1, y + 1) != shadow)
      return ::testing::AssertionFailure() << "shadow (" << x + 1 << ", " << y + 1 << ") is "
                                           << GetPixel(x + 1, y + 1) << ", not " << shadow;
  // With an empty set both loops pass without looking at the screen, so a text that yields no
  // pixels has to fail here.
  if (text.empty()) return ::testing::AssertionFailure() << "no text";
  return ::testing::AssertionSuccess();
}

class SplashTest : public ui_test::UiRunTest {
 protected:
  void SetUp() override {
    UiRunTest::SetUp();
    // The pictures come from the built program's own file.
    StoredPictureProgramFile = MIRVOLT_SCRIPT_EXE;
    // An empty script gives the test a backend without any input. Tests that need keys or calls
    // restart again with their own script.
    Restart({});
    InitGraph(DisplayMode::Colour16);
    SetCommodorePalette();
    // The tests that look for stray drawing compare against the screen as it stands after this
    // call.
    ui_test::Scribble();
  }
  void TearDown() override {
    // The path is a global that outlives the fixture, so it must go back to its default or later
    // tests in the same process would read pictures from the script program.
    StoredPictureProgramFile = RunningProgramFile;
    UiRunTest::TearDown();
  }

  // Runs the event loop on `script`, which starts once the splash has gone,
  // until the script runs out.
  void RunLoop(std::vector<ScriptStep> script) {
    // The pause goes in front of the caller's steps, so their own waits count from the end of the
    // splash and none of their keys can end it early. The script is taken by value, which allows
    // this change and the move below.
    script.insert(script.begin(), step::Pause(ui_test::SplashMs));
    Restart(std::move(script));
    SetUpMenus();
    app_test::RunMainLoopThrough(*backend_);
  }

  // Pixels of the screen that differ from `before` outside the rectangle
  // (x1, y1)-(x2, y2).
  static int ChangedOutside(const std::vector<uint8_t>& before, int x1, int y1, int x2, int y2) {
    // `before` must hold a whole screen of 640 by 480 pixels, stored row by row. The pixel (401,
    // 111) is at 111 * 640 + 401 = 71441.
    int changed = 0;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        const auto i = static_cast<size_t>(y * 640 + x);
        // All four borders belong to the rectangle, so a window from 102 to 500 is passed with
        // exactly these numbers.
        const bool inside = x >= x1 && x <= x2 && y >= y1 && y <= y2;
        changed += !inside && Screen().pixels[i] != before[i];
      }
    return changed;
  }
};

TEST_F(SplashTest, TheSplashShowsEveryElementInItsPlaceAndNoShadow) {
  const std::vector<uint8_t> before = Screen().pixels;
  bool pointer_hidden = false;
  // The call runs while the splash waits and presses no key, so the splash ends by its own time
  // and the test can look at what it left on the screen.
  Restart({step::Call([&] { pointer_hidden = !MouseVisible(); })});
  // The pointer has to be visible beforehand. Otherwise the check during the splash would pass
  // without the splash hiding anything, and the one after it would not show that it was put back.
  ShowMouse();
  ShowSplash();
  EXPECT_TRUE(pointer_hidden) << "while the splash waits";
  EXPECT_TRUE(MouseVisible()) << "after it";

  // The window: light red top and left edges for purple, dark grey bottom
  // and right, a purple face, nothing outside it.
  EXPECT_EQ(GetPixel(102, 200), 10);
  EXPECT_EQ(GetPixel(300, 102), 10);
  EXPECT_EQ(GetPixel(500, 200), 11);
  EXPECT_EQ(GetPixel(300, 350), 11);
  EXPECT_EQ(GetPixel(300, 300), 4);
  EXPECT_EQ(ChangedOutside(before, 102, 102, 500, 350), 0);
  // Picture 1 in a purple sunken frame.
  EXPECT_EQ(GetPixel(130, 160), 0);
  EXPECT_EQ(GetPixel(131, 160), 0);
  EXPECT_EQ(GetPixel(204, 160), 10);
  EXPECT_EQ(GetPixel(160, 202), 10);
  // The picture starts two pixels inside its frame, whose left edge covers columns 130 and 131.
  EXPECT_EQ(picture_test::PixelsNotShown(picture_test::StoredArt(1), 132, 133), 0);
  // The texts and the red sunken frame around the name.
  EXPECT_TRUE(TextWithShadow(BuiltInTextPixels(400, 117, "KESTROVIAN"), 7, 0));
  EXPECT_EQ(GetPixel(230, 190), 0);
  EXPECT_EQ(GetPixel(231, 190), 0);
  EXPECT_EQ(GetPixel(380, 190), 10);
  EXPECT_EQ(GetPixel(300, 202), 10);
  EXPECT_TRUE(TextWithShadow(FontTextPixels(250, 180, "MIRVOLT"), 7, 0));
  EXPECT_TRUE(TextWithShadow(FontTextPixels(334, 180, "v1.0"), 3, 0));
}

TEST_F(SplashTest, WithoutAKeyTheSplashStaysMoreThanTwoAndAtMostThreeSeconds) {
  // The starts lie on, just after and just before a full second as well as between two, since the
  // bounds must hold wherever in a second the splash begins.
  for (const int start : {0, 1, 250, 999, 1000, 1500, 61999}) {
    Restart({});
    // With no input in the script this wait only moves the backend's clock forward. The assertion
    // below makes sure of the starting time, on which the measured length rests.
    backend_->WaitForInput(start);
    ASSERT_EQ(backend_->NowMs(), start);
    ShowSplash();
    const int64_t lasted = backend_->NowMs() - start;
    EXPECT_GT(lasted, 2000) << "from " << start;
    EXPECT_LE(lasted, 3000) << "from " << start;
  }
}

TEST_F(SplashTest, AKeyEndsTheSplashAtOnceAndIsTaken) {
  const struct {
    const char* when;
    int key_at_ms;  // -1: typed before the splash, still in the buffer
  } cases[] = {{"typed before", -1}, {"pressed during", 1200}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.when);
    if (c.key_at_ms < 0) {
      Restart({});
      PushKeyCodes('q');
    } else {
      Restart({step::Pause(c.key_at_ms), step::Key('q')});
    }
    ShowSplash();
    // A key typed beforehand must cost no time at all, so -1 becomes 0. The other key must end the
    // splash at exactly 1200.
    EXPECT_EQ(backend_->NowMs(), std::max(c.key_at_ms, 0));
    // An empty buffer shows that the splash took the key out and did not leave it for the main
    // screen.
    EXPECT_FALSE(KeyPressed());
    EXPECT_EQ(Event.LastKey, 'q');
  }
}

TEST_F(SplashTest, AtStartUpAKeyEndsTheSplashAndTheMainScreenFollowsWithoutAMenu) {
  // The key comes during the start-up slide and waits in the buffer.
  bool main_screen = false;
  int64_t at_ms = 0;
  // The key is sent first and the look at the screen comes 1100 ms later. A splash that ran its
  // full time would last more than 2000 ms and would still be showing then.
  HeadlessBackend backend({step::Key('q'), step::Pause(1100), step::Call([&] {
                             at_ms = NowMs();
                             main_screen = GetPixel(300, 300) == 12 && GetPixel(550, 400) == 0 &&
                                           Menu.ShownMenu == NoMenuShown;
                           }),
                           step::Extended(KeyAltQ)});
  std::ostringstream out, err;
  EXPECT_EQ(RunProgram(backend, ProgramConsole{out, err, {"$ mirvolt"}}), 0);
  EXPECT_TRUE(main_screen);
  EXPECT_LT(at_ms, 1500);
  EXPECT_EQ(out.str(), "MIRVOLT finished ...\n");
}

TEST_F(SplashTest, TheAboutBoxShowsEveryElementAndClosesOnAnyKeyOrClickPuttingTheScreenBack) {
  const auto about = Join({Type('m'), TypeExtended(KeyLeft), Type(KeyEnter)});
  const struct {
    const char* what;
    std::vector<ScriptStep> closing;
  } cases[] = {
      {"a letter", Type('x')},
      {"Escape", Type(KeyEscape)},
      {"Enter", Type(KeyEnter)},
      {"an arrow key", TypeExtended(KeyDown)},
      {"a click inside the box", Tap(200, 230)},
      {"a click outside it", Tap(600, 465)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs fresh state, because the menu choice and mode checked at the end would
    // otherwise carry over from the case before.
    ResetApplicationState();
    std::vector<uint8_t> before, after;
    bool drawn = false;
    RunLoop(Join({{step::Call([&] { before = Screen().pixels; })},
                  about,
                  {step::Call([&] {
                    // Of the four shadow points, the two with an odd x + y (551 and 385) must be
                    // black, and the two with an even sum (512 and 382) must keep their earlier
                    // colour. `before` is indexed here, so the step that fills it must come first
                    // in the script.
                    drawn =
                        GetPixel(102, 200) == 10 && GetPixel(400, 200) == 11 &&
                        GetPixel(120, 240) == 4 &&
                        // The checkered shadow, 10 pixels right and below.
                        GetPixel(401, 150) == 0 && GetPixel(401, 111) == before[111 * 640 + 401] &&
                        GetPixel(113, 272) == 0 && GetPixel(111, 271) == before[271 * 640 + 111] &&
                        GetPixel(185, 165) == 0 && GetPixel(315, 165) == 10 &&
                        TextWithShadow(BuiltInTextPixels(297, 118, "KESTROVIAN"), 7, 0) &&
                        TextWithShadow(FontTextPixels(195, 157, "MIRVOLT"), 7, 0) &&
                        TextWithShadow(FontTextPixels(278, 157, "v1.0"), 3, 0) &&
                        TextWithShadow(BuiltInTextPixels(140, 192, "ZOLT, thank a lot for advice"),
                                       13, 0) &&
                        TextWithShadow(BuiltInTextPixels(175, 205, "in C64 maintenance"), 13, 0) &&
                        TextWithShadow(BuiltInTextPixels(240, 252, "press any key ..."), 10, 11);
                  })},
                  c.closing,
                  {step::Call([&] { after = Screen().pixels; })}}));
    EXPECT_TRUE(drawn);
    // Two empty vectors are equal, so the comparison below would prove nothing if the script had
    // never reached its calls.
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(after, before);
    EXPECT_EQ(App.MenuChoice, ChoiceAbout);
    EXPECT_EQ(App.ConversionMode, ModeColour);
    // An empty block shows that closing the box also released the saved screen area.
    EXPECT_TRUE(WindowSave.block.empty());
  }
}

TEST_F(SplashTest, TheClickThatClosesTheAboutBoxAlsoPressesGreyScaleBeneathIt) {
  std::vector<uint8_t> before;
  // The click at (390, 125) lies within the box and also over the "Grey Scale" button under it. It
  // is the only event that can close the box, so the mode change must come from that same click.
  RunLoop(Join({{step::Call([&] { before = Screen().pixels; })},
                Type('m'),
                TypeExtended(KeyLeft),
                Type(KeyEnter),
                Tap(390, 125)}));
  EXPECT_EQ(App.ConversionMode, ModeGreyScale);
  EXPECT_EQ(GetPixel(460, 128), 8) << "\"Grey Scale\" pressed";
  EXPECT_EQ(GetPixel(460, 108), 15) << "\"Color\" raised";
  // Apart from the mode buttons the screen is as it was before the box.
  ASSERT_FALSE(before.empty());
  // The rectangle takes in both mode buttons, the only place where a difference is expected.
  EXPECT_EQ(ChangedOutside(before, 350, 100, 470, 155), 0);
}

}  // namespace
}  // namespace mirvolt
