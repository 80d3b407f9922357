/*
 * Plays scripted keys and clicks into RunMenu through a headless backend and judges the result by
 * screen pixels, the returned choice and the event state. The fixture draws a patterned screen
 * with the menu bar and keeps a copy of it. Run then opens the menu by key or by click, plays the
 * script and checks that the screen is back to that copy. Look steps inside a script record which
 * drop-down and item are visible at that moment, and the tests compare those records after Run
 * returns. Menu, App and Event are globals, so SetUp resets them for each test, while several runs
 * inside one test share them.
 */
#include "ui/menu.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

#include "state/app_state.h"
#include "platform/devices.h"
#include "platform/graphics.h"
#include "platform/headless_backend.h"
#include "ui/events.h"
#include "ui_test_support.h"

namespace mirvolt {
namespace {

using ui_test::Join;
using ui_test::Tap;
using ui_test::Type;
using ui_test::TypeExtended;

// The drop-down and item that the screen shows open and highlighted, read
// from the pixels: the raised title and the red bar with its white text.
struct Shown {
  int menu = 0;  // 0 none, -1 more than one
  int item = 0;  // 0 none, -1 more than one, -2 a bar whose text is wrong
  // Equality lets whole vectors of records be compared in one EXPECT_EQ, and the stream operator
  // makes a mismatch print as menu and item numbers.
  friend bool operator==(const Shown&, const Shown&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Shown& s) {
    return out << "{menu " << s.menu << ", item " << s.item << "}";
  }
};

// Menus and items count from 1, which leaves 0 free for "none". The loops do not stop at the first
// match, so a second raised title or a second red bar, such as one not erased after a move, turns
// the result into -1 instead of passing unnoticed.
Shown ShownOnScreen() {
  Shown shown;
  for (int m = 1; m <= Menu.MenuCount; ++m)
    if (GetPixel(Menu.MenuTitleX[static_cast<size_t>(m)] - 2, 6) == 12)
      shown.menu = shown.menu ? -1 : m;
  // Without exactly one open title there is no x to measure the rows from, so the item stays 0.
  if (shown.menu <= 0) return shown;
  const int x = Menu.MenuTitleX[static_cast<size_t>(shown.menu)];
  for (int i = 1; i <= Menu.MenuItemCount[static_cast<size_t>(shown.menu)]; ++i) {
    // Rows are 12 pixels apart: item 1 starts at y 34, item 2 at 46 and item 8 at 118. The tap
    // positions in the scripts below follow from this.
    const int top = 12 * i + 22;
    // The text starts one pixel further right and down, so this corner belongs to the bar's margin
    // and has its colour whatever the letters are.
    if (GetPixel(x + 14, top) != 2) continue;
    const std::string& entry =
        Menu.MenuTable[static_cast<size_t>(shown.menu)][static_cast<size_t>(i)];
    // The bar is 130 pixels wide: sixteen characters of 8 pixels and a margin of one pixel on each
    // side. The text is compared with the table as it is now, so an entry that was switched but
    // not redrawn gives -2.
    const bool text_right =
        ui_test::ShowsText(x + 15, top + 1, entry, 1, 2, x + 14, top, x + 143, top + 9);
    shown.item = shown.item ? -1 : (text_right ? i : -2);
  }
  return shown;
}

// A difference in length counts too: buffers of 3 and 5 pixels with one mismatch in the common
// part give 3.
size_t PixelsDiffering(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  size_t count = 0;
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) count += a[i] != b[i];
  return count + (a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
}

// Screen columns start at 0, so -1 cannot be mistaken for the x of a click.
constexpr int OpenedByKey = -1;

class MenuRun : public ::testing::Test {
 protected:
  // The order matters: the pattern needs the graphics mode, the bar needs the menu table and goes
  // on top of the pattern, and the copy comes last so that it holds both.
  void SetUp() override {
    InitGraph(DisplayMode::Colour16);
    ResetApplicationState();
    ResetEventState();
    ResetDevices();
    SetUpMenus();
    ui_test::Scribble();
    DrawMenuBar();
    before_ = Screen().pixels;
  }
  // The fixture owns the backend and hands out only a plain pointer, so it is detached here,
  // before the member is destroyed.
  void TearDown() override { SetBackend(nullptr); }

