// Whole runs of the program on the headless backend, started as a separate
// process, as a user would start it.
#include "app/program.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../ui/ui_test_support.h"
#include "platform/devices.h"
#include "platform/graphics.h"
#include "platform/headless_backend.h"
#include "support/temp_folder.h"

namespace mirvolt {
namespace {

namespace fs = std::filesystem;

struct RunResult {
  int exit_code = -1;
  std::string out;
  std::string err;
};

std::string ReadAll(const fs::path& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

class ProgramRun : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = test_support::MakeTempFolder("mirvolt-test");
    work_ = root_ / "pictures";
    tmp_ = root_ / "tmp";
    fs::create_directories(work_);
    fs::create_directories(tmp_);
  }
  void TearDown() override {
    fs::permissions(work_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(root_);
  }

  // `limits` goes before the program on its command line, for prlimit.
  RunResult Start(const std::string& script, const fs::path& tmpdir,
                  const std::string& limits = "") {
    std::ofstream(root_ / "script.txt") << script;
    const std::string command = "cd '" + work_.string() + "' && TMPDIR='" + tmpdir.string() +
                                "' " + limits + " '" MIRVOLT_SCRIPT_EXE "' '" + (root_ / "script.txt").string() +
                                "' > '" + (root_ / "out.txt").string() + "' 2> '" +
                                (root_ / "err.txt").string() + "'";
    const int status = std::system(command.c_str());
    RunResult run;
    if (WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
    run.out = ReadAll(root_ / "out.txt");
    run.err = ReadAll(root_ / "err.txt");
    return run;
  }

  fs::path root_, work_, tmp_;
};

// A script line that waits until the main screen is up, after the start-up
// slide and the splash.
std::string UntilMainScreen() { return "wait " + std::to_string(ui_test::StartupMs) + "\n"; }

TEST_F(ProgramRun, AltQEndsTheProgramAndLeavesTheUsersFilesAlone) {
  // Files named like the scratch files, in another letter case, belong to
  // the user and must survive the run.
  const std::string users_files[] = {"hires.tmp", "FBITS.TMP", "kolory1.tmp", "BMP.tmp"};
  for (const auto& name : users_files) std::ofstream(work_ / name) << "mine: " << name;

  const RunResult run = Start(UntilMainScreen() + "key alt-q\n", tmp_);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "MIRVOLT finished ...\n");
  EXPECT_EQ(run.err, "");
  for (const auto& name : users_files) EXPECT_EQ(ReadAll(work_ / name), "mine: " + name);
  EXPECT_EQ(std::distance(fs::directory_iterator(work_), fs::directory_iterator()), 4);
  // The private scratch folder is gone.
  EXPECT_TRUE(fs::is_empty(tmp_));
}

TEST_F(ProgramRun, CtrlPEndsTheProgramAndAReadOnlyFolderIsNoProblem) {
  fs::permissions(work_, fs::perms::owner_read | fs::perms::owner_exec);
  const RunResult run = Start(UntilMainScreen() + "key ctrl-p\n", tmp_);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "MIRVOLT finished ...\n");
  EXPECT_TRUE(fs::is_empty(tmp_));
}

TEST_F(ProgramRun, ARunWhoseScriptEndsShutsDownAsIfTheWindowWasClosed) {
  const RunResult run = Start("wait 100\n", tmp_);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "MIRVOLT finished ...\n");
}

TEST_F(ProgramRun, NoScratchFolderEndsWithTheSystemsErrorNumberAndOneLine) {
  const RunResult run = Start("key alt-q\n", root_ / "missing");
  EXPECT_EQ(run.exit_code, ENOENT);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("create scratch folder"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find((root_ / "missing").string()), std::string::npos) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
}

TEST_F(ProgramRun, AFileSizeLimitFailsTheSaveWithAMessageInsteadOfEndingTheProgram) {
  fs::copy_file(fs::path(MIRVOLT_SOURCE_DIR) / "samples/SUNSET.BMP", work_ / "SUNSET.BMP");
  const std::string script = UntilMainScreen() +
                             "click 357 317\nwait 100\n"  // conversion on
                             "key m\nkey enter\nwait 100\nkey enter\nwait 500\n"  // Open
                             "key m\nkey down\nkey enter\nwait 200\n"  // Save
                             "key escape\nwait 100\nkey alt-q\n";
  // Without a limit the script saves SUNSET.KOA.
  RunResult run = Start(script, tmp_);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  ASSERT_EQ(fs::file_size(work_ / "SUNSET.KOA"), 10003u);
  fs::remove(work_ / "SUNSET.KOA");

  // The scratch files (8,000 bytes at most) fit under the limit, the saved
  // file does not: its box is closed by the Escape, and Alt-Q ends the run.
  run = Start(script, tmp_, "prlimit --fsize=9000:");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "MIRVOLT finished ...\n");
  // Nothing of the refused file is left beside the picture.
  EXPECT_EQ(std::distance(fs::directory_iterator(work_), fs::directory_iterator()), 1);
  EXPECT_TRUE(fs::is_empty(tmp_));
}

TEST(Program, StartupSlideMovesTheConsoleDownOverBlackWithinASecond) {
  HeadlessBackend backend;
  int frames_seen = 0;
  bool top_went_black = false;
  backend.Append(step::Pause(500));
  backend.Append(step::Call([&] {
    ++frames_seen;
    // Half way, the top rows are black and the prompt has moved down.
    top_went_black = Screen().pixels[0] == 0 && Screen().mode == DisplayMode::Text;
  }));
  SetBackend(&backend);
  // A fresh start: no key, click or quit left over from an earlier run.
  ResetDevices();
  StartupSlide({"A PROMPT LINE THAT FILLS THE TOP ROW OF THE CONSOLE"});
  EXPECT_EQ(frames_seen, 1);
  EXPECT_TRUE(top_went_black);
  EXPECT_LE(backend.NowMs(), 1100);
  // At the end the whole page is black.
  const auto& pixels = Screen().pixels;
  EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](uint8_t p) { return p == 0; }));
  SetBackend(nullptr);
}

}  // namespace
}  // namespace mirvolt
