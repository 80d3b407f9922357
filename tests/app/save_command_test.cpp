// FILE PC, "Save" with a conversion on the screen: the file it writes, the
// boxes it shows and what it leaves alone, on the headless backend.
#include "app/save_command.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "../platform/ordinary_user.h"
#include "../ui/ui_test_support.h"
#include "app/message_box.h"
#include "commodore/picture_files.h"
#include "commodore/viewer_prg.h"
#include "message_box_test_support.h"
#include "platform/devices.h"
#include "platform/graphics.h"
#include "platform/headless_backend.h"
#include "platform/scratch.h"
#include "state/app_state.h"
#include "support/file_bytes.h"
#include "support/temp_folder.h"
#include "ui/events.h"
#include "ui/window.h"

namespace mirvolt {
namespace {

namespace fs = std::filesystem;
using box_test::BoxLine;

using test_support::ReadBytes;

// Creates the file or cuts an existing one to nothing first. The stream is a temporary, so the
// bytes are written out and the file closed by the end of the statement.
void WriteBytes(const std::string& path, std::span<const uint8_t> bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// Every file of the folder with its contents.
std::map<std::string, std::vector<uint8_t>> Folder(const fs::path& folder) {
  // The map is ordered by name, so two states of a folder can be compared with == whatever order
  // the directory lists its files in.
  std::map<std::string, std::vector<uint8_t>> files;
  for (const auto& entry : fs::directory_iterator(folder))
    files[entry.path().filename().string()] = ReadBytes(entry.path());
  return files;
}

// A conversion on the screen whose scratch files hold known data.
struct Conversion {
  MulticolourData multicolour;
  // The FLI data without its two-byte load address, which the saved file has in front: 17407 + 2 =
  // 17409.
  std::vector<uint8_t> fli = std::vector<uint8_t>(17407);
  CommodoreBitmap hires{};
  // Each part gets its own pattern, so parts that are swapped, shifted or cut short in a saved
  // file show up as different bytes.
  Conversion() {
    for (size_t i = 0; i < 8000; ++i) multicolour.bitmap[i] = static_cast<uint8_t>(i * 5 + 3);
    for (size_t i = 0; i < 1000; ++i) multicolour.screen[i] = static_cast<uint8_t>(i * 17);
    // Values run from 0 to 14, so each fits in the four bits of a Commodore colour.
    for (size_t i = 0; i < 1000; ++i) multicolour.colour[i] = static_cast<uint8_t>(i % 15);
    // Mixing in the high byte keeps the 256-byte blocks apart: i = 0 gives 0, but i = 256 gives
    // 257, stored as 1.
    for (size_t i = 0; i < fli.size(); ++i) fli[i] = static_cast<uint8_t>(i ^ (i >> 8));
    for (size_t i = 0; i < 8000; ++i) hires[i] = static_cast<uint8_t>(i * 29);
  }
  // Stands in for a finished conversion. Note the order: Kolory1.tmp holds the colour part and
  // Kolory2.tmp the screen part.
  void WriteScratchFiles() const {
    WriteBytes(ScratchPath("FBits.tmp"), multicolour.bitmap);
    WriteBytes(ScratchPath("Kolory1.tmp"), multicolour.colour);
    WriteBytes(ScratchPath("Kolory2.tmp"), multicolour.screen);
    WriteBytes(ScratchPath("FFLI.tmp"), fli);
    WriteBytes(ScratchPath("Hires.tmp"), hires);
  }
};

// Calls the commands directly, without the main loop, on a screen and a state set up as if a
// conversion had just ended. Files go to a folder of their own, below a temporary root.
class SaveCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = test_support::MakeTempFolder("mirvolt-save");
    folder_ = root_ / "pictures";
    fs::create_directory(folder_);
    home_ = fs::current_path();
    // The commands write under a plain name, so the pictures folder has to be the current one;
    // TearDown goes back before deleting it.
    fs::current_path(folder_);
    CreateScratchFolder();
    // A backend has to be in place before the screen is set up and drawn on.
    Restart({});
    ResetEventState();
    ResetApplicationState();
    WindowSave = {};
    InitGraph(DisplayMode::Colour16);
    SetCommodorePalette();
    // Gives the screen contents of its own, so that Save can tell whether the part under a box was
    // really put back.
    ui_test::Scribble();
    ShowMouse();

    // From here the state describes a whole multicolour conversion; the tests change only the
    // fields they are about.
    conversion_.WriteScratchFiles();
    App.PictureName = "SUNSET";
    App.ConvertOn = 1;
    App.ConversionMode = ModeColour;
    App.TargetFormat = FormatMultiColour;
    App.ConvertedMode = ModeColour;
    App.ConvertedFormat = FormatMultiColour;
    App.ConversionFilesWhole = true;
    // Has to stay the same number that Expected passes as the background colour.
    App.BackgroundColour = 6;
  }
  void TearDown() override {
    RemoveScratchFolder();
    // The backend is unhooked while the object still exists, as backend_ is destroyed only with
    // the fixture.
    SetBackend(nullptr);
    fs::current_path(home_);
    // A test may have made the folder read-only, and its files could not be deleted then.
    fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(root_);
  }

