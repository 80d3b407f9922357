/*
 * Runs the file selector on real files and checks both what it draws and what it returns. A test
 * creates files, builds a script of keys, clicks and check steps, and hands it to Select, which
 * runs SelectFile and compares the screen before and after. The check steps run while the selector
 * is open, so they store their results in list_checks_ or in local flags, which are examined once
 * it has returned. A few tests call the folder reading, sorting and message helpers directly. The
 * last ones start the whole program and reach the selector through its menu.
 */
#include "ui/file_selector.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "state/app_state.h"
#include "app/program.h"
#include "platform/devices.h"
#include "platform/graphics.h"
#include "platform/headless_backend.h"
#include "ui/events.h"
#include "ui/menu.h"
#include "ui_run_fixture.h"
#include "ui_test_support.h"

namespace mirvolt {
namespace {

namespace fs = std::filesystem;
using ui_test::Join;
using ui_test::Tap;
using ui_test::Type;
using ui_test::TypeExtended;

// Points inside the selector's buttons and rows.
constexpr int PageUpX = 137, PageUpY = 110;
constexpr int PageDownX = 137, PageDownY = 200;
constexpr int LineUpX = 137, LineUpY = 134;
constexpr int LineDownX = 137, LineDownY = 176;
constexpr int HomeX = 175, HomeY = 103;
constexpr int EndX = 175, EndY = 208;
constexpr int EnterX = 197, EnterY = 153;
constexpr int EscapeX = 197, EscapeY = 173;
// Takes a 0-based row and gives a point five pixels below its top edge. Row 4 gives 151, inside
// the bar that ListShows reads from 146 to 156.
int RowY(int row) { return 12 * row + 103; }

// True when the ten rows of the list show `names` (at most ten, the rest of
// the rows empty) with the cursor bar on row `cursor`.
::testing::AssertionResult ListShows(const std::vector<std::string>& names, int cursor) {
  // Goes through all ten rows even when fewer names are given, so text left over in an empty row
  // is caught too.
  for (int row = 0; row < 10; ++row) {
    const int top = 12 * row + 98;
    // The cursor is a 0-based row here, while Expect takes 1-based name numbers and converts them.
    // With a value outside 0 to 9 no row is expected to carry the bar.
    const bool on_cursor = row == cursor;
    const int background = on_cursor ? 5 : 6;
    const std::string name =
        row < static_cast<int>(names.size()) ? names[static_cast<size_t>(row)] : "";
    // Text is expected in colour 7 on 5 under the cursor and in 13 on 6 elsewhere. The rectangle
    // is the row's own bar, 11 lines high in a pitch of 12, so the line between two bars is not
    // looked at.
    if (!ui_test::ShowsText(50, top + 2, name, on_cursor ? 7 : 13, background, 48, top, 116,
                            top + 10))
      return ::testing::AssertionFailure() << "row " << row << " does not show \"" << name << "\""
                                           << (on_cursor ? " under the cursor" : "");
  }
  return ::testing::AssertionSuccess();
}

// Fixture for running the selector from a script. Select does the run, Expect makes the steps that
// look at the list meanwhile, and list_checks_ carries their results from one to the other.
class SelectorRun : public ui_test::UiRunTest {
 protected:
  void SetUp() override {
    UiRunTest::SetUp();
    InitGraph(DisplayMode::Colour16);
    ResetDevices();
  }

  // Each file holds its own name as content. The temporary stream closes at the end of its
  // statement, so the files are complete on disk before the selector reads the folder.
  void MakeFiles(const std::vector<std::string>& names) {
    for (const auto& name : names) std::ofstream(folder_ / name) << name;
  }

  // The names N01, N02, ... with extension .KOA; the list shows them
  // without it, after the parent folder.
  std::vector<std::string> Numbered(int count) {
    // The parent folder takes the first place, so the result has count + 1 entries and file k is
    // entry k + 1: with 25 files, N25 is entry 26.
    std::vector<std::string> names = {"[..]"};
    for (int i = 1; i <= count; ++i) {
      char name[16];
      // The width is fixed within one list so that the sorted order is also the numeric order.
      // With two digits, N100 would sort before N11.
      std::snprintf(name, sizeof name, count > 99 ? "N%04d" : "N%02d", i);
      names.push_back(name);
      MakeFiles({names.back() + ".KOA"});
    }
    return names;
  }