  // A step that records what the screen shows when the script reaches it.
  ScriptStep Look() {
    // The call runs while RunMenu is waiting for input, so it sees the menu still open. Both lists
    // grow together, one entry for each look.
    return step::Call([this] {
      seen_.push_back(ShownOnScreen());
      flags_.push_back(App.ConvToPcFlag);
    });
  }
  // TypeExtended ends with a pause, so the look comes after the menu has had time to act on the
  // key.
  std::vector<ScriptStep> Move(uint8_t scan_code) {
    return Join({TypeExtended(scan_code), {Look()}});
  }

  // Runs the menu as the main loop does after a key (OpenedByKey) or after a
  // click on the bar at (open_x, 10), and checks that the run leaves the
  // screen, the pointer and the saved blocks as they were.
  uint16_t Run(std::vector<ScriptStep> script, int open_x = OpenedByKey) {
    seen_.clear();
    flags_.clear();
    // The opening pause lets the first drop-down be drawn before the
    // script's first step is reached.
    script.insert(script.begin(), step::Pause(ui_test::SettleMs));
    backend_ = std::make_unique<HeadlessBackend>(std::move(script));
    SetBackend(backend_.get());
    // Clears what an earlier run left in the keyboard and mouse. The pointer is shown after this,
    // because the run is expected to end with it visible.
    ResetDevices();
    ShowMouse();
    if (open_x == OpenedByKey) {
      Event.MouseEvent = 0;
      Event.LastKey = 'a';
    } else {
      Event.MouseEvent = 1;
      Event.LastKey = KeyClick;
      SetMousePosition(open_x, 10);
    }
    // Taken after the opening event is complete. LastKey is left out of the comparison below
    // because the menu changes it to the key that ended the run.
    const EventState opened = Event;
    const uint16_t choice = RunMenu();
    EXPECT_EQ(PixelsDiffering(Screen().pixels, before_), 0u) << "the screen was not put back";
    EXPECT_TRUE(MouseVisible());
    EXPECT_EQ(Menu.ShownMenu, NoMenuShown);
    EXPECT_TRUE(Menu.BarSave.empty());
    EXPECT_TRUE(Menu.DropSave.empty());
    EXPECT_EQ(Event.MouseEvent, opened.MouseEvent);
    EXPECT_EQ(Event.MouseX, opened.MouseX);
    EXPECT_EQ(Event.MouseY, opened.MouseY);
    return choice;
  }