  // Puts a fresh script under the running screen. The new backend is stored before it is made
  // current.
  void Restart(std::vector<ScriptStep> script) {
    script.insert(script.begin(), step::Pause(ui_test::SettleMs));
    backend_ = std::make_unique<HeadlessBackend>(std::move(script));
    SetBackend(backend_.get());
    // ResetDevices does not keep the mouse pointer shown, so its state is noted before and
    // restored after.
    const bool visible = MouseVisible();
    ResetDevices();
    if (visible) ShowMouse();
  }

  // Runs Save; each box is answered by the next of `answers`, after
  // `look` has seen it. Checks that the screen is put back exactly.
  void Save(const std::vector<std::vector<ScriptStep>>& answers,
            const std::function<void(size_t box)>& look = {},
            const std::function<void()>& command = SaveConversion) {
    // The boxes wait for input inside the command, so everything is scripted in advance: for each
    // box first a look, then its answer.
    std::vector<ScriptStep> script;
    for (size_t i = 0; i < answers.size(); ++i) {
      // `look` and `i` are captured by value, because the step runs only when the command is
      // already waiting in its box.
      script.push_back(step::Call([look, i] {
        if (look) look(i);
      }));
      script.insert(script.end(), answers[i].begin(), answers[i].end());
    }
    // Taken before the command can draw anything; the comparison below covers the entire screen.
    const std::vector<uint8_t> before = Screen().pixels;
    Restart(std::move(script));
    command();
    // Steps left over mean that the command opened fewer boxes than the test answered.
    EXPECT_TRUE(backend_->ScriptDone()) << "a box fewer than answers";
    EXPECT_TRUE(Screen().pixels == before) << "the screen is not as it was";
    EXPECT_TRUE(WindowSave.block.empty());
    EXPECT_TRUE(MouseVisible());
  }

  // The folder is the current one: it is emptied, not made anew.
  void EmptyFolder() const {
    for (const auto& entry : fs::directory_iterator(folder_)) fs::remove_all(entry.path());
  }

  // Builds the file from the data in memory and not from the scratch files, so a command that
  // reads the wrong scratch file is found out.
  std::vector<uint8_t> Expected(SavedKind kind) const {
    switch (kind) {
      case SavedKind::Koala:
        return KoalaFile(conversion_.multicolour.bitmap, conversion_.multicolour.screen,
                         conversion_.multicolour.colour, 6);
      case SavedKind::Fli:
        return FliFile(conversion_.fli);
      case SavedKind::Hires:
        // Hires leaves the switch for the return below, so the function ends in a return on every
        // path.
        break;
    }
    return HiresFile(conversion_.hires);
  }