  // A step that checks the list when the script reaches it: the names shown
  // are `first` and those after it, and the cursor is on name `cursor`
  // (both 1-based numbers into `all`).
  ScriptStep Expect(const std::vector<std::string>& all, int first, int cursor) {
    // Captures `all` by reference, so the vector has to outlive the run of the script; passing a
    // temporary would leave the step with a dangling reference. The other numbers are copied.
    return step::Call([this, &all, first, cursor] {
      const auto begin = all.begin() + (first - 1);
      // Cuts out the page that should be visible, at most ten names. With 26 entries and first =
      // 17 it takes entries 17 to 26, and cursor 26 becomes row 26 - 17 = 9, the last one.
      const std::vector<std::string> rows(begin,
                                          begin + std::min<ptrdiff_t>(10, all.end() - begin));
      list_checks_.push_back(ListShows(rows, cursor - first)
                             << " (expected names " << first << " on, cursor on " << cursor << ")");
    });
  }

  // Runs the selector on a scribbled screen and checks that it puts the
  // screen and the pointer back.
  std::string Select(std::string_view pattern, std::vector<ScriptStep> script) {
    // Results of an earlier Select in the same test are dropped here, so a test has to look at
    // them before it calls Select again.
    list_checks_.clear();
    // Puts the settling time ahead of the caller's steps, so that a check placed first does not
    // run at the very start.
    script.insert(script.begin(), step::Pause(ui_test::SettleMs));
    Restart(std::move(script));
    ShowMouse();
    // The screen gets a pattern before the copy is taken, because on a plain background a box that
    // is not fully restored could go unnoticed.
    ui_test::Scribble();
    const std::vector<uint8_t> before = Screen().pixels;
    std::string result = SelectFile(pattern);
    EXPECT_TRUE(Screen().pixels == before) << "the screen under the box was not put back";
    EXPECT_TRUE(MouseVisible());
    // The steps ran inside SelectFile, so their results are reported only now, after the selector
    // has closed.
    for (const auto& check : list_checks_) EXPECT_TRUE(check);
    return result;
  }