  std::unique_ptr<HeadlessBackend> backend_;
  std::vector<uint8_t> before_;
  std::vector<Shown> seen_;
  std::vector<uint8_t> flags_;
};

TEST_F(MenuRun, TheTableHoldsItsEntriesCountsAndMarkers) {
  EXPECT_EQ(Menu.MenuCount, 3);
  EXPECT_EQ(Menu.MenuItemCount[1], 8);
  EXPECT_EQ(Menu.MenuItemCount[2], 8);
  EXPECT_EQ(Menu.MenuItemCount[3], 5);
  EXPECT_EQ(Menu.MenuItemCount[4], 0);
  EXPECT_EQ(Menu.MenuTable[1][8], "Exit       Alt-Q");
  EXPECT_EQ(Menu.MenuTable[1][3], "BRAK");
  EXPECT_EQ(Menu.MenuTable[2][7], "LINIA");
  EXPECT_EQ(Menu.MenuTable[2][8], "Conv. to PC   No");
  EXPECT_EQ(Menu.MenuTable[4][0], "BRAK");
  // Entries are cut to 16 characters, the width of the highlight bar. "Exit       Alt-Q" fills it
  // exactly.
  SetMenuEntry(3, 1, "A text much longer than sixteen");
  EXPECT_EQ(Menu.MenuTable[3][1], "A text much long");
}

TEST_F(MenuRun, AKeyOpensFilePcOnOpenAndEscapeChoosesNothing) {
  EXPECT_EQ(Run(Join({{Look()}, Type(KeyEscape)})), ChoiceNone);
  EXPECT_EQ(seen_, (std::vector<Shown>{{1, 1}}));
  EXPECT_EQ(Event.LastKey, KeyEscape);
}

TEST_F(MenuRun, AClickOnTheBarOpensTheMenuUnderThePointer) {
  // The pairs 119/120 and 379/380 are the last and first columns of neighbouring titles, so a
  // border moved by one pixel fails here.
  const struct {
    int x, menu;
  } cases[] = {{1, 1}, {5, 1}, {119, 1}, {120, 2}, {379, 2}, {380, 3}, {638, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE("click at x " + std::to_string(c.x));
    EXPECT_EQ(Run(Join({{Look()}, Type(KeyEscape)}), c.x), ChoiceNone);
    EXPECT_EQ(seen_, (std::vector<Shown>{{c.menu, 1}}));
  }
}

TEST_F(MenuRun, DownAndUpSkipBlankRowsAndSeparatorsAndWrap) {
  // Each script starts on item 1 of FILE PC. There only items 1, 2 and 8 can be chosen, so Down
  // goes from 2 straight to 8 and then wraps to 1. In SHOW COMMODORE, items 2 and 7 are skipped.
  const struct {
    const char* what;
    std::vector<uint8_t> keys;
    std::vector<Shown> expected;
  } cases[] = {
      {"FILE PC", {KeyDown, KeyDown, KeyDown, KeyUp}, {{1, 2}, {1, 8}, {1, 1}, {1, 8}}},
      {"SHOW COMMODORE",
       {KeyRight, KeyDown, KeyDown, KeyDown, KeyDown, KeyDown, KeyDown, KeyUp, KeyUp},
       {{2, 1}, {2, 3}, {2, 4}, {2, 5}, {2, 6}, {2, 8}, {2, 1}, {2, 8}, {2, 6}}},
      {"OTHER", {KeyLeft, KeyDown, KeyUp}, {{3, 1}, {3, 2}, {3, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<ScriptStep> script;
    for (const uint8_t key : c.keys) script = Join({script, Move(key)});
    EXPECT_EQ(Run(Join({script, Type(KeyEscape)})), ChoiceNone);
    EXPECT_EQ(seen_, c.expected);
  }
}

// 'P' and 'H' have the same byte values as the scan codes of Down and Up, and the menu treats a
// plain byte like an extended one. The Ctrl-P case further down relies on the same overlap with
// Alt-Q.
TEST_F(MenuRun, CapitalPAndHMoveLikeDownAndUp) {
  EXPECT_EQ(
      Run(Join({Type('P'), {Look()}, Type('P'), {Look()}, Type('H'), {Look()}, Type(KeyEscape)})),
      ChoiceNone);
  EXPECT_EQ(seen_, (std::vector<Shown>{{1, 2}, {1, 8}, {1, 2}}));
}

TEST_F(MenuRun, RightAndLeftWrapAndOpenOnTheFirstItem) {
  EXPECT_EQ(Run(Join({Move(KeyDown), Move(KeyRight), Move(KeyRight), Move(KeyRight), Move(KeyLeft),
                      Move(KeyLeft), Type(KeyEscape)})),
            ChoiceNone);
  // The highlight is not remembered per menu: FILE PC is left on item 2 and comes back on item 1.
  EXPECT_EQ(seen_, (std::vector<Shown>{{1, 2}, {2, 1}, {3, 1}, {1, 1}, {3, 1}, {2, 1}}));
}

TEST_F(MenuRun, TheConvToPcEntrySwitchesInPlaceAndTheMenuStaysOpen) {
  // Row 8 of SHOW COMMODORE lies at y 118 to 127.
  const auto script = Join({TypeExtended(KeyRight),
                            TypeExtended(KeyUp),
                            Type(KeyEnter),
                            {Look()},
                            Type(KeyEnter),
                            {Look()},
                            Tap(200, 122),
                            {Look()},
                            Type(KeyEscape)});
  EXPECT_EQ(Run(script), ChoiceNone);
  EXPECT_EQ(seen_, (std::vector<Shown>{{2, 8}, {2, 8}, {2, 8}}));
  // Enter, Enter and the click each flip the flag once, from 0 to 1, 0 and 1, and the run leaves
  // it at 1 for the second run to switch back.
  EXPECT_EQ(flags_, (std::vector<uint8_t>{1, 0, 1}));
  EXPECT_EQ(App.ConvToPcFlag, 1);
  EXPECT_EQ(Menu.MenuTable[2][8], "Conv. to PC  Yes");
  // The next run shows the new text and switches back.
  EXPECT_EQ(Run(Join({TypeExtended(KeyRight),
                      TypeExtended(KeyUp),
                      Type(KeyEnter),
                      {Look()},
                      Type(KeyEscape)})),
            ChoiceNone);
  EXPECT_EQ(App.ConvToPcFlag, 0);
  EXPECT_EQ(Menu.MenuTable[2][8], "Conv. to PC   No");
}

TEST_F(MenuRun, TheFitPictureEntrySwitchesInPlaceAndTheMenuStaysOpen) {
  EXPECT_EQ(Menu.MenuTable[OtherMenu][FitPictureItem], "Fit picture: No");
  // Row 2 of OTHER lies at y 46 to 55; the drop-down opens at x 380.
  const auto script = Join({TypeExtended(KeyLeft),
                            TypeExtended(KeyDown),
                            Type(KeyEnter),
                            {Look()},
                            Tap(400, 50),
                            {Look()},
                            Type(KeyEnter),
                            {Look()},
                            Type(KeyEscape)});
  EXPECT_EQ(Run(script), ChoiceNone);
  // Item 2 rather than -2 means that the highlighted row already showed the new text at each look.
  // Three flips from 0 end at 1.
  EXPECT_EQ(seen_, (std::vector<Shown>{{3, 2}, {3, 2}, {3, 2}}));
  EXPECT_EQ(App.FitPicture, 1);
  EXPECT_EQ(App.ConvToPcFlag, 0) << "the other switch stays";
  EXPECT_EQ(Menu.MenuTable[OtherMenu][FitPictureItem], "Fit picture: Yes");
  // Up from the switch wraps to About, which is still chosen as before.
  EXPECT_EQ(Run(Join({TypeExtended(KeyLeft), TypeExtended(KeyDown), TypeExtended(KeyUp),
                      Type(KeyEnter)})),
            ChoiceAbout);
  EXPECT_EQ(App.FitPicture, 1);
}

TEST_F(MenuRun, ChoicesComeBackAsMenuTimes256PlusItem) {
  // The key left in LastKey is part of the result: a click on an item ends like Enter, and a click
  // outside the drop-down ends like Escape. The outside positions sit right at the border: eight
  // items end at y 129, so 130 is out, and OTHER's five items end at 93, so 94 is out.
  const struct {
    const char* what;
    std::vector<ScriptStep> script;
    int open_x;
    uint16_t choice;
    uint8_t last_key;
  } cases[] = {
      {"Alt-Q", TypeExtended(KeyAltQ), OpenedByKey, ChoiceExit, KeyAltQ},
      {"Ctrl-P", Type(KeyAltQ), OpenedByKey, ChoiceExit, KeyAltQ},
      {"Escape", Type(KeyEscape), OpenedByKey, ChoiceNone, KeyEscape},
      {"Enter on Open", Type(KeyEnter), OpenedByKey, ChoiceOpen, KeyEnter},
      {"Save", Join({TypeExtended(KeyDown), Type(KeyEnter)}), OpenedByKey, ChoiceSave, KeyEnter},
      {"Exit", Join({TypeExtended(KeyUp), Type(KeyEnter)}), OpenedByKey, ChoiceExit, KeyEnter},
      {"Kola Painter", Join({TypeExtended(KeyRight), TypeExtended(KeyDown), Type(KeyEnter)}),
       OpenedByKey, ChoiceKoala, KeyEnter},
      {"Hires",
       Join({TypeExtended(KeyRight), TypeExtended(KeyUp), TypeExtended(KeyUp), Type(KeyEnter)}),
       OpenedByKey, ChoiceHires, KeyEnter},
      {"About", Join({TypeExtended(KeyLeft), Type(KeyEnter)}), OpenedByKey, ChoiceAbout, KeyEnter},
      {"click on Kola Painter", Tap(130, 63), 130, ChoiceKoala, KeyEnter},
      {"click on FLI", Tap(200, 87), 200, ChoiceFli, KeyEnter},
      {"click on another title, then on About", Join({Tap(390, 10), Tap(400, 39)}), 30, ChoiceAbout,
       KeyEnter},
      {"click at the right edge of the clickable area", Tap(156, 36), OpenedByKey, ChoiceOpen,
       KeyEnter},
      {"click on the right margin", Tap(157, 36), OpenedByKey, ChoiceNone, KeyEscape},
      {"click left of the drop-down", Tap(9, 36), OpenedByKey, ChoiceNone, KeyEscape},
      {"click below the clickable area", Tap(50, 130), OpenedByKey, ChoiceNone, KeyEscape},
      {"click far below", Tap(300, 400), OpenedByKey, ChoiceNone, KeyEscape},
      {"click below OTHER's five items", Tap(400, 94), 400, ChoiceNone, KeyEscape},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Run(c.script, c.open_x), c.choice);
    EXPECT_EQ(Event.LastKey, c.last_key);
  }
}

TEST_F(MenuRun, ClicksOnBlankRowsSeparatorsMarginsAndTheOpenTitleChangeNothing) {
  // In FILE PC, after Down to "Save": a blank row, the separator, the top
  // margin (row 0), the last pixel row of the clickable area (a blank row),
  // the open menu's own title, and a long press on a blank row.
  std::vector<uint8_t> after_down;
  // The steps below hold references to these two locals, which works because the script is played
  // inside Run, before they go out of scope.
  std::vector<size_t> changed;
  const auto remember = step::Call([&] { after_down = Screen().pixels; });
  const auto compare =
      step::Call([&] { changed.push_back(PixelsDiffering(Screen().pixels, after_down)); });
  // By the row spacing, y 62 falls in row 3, 110 in row 7, and 25 and 32 in row 0, just above the
  // first item at 34.
  const auto script = Join({TypeExtended(KeyDown),
                            {remember},
                            Tap(50, 62),
                            {Look(), compare},
                            Tap(50, 110),
                            {Look(), compare},
                            Tap(50, 25),
                            {Look(), compare},
                            Tap(50, 32),
                            {Look(), compare},
                            Tap(50, 129),
                            {Look(), compare},
                            Tap(30, 10),
                            {Look(), compare},
                            {step::Move(60, 70), step::Pause(20), step::Press(60, 70),
                             step::Pause(800), step::Release(60, 70), step::Pause(20)},
                            {Look(), compare},
                            Type(KeyEnter)});
  // The closing Enter still returns Save, so none of the seven clicks closed the menu or moved its
  // selection.
  EXPECT_EQ(Run(script), ChoiceSave);
  EXPECT_EQ(seen_, std::vector<Shown>(7, Shown{1, 2}));
  EXPECT_EQ(changed, std::vector<size_t>(7, 0));
}

}  // namespace
}  // namespace mirvolt