  fs::path root_, folder_, home_;
  Conversion conversion_;
  std::unique_ptr<HeadlessBackend> backend_;
};

// Answers to a box, each ending with the event that closes it.
std::vector<ScriptStep> Press(uint8_t key) { return {step::Key(key)}; }
// The pauses let the program take in the move, the press and the release one after the other.
std::vector<ScriptStep> ClickAt(int x, int y) {
  return {step::Move(x, y), step::Pause(ui_test::SettleMs), step::Press(x, y),
          step::Pause(ui_test::SettleMs), step::Release(x, y)};
}
const std::vector<ScriptStep> AnyKey = Press(' ');

TEST_F(SaveCommandTest, WritesTheConversionShownInItsKindAndNamesTheFile) {
  // The converted values and the target format are set apart on purpose: name and contents have to
  // follow the first two alone.
  const struct {
    uint8_t converted_mode, converted_format, target_format;
    const char* name;
    SavedKind kind;
  } cases[] = {
      {ModeColour, FormatMultiColour, FormatMultiColour, "SUNSET.KOA", SavedKind::Koala},
      {ModeGreyScale, FormatFli, FormatFli, "SUNSET.FLI", SavedKind::Fli},
      // "Black & White" is hires whatever the format buttons hold.
      {ModeBlackWhite, FormatFli, FormatFli, "SUNSET.HIR", SavedKind::Hires},
      {ModeBlackWhite, FormatMultiColour, FormatMultiColour, "SUNSET.HIR", SavedKind::Hires},
      // The settings changed after the conversion: what is shown counts.
      {ModeColour, FormatMultiColour, FormatFli, "SUNSET.KOA", SavedKind::Koala},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EmptyFolder();
    App.ConvertedMode = c.converted_mode;
    App.ConvertedFormat = c.converted_format;
    App.TargetFormat = c.target_format;
    // The name is also asked for directly, as it has to be known before anything is written.
    EXPECT_EQ(SavedFileName(), c.name);
    bool named = false;
    Save({AnyKey},
         [&](size_t) { named = BoxLine(0, "The conversion is saved as") && BoxLine(1, c.name); });
    EXPECT_TRUE(named);
    const auto files = Folder(folder_);
    // Exactly one file, so no temporary file may stay beside it.
    ASSERT_EQ(files.size(), 1u);
    ASSERT_EQ(files.begin()->first, c.name);
    EXPECT_EQ(files.begin()->second, Expected(c.kind));
  }
}

// Only y and Y replace; every other answer tried here, Enter and a click included, has to keep the
// old file.
TEST_F(SaveCommandTest, AnExistingFileIsKeptUnlessTheAnswerIsY) {
  const std::vector<uint8_t> old_file = {'o', 'l', 'd'};
  const struct {
    const char* answer;
    std::vector<ScriptStep> steps;
    bool replaces;
  } cases[] = {
      {"n", Press('n'), false},
      {"N", Press('N'), false},
      {"Escape", Press(KeyEscape), false},
      {"Enter", Press(KeyEnter), false},
      {"a click", ClickAt(200, 80), false},
      {"y", Press('y'), true},
      {"Y", Press('Y'), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    EmptyFolder();
    // The same file to the user, in another letter case.
    WriteBytes("sunset.Koa", old_file);
    bool asked = false, told = false;
    // A refusal ends with the question, so it gets one answer. After Y a second box names the file
    // and needs a key; an answer too many would fail the check in Save.
    std::vector<std::vector<ScriptStep>> answers = {c.steps};
    if (c.replaces) answers.push_back(AnyKey);
    Save(answers, [&](size_t box) {
      if (box == 0) asked = BoxLine(0, "sunset.Koa exists. Replace it? (Y/N)");
      if (box == 1) told = BoxLine(1, "sunset.Koa");
    });
    EXPECT_TRUE(asked);
    EXPECT_EQ(told, c.replaces);
    const auto files = Folder(folder_);
    ASSERT_EQ(files.size(), 1u) << "never two names that differ only in case";
    EXPECT_EQ(files.begin()->first, "sunset.Koa");
    // After Y the old name stays in its own letter case and only the contents change.
    EXPECT_EQ(files.begin()->second, c.replaces ? Expected(SavedKind::Koala) : old_file);
  }
}

// The same commands' rules for the viewer program, which has one name for all three kinds, so that
// only its contents tell them apart.
TEST_F(SaveCommandTest, SavePrgWritesTheViewerOfTheConversionShownAndAsksBeforeReplacing) {
  const struct {
    uint8_t converted_mode, converted_format;
    SavedKind kind;
  } cases[] = {
      {ModeColour, FormatMultiColour, SavedKind::Koala},
      {ModeGreyScale, FormatFli, SavedKind::Fli},
      {ModeBlackWhite, FormatFli, SavedKind::Hires},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(SavedExtension(c.kind));
    EmptyFolder();
    App.ConvertedMode = c.converted_mode;
    App.ConvertedFormat = c.converted_format;
    App.TargetFormat = c.converted_format;
    EXPECT_EQ(SavedPrgName(), "SUNSET.PRG");
    bool named = false;
    Save(
        {AnyKey},
        [&](size_t) { named = BoxLine(0, "The conversion is saved as") && BoxLine(1, "SUNSET.PRG"); },
        SaveConversionPrg);
    EXPECT_TRUE(named);
    // The expected program is made from the file that "Save" would write for this kind.
    const PrgResult viewer = MakeViewerPrg(ViewerKindOf(c.kind), Expected(c.kind));
    ASSERT_TRUE(viewer.ok()) << viewer.error;
    const auto files = Folder(folder_);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files.begin()->first, "SUNSET.PRG");
    EXPECT_EQ(files.begin()->second, viewer.bytes);
  }

  // A viewer of that name is replaced, under its own name, only after Y.
  App.ConvertedMode = ModeColour;
  App.ConvertedFormat = FormatMultiColour;
  const std::vector<uint8_t> old_file = {'o', 'l', 'd'};
  for (const char answer : {'n', 'y'}) {
    EmptyFolder();
    WriteBytes("Sunset.prg", old_file);
    bool asked = false;
    std::vector<std::vector<ScriptStep>> answers = {Press(static_cast<uint8_t>(answer))};
    // Only Y leads on to the box that names the saved file.
    if (answer == 'y') answers.push_back(AnyKey);
    Save(
        answers,
        [&](size_t box) {
          if (box == 0) asked = BoxLine(0, "Sunset.prg exists. Replace it? (Y/N)");
        },
        SaveConversionPrg);
    EXPECT_TRUE(asked);
    const auto files = Folder(folder_);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files.begin()->first, "Sunset.prg");
    // The file still equals the old one exactly when the answer was n: for y the left side has to
    // be false.
    EXPECT_EQ(files.begin()->second == old_file, answer == 'n');
  }