  // One result for each Expect step that was reached, in order. A step the script never gets to
  // adds nothing and would pass silently, which is why the tests also compare the size with the
  // number of steps.
  std::vector<::testing::AssertionResult> list_checks_;
};

TEST_F(SelectorRun, NamesAreSortedAndEnterReturnsTheOneUnderTheCursor) {
  MakeFiles({"B.KOA", "A.KOA", "C.KOA"});
  // The parent folder first, the cursor on the first file.
  const std::vector<std::string> names = {"[..]", "A", "B", "C"};
  EXPECT_EQ(Select("*.KOA", Join({{Expect(names, 1, 2)}, Type(KeyEnter)})), "A");
  EXPECT_EQ(list_checks_.size(), 1u);
  EXPECT_EQ(App.ViewerSkipped, 0);
}

TEST_F(SelectorRun, WithThreeNamesTheMovesStayOnTheList) {
  MakeFiles({"B.KOA", "A.KOA", "C.KOA"});
  const std::vector<std::string> n = {"[..]", "A", "B", "C"};
  // Four entries fit into the ten rows, so nothing scrolls: the first name shown stays 1 in all
  // nine checks, and the moves stop at entries 1 and 4. Clicks on rows without a name leave the
  // cursor alone and do not close the selector.
  const auto script = Join({TypeExtended(KeyEnd),
                            {Expect(n, 1, 4)},
                            TypeExtended(KeyDown),
                            {Expect(n, 1, 4)},
                            TypeExtended(KeyHome),
                            {Expect(n, 1, 1)},
                            TypeExtended(KeyUp),
                            {Expect(n, 1, 1)},
                            TypeExtended(KeyPageDown),
                            {Expect(n, 1, 4)},
                            TypeExtended(KeyPageUp),
                            {Expect(n, 1, 1)},
                            // The fifth row and the last row hold no name.
                            Tap(60, RowY(4)),
                            {Expect(n, 1, 1)},
                            Tap(60, RowY(9)),
                            {Expect(n, 1, 1)},
                            // A key that means nothing here.
                            Type('x'),
                            {Expect(n, 1, 1)},
                            Type(KeyEscape)});
  EXPECT_EQ(Select("*.KOA", script), NoName);
  EXPECT_EQ(list_checks_.size(), 9u);
}

TEST_F(SelectorRun, WithTwentyFiveNamesTheKeysPageAndScroll) {
  const auto n = Numbered(25);
  std::vector<ScriptStep> script;
  // A page moves by nine, so one name stays in view. From first = 1 Page Down gives 10, with the
  // cursor on the last row, 19. The next page would start at 19, but 26 entries allow no start
  // after 26 - 9 = 17. Page Up goes from 17 to 8 and puts the cursor on the top row. 'P' acts as
  // Down because both arrive as the same LastKey.
  const struct {
    std::vector<ScriptStep> input;
    int first, cursor;
  } moves[] = {
      {TypeExtended(KeyPageDown), 10, 19},
      {TypeExtended(KeyPageDown), 17, 26},
      {TypeExtended(KeyPageUp), 8, 8},
      {TypeExtended(KeyEnd), 17, 26},
      {TypeExtended(KeyHome), 1, 1},
      {TypeExtended(KeyUp), 1, 1},
      {Type('P'), 1, 2},
      {TypeExtended(KeyDown), 1, 3},
  };
  for (const auto& m : moves) script = Join({script, m.input, {Expect(n, m.first, m.cursor)}});
  // Down to row 10, then one more scrolls by one with the cursor staying on
  // row 10; Up back to row 1 and once more scrolls back, then stops.
  for (int i = 0; i < 7; ++i) script = Join({script, TypeExtended(KeyDown)});
  // The moves above end on entry 3, so seven Downs lead to entry 10 without scrolling. The eighth
  // shifts the list to start at 2 with the cursor on entry 11.
  script = Join({script, {Expect(n, 1, 10)}, TypeExtended(KeyDown), {Expect(n, 2, 11)}});
  // Nine Ups take the cursor from entry 11 to entry 2, the top row of a list starting at 2. Only
  // the tenth scrolls back to entry 1.
  for (int i = 0; i < 9; ++i) script = Join({script, TypeExtended(KeyUp)});
  script = Join({script,
                 {Expect(n, 2, 2)},
                 TypeExtended(KeyUp),
                 {Expect(n, 1, 1)},
                 TypeExtended(KeyUp),
                 {Expect(n, 1, 1)},
                 TypeExtended(KeyEnd),
                 TypeExtended(KeyDown),
                 {Expect(n, 17, 26)},
                 Type(KeyEnter)});
  // The pattern is in lower case while the files end in .KOA, so this run also relies on matching
  // without regard to letter case.
  EXPECT_EQ(Select("*.koa", script), "N25");
  // Eight from the table of moves, two on the way down, and four on the way back and at the end.
  EXPECT_EQ(list_checks_.size(), 14u);
}

TEST_F(SelectorRun, TheButtonsMoveAsTheKeysDo) {
  const auto n = Numbered(25);
  // Each row goes on from the one before. Line up at (8, 8) has the cursor on the top row, so the
  // list scrolls to 7 with it; line down then moves only the cursor, to 8.
  const struct {
    int x, y, first, cursor;
  } clicks[] = {
      {PageDownX, PageDownY, 10, 19}, {EndX, EndY, 17, 26},         {PageUpX, PageUpY, 8, 8},
      {LineUpX, LineUpY, 7, 7},       {LineDownX, LineDownY, 7, 8}, {HomeX, HomeY, 1, 1},
  };
  std::vector<ScriptStep> script;
  for (const auto& c : clicks)
    script = Join({script, Tap(c.x, c.y), {Expect(n, c.first, c.cursor)}});
  // Home left the cursor on the parent folder, which Enter would open instead of returning a name.
  // One Down brings it to N01.
  EXPECT_EQ(Select("*.KOA", Join({script, TypeExtended(KeyDown), Tap(EnterX, EnterY)})), "N01");
  EXPECT_EQ(list_checks_.size(), 6u);
}

TEST_F(SelectorRun, EscapeAndTheEscapeButtonChooseNothing) {
  MakeFiles({"A.KOA"});
  const std::vector<ScriptStep> ways[] = {Type(KeyEscape), Tap(EscapeX, EscapeY)};
  for (const auto& way : ways) {
    // Cleared for each round, since the 1 left by the first way out would make the check pass for
    // the second.
    App.ViewerSkipped = 0;
    EXPECT_EQ(Select("*.KOA", way), NoName);
    EXPECT_EQ(App.ViewerSkipped, 1);
  }
}

TEST_F(SelectorRun, AClickOnANameChoosesItAfterShowingItHighlighted) {
  MakeFiles({"E.KOA", "D.KOA", "C.KOA", "B.KOA", "A.KOA"});
  const std::vector<std::string> n = {"[..]", "A", "B", "C", "D", "E"};
  // The rows are 12 pixels apart. The first y is 121, one above the third bar at 122, and still
  // counts as the second row. The last y is 168, the bottom line of the sixth bar, which starts at
  // 158.
  const struct {
    int y, cursor;
    const char* name;
  } cases[] = {
      {12 * 2 + 97, 2, "A"},  // above the third bar, still the second row
      {RowY(3), 4, "C"},
      {12 * 5 + 108, 6, "E"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The check comes after the click's last pause, within the short pause
    // that shows the chosen name.
    EXPECT_EQ(Select("*.KOA", Join({Tap(60, c.y), {Expect(n, 1, c.cursor)}})), c.name);
    EXPECT_EQ(list_checks_.size(), 1u);
  }
}

TEST_F(SelectorRun, NothingMatchingShowsTheNoFilesFoundBoxThenTheFoldersToGoTo) {
  // The box appears when no file matches, even if folders are there whose names fit the pattern.
  // With no file to start on, the cursor then goes to entry 1.
  const struct {
    const char* what;
    std::vector<std::string> files;
    std::vector<std::string> folders;
    std::vector<ScriptStep> close;
    std::vector<std::string> rows;
  } cases[] = {
      {"an empty folder", {}, {}, Type('a'), {"[..]"}},
      {"other kinds of file", {"PICTURE.BMP", "koa.txt"}, {}, Tap(100, 100), {"[..]"}},
      {"only folders match",
       {},
       {"ALBUM.KOA", "old.koa"},
       Type(KeyEnter),
       {"[..]", "[ALBUM.KOA]", "[old.koa]"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one folder, so whatever the case before left is removed first.
    for (const auto& entry : fs::directory_iterator(folder_)) fs::remove_all(entry.path());
    MakeFiles(c.files);
    for (const auto& name : c.folders) fs::create_directory(folder_ / name);
    bool box_shown = false;
    const auto look = step::Call([&] {
      // Red window, the message in yellow on it.
      box_shown = GetPixel(60, 80) == 2 &&
                  ui_test::ShowsText(70, 110, "'*.KOA' No files found", 7, 2, 66, 106, 250, 121);
    });
    App.ViewerSkipped = 0;
    // The key or click in c.close only closes the box. In the last case it is Enter, yet the list
    // still opens with the cursor on the parent folder instead of going there.
    EXPECT_EQ(Select("*.KOA", Join({{look}, c.close, {Expect(c.rows, 1, 1)}, Type(KeyEscape)})),
              NoName);
    EXPECT_TRUE(box_shown);
    EXPECT_EQ(App.ViewerSkipped, 1);
  }
}

TEST_F(SelectorRun, MatchesIgnoreLetterCaseAndTheFilesFollowTheFolders) {
  // Needs a file system that keeps sunset.koa and SUNSET.KOA apart. The file named just "koa" has
  // no dot and so does not match.
  MakeFiles({"sunset.koa", "SUNSET.KOA", "Other.Koa", "9lives.kOA", "notes.txt", "koa"});
  fs::create_directory(folder_ / "folder.koa");
  // Two files of one name but for letter case show their whole names.
  const std::vector<std::string> n = {"[..]",  "[folder.koa]", "9lives",
                                      "Other", "SUNSET.KOA",   "sunset.koa"};
  // End lands on "sunset.koa". The extension is shown there only to tell the two files apart; the
  // result comes back without it.
  EXPECT_EQ(Select("*.KOA", Join({{Expect(n, 1, 3)}, TypeExtended(KeyEnd), Type(KeyEnter)})),
            "sunset");
  EXPECT_EQ(list_checks_.size(), 1u);
}

TEST_F(SelectorRun, SeveralPatternsListEveryMatchWithoutItsExtensionAndKeepTheWholeName) {
  // "apic" ends in the letters of a pattern but has no dot before them, so it has to stay out of
  // the list, as does moon.txt.
  MakeFiles({"studio.pic", "OCEAN.OCP", "moon.mpic", "moon.txt", "apic"});
  const std::vector<std::string> n = {"[..]", "moon", "OCEAN", "studio"};
  // Select takes a single pattern, so this test sets up its own backend and adds the settling
  // pause that Select would have put in front.
  backend_ = std::make_unique<HeadlessBackend>(Join({{step::Pause(ui_test::SettleMs)},
                                                     {Expect(n, 1, 2)},
                                                     Type(KeyEnter)}));
  SetBackend(backend_.get());
  ResetDevices();
  EXPECT_EQ(SelectFile({"*.PIC", "*.OCP", "*.MPIC"}), "moon");
  // The returned name has lost its extension. With several patterns this call is what tells which
  // kind of file was chosen.
  EXPECT_EQ(SelectedFileName(), "moon.mpic");
  for (const auto& check : list_checks_) EXPECT_TRUE(check);
  EXPECT_EQ(list_checks_.size(), 1u);
  // A cancelled choice forgets the last name.
  EXPECT_EQ(Select("*.PIC", Type(KeyEscape)), NoName);
  EXPECT_EQ(SelectedFileName(), "");
}

TEST_F(SelectorRun, ALongNameIsReturnedWholeButCutAtTheEdgeOfTheList) {
  MakeFiles({"a_very_long_picture_name.koa", "short.koa"});
  bool nothing_beyond_list = false;
  const auto look = step::Call([&] {
    // Set to true only inside the step, so the test cannot pass if the step never runs. Any pixel
    // in one of the two text colours of the list, 7 or 13, then clears it.
    nothing_beyond_list = true;
    // Between the list area and the buttons: the frame and the window face.
    for (int y = 96; y <= 216; ++y)
      for (int x = 119; x <= 127; ++x)
        if (GetPixel(x, y) == 7 || GetPixel(x, y) == 13) nothing_beyond_list = false;
  });
  const std::vector<std::string> n = {"[..]", "a_very_long_picture_name", "short"};
  EXPECT_EQ(Select("*.KOA", Join({{Expect(n, 1, 2), look}, Type(KeyEnter)})),
            "a_very_long_picture_name");
  EXPECT_TRUE(nothing_beyond_list);
  EXPECT_EQ(list_checks_.size(), 1u);
}

TEST_F(SelectorRun, AByteWithoutGlyphShowsAsAQuestionMarkButTheNameStaysWhole) {
  // Needs a file system that accepts any bytes in a name, since 0xE9 followed by 0x01 is not valid
  // UTF-8. Each of the two bytes is drawn as one question mark, and the returned name keeps both.
  const std::string odd = std::string("caf\xE9") + "\x01" + "x";
  MakeFiles({odd + ".koa", "plain.koa"});
  const std::vector<std::string> shown = {"[..]", "caf??x", "plain"};
  EXPECT_EQ(Select("*.KOA", Join({{Expect(shown, 1, 2)}, Type(KeyEnter)})), odd);
  EXPECT_EQ(list_checks_.size(), 1u);
}

TEST_F(SelectorRun, EveryNameIsListedBeyondTwelveHundred) {
  // Makes 1301 entries with four-digit names, so End shows 1292 to 1301. One Up moves to entry
  // 1300, which is N1299.
  const auto n = Numbered(1300);
  EXPECT_EQ(Select("*.KOA", Join({TypeExtended(KeyEnd),
                                  {Expect(n, 1292, 1301)},
                                  TypeExtended(KeyUp),
                                  Type(KeyEnter)})),
            "N1299");
  EXPECT_EQ(list_checks_.size(), 1u);
}

TEST_F(SelectorRun, FoldersAreEnteredAndLeftAndAChosenFileMakesItsFolderTheStart) {
  // Names starting with a dot are not listed: neither .hidden.koa, although it fits the pattern,
  // nor the folder .config appears in `top`.
  MakeFiles({"top.koa", ".hidden.koa"});
  fs::create_directories(folder_ / "Album" / "deeper");
  fs::create_directory(folder_ / ".config");
  fs::create_directory(folder_ / "art");
  std::ofstream(folder_ / "Album" / "rose.koa") << "rose";
  const std::vector<std::string> top = {"[..]", "[Album]", "[art]", "top"};
  const std::vector<std::string> album = {"[..]", "[deeper]", "rose"};
  // The line below the list shows the folder, its end kept when it is long.
  const std::string album_path = (fs::current_path() / "Album").string();
  // The line holds 24 characters. A path of 30 loses its first 7 and becomes "<" and the last 23,
  // again 24 in all.
  const std::string album_line =
      album_path.size() <= 24 ? album_path : "<" + album_path.substr(album_path.size() - 23);
  bool folder_shown = false;
  const auto folder_line =
      step::Call([&] { folder_shown = ui_test::TextAt(40, 218, album_line, 1); });
  // Up to Album, in, to "..", out again, back in by a click, and the file
  // chosen there.
  const auto script = Join({{Expect(top, 1, 4)},
                            TypeExtended(KeyUp),
                            TypeExtended(KeyUp),
                            Type(KeyEnter),
                            {Expect(album, 1, 3), folder_line},
                            TypeExtended(KeyHome),
                            Type(KeyEnter),
                            {Expect(top, 1, 4)},
                            // A click shows the row chosen for a moment first.
                            Tap(60, RowY(1)),
                            {step::Pause(300), Expect(album, 1, 3)},
                            Type(KeyEnter)});
  EXPECT_EQ(Select("*.KOA", script), "rose");
  EXPECT_EQ(list_checks_.size(), 4u);
  EXPECT_TRUE(folder_shown) << album_line;
  EXPECT_EQ(SelectedFileName(), "rose.koa");
  // Built from the current path, not from folder_, because that is the form in which the selector
  // reports its folder.
  EXPECT_EQ(SelectedFolder(), (fs::current_path() / "Album").string());
  EXPECT_EQ(SelectedFilePath(), (fs::current_path() / "Album" / "rose.koa").string());
  EXPECT_EQ(SelectorFolder(), SelectedFolder());

  // The next selector starts there; going up and cancelling changes nothing.
  EXPECT_EQ(Select("*.KOA", Join({{Expect(album, 1, 3)},
                                  TypeExtended(KeyHome),
                                  Type(KeyEnter),
                                  {Expect(top, 1, 4)},
                                  Type(KeyEscape)})),
            NoName);
  EXPECT_EQ(list_checks_.size(), 2u);
  // Still Album, although the selector was showing the folder above when it was cancelled: only
  // choosing a file moves the starting folder.
  EXPECT_EQ(SelectorFolder(), (fs::current_path() / "Album").string());
}

TEST_F(SelectorRun, TheFolderLineLiesInsideTheSunkenPanelWithItsEdgesWhole) {
  MakeFiles({"a.koa"});
  // A long name fills the line from end to end.
  const fs::path deep = folder_ / "a_folder_name_long_enough_to_fill_the_line";
  fs::create_directories(deep);
  std::ofstream(deep / "b.koa") << "b";
  // Starts the selector inside the deep folder directly, so the long path is on the line from the
  // first drawing on.
  SetSelectorFolder(deep.string());
  // Below the line's text (rows 218 to 225) the panel's light lower edge
  // runs whole from its left edge (dark, at x = 35 and 36) to its right one
  // (x = 240), before the window's own lower edge.
  bool edge_whole = false;
  const auto look = step::Call([&] {
    // Looks for the first row below the text that is dark at x = 35 and light from 37 to 240. One
    // pixel of another colour, such as text running over the edge, rules a row out; if no row up
    // to 249 fits, the flag stays false.
    for (int y = 226; y < 250 && !edge_whole; ++y) {
      bool whole = GetPixel(35, y) == 0;
      for (int x = 37; x <= 240 && whole; ++x) whole = GetPixel(x, y) == 15;
      edge_whole = whole;
    }
  });
  EXPECT_EQ(Select("*.KOA", Join({{look}, Type(KeyEnter)})), "b");
  EXPECT_TRUE(edge_whole);
}

TEST_F(SelectorRun, PicturesOfOneNameShowTheirExtensions) {
  MakeFiles({"ROSE.BMP", "rose.png", "ROSE.JPG", "anim1.gif", "WIZARD.BMP"});
  const std::string_view patterns[] = {"*.BMP", "*.PNG", "*.JPG", "*.GIF"};
  // Starts at a value other than 0, so the check below proves that the call sets it.
  int error = -1;
  const auto rows = ReadSelectorFolder(fs::current_path().string(), patterns, error);
  EXPECT_EQ(error, 0);
  std::vector<std::string> shown, names;
  for (const auto& row : rows) shown.push_back(row.shown), names.push_back(row.name);
  // Names that differ only in letter case or extension are shown in full, as with the three roses.
  // anim1 and WIZARD are alone with their names and lose the extension.
  EXPECT_EQ(shown, (std::vector<std::string>{"[..]", "anim1", "ROSE.BMP", "ROSE.JPG", "rose.png",
                                             "WIZARD"}));
  EXPECT_EQ(names, (std::vector<std::string>{"..", "anim1", "ROSE", "ROSE", "rose", "WIZARD"}));
  // The root has no parent to list.
  const auto root = ReadSelectorFolder("/", patterns, error);
  // Fatal on purpose, because front() on an empty list is undefined.
  ASSERT_FALSE(root.empty());
  EXPECT_NE(root.front().shown, "[..]");
}

TEST_F(SelectorRun, AFolderThatCannotBeListedIsNamedAndTheSelectorStays) {
  MakeFiles({"here.koa"});
  fs::create_directory(folder_ / "gone");
  const std::vector<std::string> rows = {"[..]", "[gone]", "here"};
  bool named = false;
  // Both lines have to be there: the message itself and the reason, which is the system's text for
  // a missing folder.
  const auto look = step::Call([&] {
    named = ui_test::TextAt(60, 98, "Cannot open the folder", 7) &&
            ui_test::TextAt(60, 122, "No such file or directory", 7);
  });
  // The folder vanishes after it was listed.
  const auto remove = step::Call([&] { fs::remove(folder_ / "gone"); });
  // Up and Enter try to open the folder that was just removed. The 'x' closes the message, and the
  // same list returns with the cursor still on [gone], so it was not read again. Down and Enter
  // then choose the file as usual.
  EXPECT_EQ(Select("*.KOA", Join({{Expect(rows, 1, 3), remove},
                                  TypeExtended(KeyUp),
                                  Type(KeyEnter),
                                  {look},
                                  Type('x'),
                                  {Expect(rows, 1, 2)},
                                  TypeExtended(KeyDown),
                                  Type(KeyEnter)})),
            "here");
  EXPECT_TRUE(named);
  EXPECT_EQ(list_checks_.size(), 2u);

  // The folder the last choice was made in is gone: it is named, and the
  // current folder listed instead.
  fs::create_directory(folder_ / "was");
  SetSelectorFolder((folder_ / "was").string());
  fs::remove(folder_ / "was");
  // Cleared so that the second message has to be seen on its own account.
  named = false;
  const std::vector<std::string> here = {"[..]", "here"};
  EXPECT_EQ(Select("*.KOA", Join({{look}, Type('x'), {Expect(here, 1, 2)}, Type(KeyEnter)})),
            "here");
  EXPECT_TRUE(named);
  EXPECT_EQ(list_checks_.size(), 1u);
}

TEST(NoFilesFoundLines, NameEveryPatternLookedFor) {
  // A single pattern is quoted within the sentence. Several get a heading and are then packed into
  // lines: four fill 24 characters in the last case, and a fifth would make 30, so it goes on a
  // line of its own.
  const struct {
    std::vector<std::string_view> patterns;
    std::vector<std::string> lines;
  } cases[] = {
      {{"*.FLI"}, {"'*.FLI' No files found"}},
      {{"*.KOA", "*.KLA"}, {"No files found:", "*.KOA *.KLA"}},
      {{"*.BMP", "*.PNG", "*.JPG", "*.JPEG", "*.GIF"},
       {"No files found:", "*.BMP *.PNG *.JPG *.JPEG", "*.GIF"}},
  };
  for (const auto& c : cases) EXPECT_EQ(NoFilesFoundLines(c.patterns), c.lines);
}

TEST(SortFileList, OrdersWithoutRegardToLetterCaseThenByCharacterCodes) {
  std::vector<std::string> names = {"b", "\xC3\xA9t\xC3\xA9", "ab",        "ABC", "AB", "C", "a",
                                    "9", "ABCDEFGHIJ",        "ABCDEFGHI", "z", "WIZARD", "anim1"};
  SortFileList(names);
  // Names equal but for case are ordered by code, so AB comes before ab, and a name comes before
  // longer ones it begins, as ABC does before ABCDEFGHI. The accented name goes last because its
  // first byte, 0xC3, is compared as an unsigned value above 'z'.
  EXPECT_EQ(names, (std::vector<std::string>{"9", "a", "AB", "ab", "ABC", "ABCDEFGHI", "ABCDEFGHIJ",
                                             "anim1", "b", "C", "WIZARD", "z",
                                             "\xC3\xA9t\xC3\xA9"}));
}

// The SHOW COMMODORE entries, through the main loop of a whole run.
class ShowCommodoreEntries : public SelectorRun {
 protected:
  // Runs the program once from start to exit and returns its exit code. It uses a backend of its
  // own instead of backend_, and anything written to the error stream counts as a failure. The
  // script has to end the program itself, as the callers do with Alt+Q or the Exit entry.
  int RunWhole(std::vector<ScriptStep> script) {
    // The start-up slide and the splash screen come first.
    script.insert(script.begin(), step::Pause(ui_test::StartupMs));
    HeadlessBackend backend(std::move(script));
    std::ostringstream out, err;
    const int code = RunProgram(backend, ProgramConsole{out, err, {"$ mirvolt"}});
    EXPECT_EQ(err.str(), "");
    return code;
  }
};

TEST_F(ShowCommodoreEntries, EachEntryOpensTheSelectorWithItsPattern) {
  // One file for each of the four patterns, in mixed letter case, and one that fits none. Each
  // selector may show only its own file, so an entry wired to another's pattern is noticed.
  MakeFiles({"koala.koa", "studio.PIC", "flash.fli", "HIGH.HIR", "other.bmp"});
  const struct {
    const char* entry;
    std::vector<ScriptStep> keys;
    const char* name;
  } cases[] = {
      {"Kola Painter", Join({TypeExtended(KeyRight), TypeExtended(KeyDown)}), "koala"},
      {"Adv Art Studio",
       Join({TypeExtended(KeyRight), TypeExtended(KeyDown), TypeExtended(KeyDown)}), "studio"},
      {"FLI",
       Join(
           {TypeExtended(KeyRight), TypeExtended(KeyUp), TypeExtended(KeyUp), TypeExtended(KeyUp)}),
       "flash"},
      {"Hires", Join({TypeExtended(KeyRight), TypeExtended(KeyUp), TypeExtended(KeyUp)}), "HIGH"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    bool selector_shown = false;
    // Row 1, counted from 0, is the file below the parent folder. An entry that opens no selector,
    // or one with a different list, leaves the flag false.
    const auto look = step::Call([&] { selector_shown = ListShows({"[..]", c.name}, 1); });
    EXPECT_EQ(RunWhole(Join({Type('m'),
                             c.keys,
                             Type(KeyEnter),
                             {look},
                             Type(KeyEnter),
                             Type('m'),
                             TypeExtended(KeyAltQ)})),
              0);
    EXPECT_TRUE(selector_shown);
    EXPECT_EQ(App.ViewerFileName, c.name);
  }
}

TEST_F(ShowCommodoreEntries, ACancelledChoiceLeavesTheMainScreenAsItWas) {
  MakeFiles({"koala.koa"});
  std::vector<uint8_t> main_screen;
  // This and viewer_skipped start at values the checks below reject, so the test cannot pass
  // unless the compare step has run.
  size_t differing = 1;
  int viewer_skipped = -1;
  const auto remember = step::Call([&] { main_screen = Screen().pixels; });
  // Runs while the program is still going, after Escape has closed the selector but before Alt+Q,
  // so it sees the main screen as the user would.
  const auto compare = step::Call([&] {
    differing = 0;
    for (size_t i = 0; i < main_screen.size(); ++i)
      differing += Screen().pixels[i] != main_screen[i];
    viewer_skipped = App.ViewerSkipped;
  });
  // Opened by a click on the bar and on the entry, cancelled with Escape.
  EXPECT_EQ(RunWhole(Join({{remember},
                           Tap(130, 10),
                           Tap(130, 63),
                           Type(KeyEscape),
                           {compare},
                           TypeExtended(KeyAltQ)})),
            0);
  EXPECT_EQ(App.ViewerFileName, NoName);
  EXPECT_EQ(differing, 0u);
  EXPECT_EQ(viewer_skipped, 0);  // set by the selector, cleared by the loop
}

TEST_F(ShowCommodoreEntries, ExitAndAltQInTheMenuEndTheProgram) {
  const std::vector<ScriptStep> endings[] = {Join({TypeExtended(KeyUp), Type(KeyEnter)}),
                                             TypeExtended(KeyAltQ)};
  for (const auto& ending : endings) {
    // The step that sets this stands behind the ending in the script. It stays false only if the
    // program stops before reading further.
    bool went_on = false;
    EXPECT_EQ(RunWhole(Join({Type('m'), ending, {step::Call([&] { went_on = true; })}, Type('m')})),
              0);
    EXPECT_FALSE(went_on);
    EXPECT_EQ(App.MenuChoice, ChoiceExit);
  }
}

}  // namespace
}  // namespace mirvolt
