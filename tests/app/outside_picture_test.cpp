// Pictures from outside the program: one named on the command line, one
// dropped on the window, each opened from its own folder once the main
// screen shows, through whole headless runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../ui/ui_run_fixture.h"
#include "../ui/ui_test_support.h"
#include "app/program.h"
#include "message_box_test_support.h"
#include "platform/files.h"
#include "platform/headless_backend.h"
#include "state/app_state.h"
#include "ui/file_selector.h"
#include "ui/menu.h"

namespace mirvolt {
namespace {

namespace fs = std::filesystem;
using ui_test::Join;
using ui_test::Tap;
using ui_test::Type;
using ui_test::TypeExtended;

const fs::path Samples = fs::path(MIRVOLT_SOURCE_DIR) / "samples";
constexpr int ConvertX = 357, ConvertY = 317;

class OutsidePicture : public ui_test::UiRunTest {
 protected:
  void SetUp() override {
    UiRunTest::SetUp();
    album_ = folder_ / "album";
    fs::create_directory(album_);
    fs::copy_file(Samples / "SUNSET.BMP", album_ / "SUNSET.BMP");
    fs::copy_file(Samples / "SUNSET.KOA", album_ / "SUNSET.KOA");
  }

  // A whole run that starts with `start_path` and plays `script` once the
  // splash is over; `look` steps record what the test checks.
  void Run(const std::string& start_path, std::vector<ScriptStep> script) {
    script.insert(script.begin(), step::Pause(ui_test::StartupMs));
    script.push_back(TypeExtended(KeyAltQ).front());
    HeadlessBackend backend(std::move(script));
    std::ostringstream out, err;
    ProgramConsole console{out, err, {"$ mirvolt"}, start_path};
    EXPECT_EQ(RunProgram(backend, console), 0);
    EXPECT_EQ(err.str(), "");
  }

  // Records the picture's name and the current folder when reached.
  ScriptStep Look() {
    return step::Call([this] {
      seen_picture_ = App.PictureName;
      seen_folder_ = CurrentFolder();
    });
  }

  fs::path album_;
  std::string seen_picture_, seen_folder_;
};

TEST_F(OutsidePicture, APictureOnTheCommandLineOpensFromItsFolderAndSaveWritesBesideIt) {
  // A relative name, as a shell gives it.
  Run("album/SUNSET.BMP", Join({{step::Pause(ui_test::SettleMs), Look()},
                                Tap(ConvertX, ConvertY),
                                Type('m'),
                                TypeExtended(KeyDown),
                                Type(KeyEnter),
                                Type(' ')}));
  EXPECT_EQ(seen_picture_, "SUNSET");
  EXPECT_EQ(seen_folder_, album_.string());
  EXPECT_EQ(SelectorFolder(), album_.string());
  EXPECT_TRUE(fs::exists(album_ / "SUNSET.KOA"));
  EXPECT_EQ(fs::file_size(album_ / "SUNSET.KOA"), 10003u) << "Save did not write beside it";
  EXPECT_FALSE(fs::exists(folder_ / "SUNSET.KOA"));
}

TEST_F(OutsidePicture, AFolderOnTheCommandLineIsWhereTheProgramStarts) {
  Run(album_.string(), {step::Pause(ui_test::SettleMs), Look()});
  EXPECT_EQ(seen_picture_, NoName);
  EXPECT_EQ(seen_folder_, album_.string());
  EXPECT_EQ(SelectorFolder(), album_.string());
}

TEST_F(OutsidePicture, ACommodorePictureIsShownAsItsEntryShowsItThenTheMainScreen) {
  bool viewer_shown = false;
  const auto in_viewer = step::Call([&] { viewer_shown = CurrentMode() != DisplayMode::Colour16; });
  Run((album_ / "SUNSET.KOA").string(),
      Join({{step::Pause(ui_test::SettleMs), in_viewer}, Type(' '), {Look()}}));
  EXPECT_TRUE(viewer_shown);
  EXPECT_EQ(App.MenuChoice, ChoiceKoala);
  EXPECT_EQ(App.ViewerFileName, "SUNSET");
  EXPECT_EQ(seen_picture_, NoName);
  EXPECT_EQ(SelectorFolder(), album_.string());
}

TEST_F(OutsidePicture, ConvToPcWritesBesideTheCommodorePictureAndLoadsItFromThere) {
  // "Conv. to PC" switched on in the menu, then the Koala picture dropped;
  // a key leaves the viewer, another closes the box that names the BMP.
  Run("", Join({Type('m'), TypeExtended(KeyRight), TypeExtended(KeyUp), Type(KeyEnter),
                Type(KeyEscape), {step::Drop((album_ / "SUNSET.KOA").string())},
                Type(' '), Type(' '), Type(' '), {step::Pause(ui_test::SettleMs), Look()}}));
  EXPECT_TRUE(fs::exists(album_ / "SUNSET-1.BMP"));
  EXPECT_FALSE(fs::exists(folder_ / "SUNSET.BMP"));
  EXPECT_EQ(seen_picture_, "SUNSET-1");
  EXPECT_EQ(seen_folder_, album_.string());
}

TEST_F(OutsidePicture, APictureThatCannotBeReadIsNamedInTheBoxOnTheMainScreen) {
  std::ofstream(album_ / "fake.png") << "not a picture";
  bool named = false;
  const auto look = step::Call([&] {
    named = CurrentMode() == DisplayMode::Colour16 && box_test::BoxLine(0, "Cannot load fake.png");
  });
  Run((album_ / "fake.png").string(), Join({{step::Pause(ui_test::SettleMs), look}, Type(' ')}));
  EXPECT_TRUE(named);
  EXPECT_EQ(App.PictureName, NoName);
}

TEST_F(OutsidePicture, AFileDroppedWhileAMenuIsOpenWaitsForTheMainScreen) {
  std::string while_menu;
  const auto in_menu = step::Call([&] { while_menu = App.PictureName; });
  Run("", Join({Type('m'),
                {step::Drop((album_ / "SUNSET.BMP").string()), step::Pause(ui_test::SettleMs),
                 in_menu},
                Type(KeyEscape),
                {step::Pause(ui_test::SettleMs), Look()}}));
  EXPECT_EQ(while_menu, NoName);
  EXPECT_EQ(seen_picture_, "SUNSET");
  EXPECT_EQ(seen_folder_, album_.string());
}

}  // namespace
}  // namespace mirvolt