  // A conversion that is not whole is no viewer either.
  EmptyFolder();
  // The flag alone has to stop the command, although the scratch files are all there.
  App.ConversionFilesWhole = false;
  bool refused = false;
  Save({AnyKey}, [&](size_t) { refused = BoxLine(0, "Cannot save SUNSET.PRG"); }, SaveConversionPrg);
  EXPECT_TRUE(refused);
  EXPECT_TRUE(Folder(folder_).empty());
}

// Tried once with a new name and once over an existing file, because the second way passes a
// question first and could harm the old file.
TEST_F(SaveCommandTest, AReadOnlyFolderShowsTheFailureAndIsLeftUnchanged) {
  WriteBytes("SUNSET.KOA", std::vector<uint8_t>{'o', 'l', 'd'});
  WriteBytes("OTHER.FLI", std::vector<uint8_t>{'f'});
  // The user without rights must still read the scratch files.
  fs::permissions(fs::path(ScratchPath("FBits.tmp")).parent_path(), fs::perms::all);
  for (const char* name : {"FBits.tmp", "Kolory1.tmp", "Kolory2.tmp"})
    fs::permissions(ScratchPath(name), fs::perms::all);
  // Others may list and read but not write, so the old file is found and asked about before the
  // writing fails.
  fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                               fs::perms::others_exec);
  const auto before = Folder(folder_);

  for (const bool existing : {false, true}) {
    SCOPED_TRACE(existing ? "replacing a file" : "a new file");
    if (!existing)
      App.PictureName = "NEW";
    else
      App.PictureName = "SUNSET";
    const std::string name = existing ? "SUNSET.KOA" : "NEW.KOA";
    bool failure = false;
    std::vector<std::vector<ScriptStep>> answers;
    // The existing file brings the Y/N question first, so the failure comes in the second box and
    // not the first.
    if (existing) answers.push_back(Press('y'));
    answers.push_back(AnyKey);
    {
      // Permission bits do not stop root, so the command runs as a user without rights. The folder
      // is compared after the block, with the rights back.
      test_user::OrdinaryUser user;
      ASSERT_TRUE(user.ok());
      Save(answers, [&](size_t box) {
        // Only the last box is the failure: box 0 of one for a new file, box 1 of two when
        // replacing.
        if (box + 1 == answers.size())
          failure = BoxLine(0, "Cannot write " + name) && BoxLine(1, std::strerror(EACCES));
      });
    }
    EXPECT_TRUE(failure);
    EXPECT_EQ(Folder(folder_), before);
  }
}

TEST_F(SaveCommandTest, AConversionNotWrittenWholeIsNotSaved) {
  // Either condition is enough: in each case the other value is the one that would allow saving.
  const struct {
    const char* what;
    bool whole;
    uint8_t converted_format;
  } cases[] = {
      {"scratch files not whole", false, FormatMultiColour},
      {"conversion to be redone", true, FormatRedo},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    App.ConversionFilesWhole = c.whole;
    App.ConvertedFormat = c.converted_format;
    bool said = false;
    Save({AnyKey}, [&](size_t) {
      said = BoxLine(0, "Cannot save SUNSET.KOA") &&
             BoxLine(1, "The conversion could not be written whole");
    });
    EXPECT_TRUE(said);
    EXPECT_TRUE(Folder(folder_).empty());
  }
}

TEST_F(SaveCommandTest, AScratchFileThatIsGoneIsNamedAndNothingIsWritten) {
  // Removes one of the three parts of a multicolour picture. The other two can still be read, so
  // this checks that no file is made from an incomplete set.
  ASSERT_EQ(::unlink(ScratchPath("Kolory2.tmp").c_str()), 0);
  bool said = false;
  Save({AnyKey}, [&](size_t) {
    said = BoxLine(0, "Cannot read Kolory2.tmp") && BoxLine(1, std::strerror(ENOENT));
  });
  EXPECT_TRUE(said);
  EXPECT_TRUE(Folder(folder_).empty());
}

}  // namespace
}  // namespace mirvolt
