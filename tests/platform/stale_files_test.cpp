// What killed runs leave (scratch folders under $TMPDIR, temporary files
// beside outputs) is removed by a later run of either program, and only
// that: nothing of a live process, nothing of another kind or name.
#include "platform/stale_files.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "../ui/ui_test_support.h"
#include "support/temp_folder.h"

namespace mirvolt {
namespace {

namespace fs = std::filesystem;

// The id of a process that has just ended: a child that was waited for.
pid_t GonePid() {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return pid;
}

TEST(StaleNamesTest, OnlyTheProgramsOwnNamesNameAProcess) {
  const struct {
    const char* name;
    std::optional<pid_t> maker;
  } cases[] = {
      {"mirvolt-4711-aB3xYz", 4711}, {"mirvolt-1-000000", 1},
      {"mirvolt-aB3xYz", {}},        {"mirvolt-4711-aB3xY", {}},
      {"mirvolt-4711-aB3xYz0", {}},  {"mirvolt-4711-aB3.Yz", {}},
      {"mirvolt-04711-aB3xYz", {}},  {"mirvolt--4711-aB3xYz", {}},
      {"mirvolt-+4711-aB3xYz", {}},  {"mirvolt-99999999999-aB3xYz", {}},
      {"mirvolt-batch-aB3xYz", {}},  {"Mirvolt-4711-aB3xYz", {}},
      {"other-4711-aB3xYz", {}},     {".mirvolt-4711-aB3xYz", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(MakerOf(c.name, "mirvolt-"), c.maker) << c.name;
  EXPECT_EQ(MakerOf(".mirvolt-4711-aB3xYz", ".mirvolt-"), 4711);
  EXPECT_EQ(OwnedNamePrefix("mirvolt-"), "mirvolt-" + std::to_string(::getpid()) + "-");
  EXPECT_FALSE(ProcessIsGone(::getpid()));
  EXPECT_TRUE(ProcessIsGone(GonePid()));
}

class StaleFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = test_support::MakeTempFolder("mirvolt-stale");
    tmp_ = root_ / "tmp";
    work_ = root_ / "work";
    fs::create_directories(tmp_);
    fs::create_directories(work_);
    fs::copy_file(MIRVOLT_SOURCE_DIR "/samples/TILES.BMP", work_ / "TILES.BMP");
    const std::string gone = std::to_string(GonePid());
    const std::string live = std::to_string(::getpid());
    // What a killed run left, in both places.
    Folder(tmp_ / ("mirvolt-" + gone + "-aB3xYz"), /*stale=*/true);
    File(work_ / (".mirvolt-" + gone + "-aB3xYz"), true);
    // A live process's, another kind of entry, and names of other makers.
    Folder(tmp_ / ("mirvolt-" + live + "-aB3xYz"), false);
    File(tmp_ / ("mirvolt-" + gone + "-fi1eAB"), false);
    Folder(tmp_ / ("mirvolt-" + gone + "-nested"), false);
    fs::create_directory(tmp_ / ("mirvolt-" + gone + "-nested") / "inner");
    entries_.push_back({tmp_ / ("mirvolt-" + gone + "-nested") / "Kolory1.tmp", false});
    Folder(tmp_ / "mirvolt-aB3xYz", false);
    Folder(tmp_ / "mirvolt-batch-aB3xYz", false);
    Folder(tmp_ / ("mirvolt-" + gone + "-aB3xY"), false);
    Folder(tmp_ / ("other-" + gone + "-aB3xYz"), false);
    File(work_ / (".mirvolt-" + live + "-aB3xYz"), false);
    Folder(work_ / (".mirvolt-" + gone + "-d1rABC"), false);
    File(work_ / ".mirvolt-aB3xYz", false);
    File(work_ / ("mirvolt-" + gone + "-aB3xYz"), false);
    fs::create_symlink(work_ / "TILES.BMP", work_ / (".mirvolt-" + gone + "-l1nkAB"));
    entries_.push_back({work_ / (".mirvolt-" + gone + "-l1nkAB"), false});
  }
  void TearDown() override { test_support::RemoveTempFolder(root_); }

  void Folder(const fs::path& path, bool stale) {
    fs::create_directory(path);
    std::ofstream(path / "Kolory1.tmp") << "scratch";
    entries_.push_back({path, stale});
  }
  void File(const fs::path& path, bool stale) {
    std::ofstream(path) << "half a picture";
    entries_.push_back({path, stale});
  }

  // Runs a command in the work folder with the test's TMPDIR.
  int Run(const std::string& command) {
    const std::string line = "cd '" + work_.string() + "' && TMPDIR='" + tmp_.string() + "' " +
                             command + " > /dev/null 2>&1 < /dev/null";
    const int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // The stale entries are gone, in the work folder only when the run wrote
  // there, and every other entry is still there.
  void ExpectOnlyStaleEntriesGone(bool wrote_into_work) {
    for (const auto& [path, stale] : entries_) {
      const bool gone = stale && (wrote_into_work || path.parent_path() != work_);
      EXPECT_EQ(fs::exists(fs::symlink_status(path)), !gone) << path;
    }
    EXPECT_TRUE(
        fs::exists(tmp_ / ("mirvolt-" + std::to_string(::getpid()) + "-aB3xYz") / "Kolory1.tmp"));
  }

  struct Entry {
    fs::path path;
    bool stale;
  };
  std::vector<Entry> entries_;
  fs::path root_, tmp_, work_;
};

TEST_F(StaleFilesTest, TheBatchConverterRemovesWhatKilledRunsLeftInTmpdirAndItsOutputFolders) {
  ASSERT_EQ(Run(std::string("'") + MIRVOLT_CONVERT_EXE + "' -q TILES.BMP"), 0);
  EXPECT_TRUE(fs::exists(work_ / "TILES.KOA"));
  ExpectOnlyStaleEntriesGone(/*wrote_into_work=*/true);
}

TEST_F(StaleFilesTest, TheBatchConverterLeavesAFolderItDoesNotWriteInto) {
  fs::create_directory(root_ / "out");
  File(root_ / "out" / (".mirvolt-" + std::to_string(GonePid()) + "-aB3xYz"), true);
  ASSERT_EQ(Run(std::string("'") + MIRVOLT_CONVERT_EXE + "' -q -o ../out TILES.BMP"), 0);
  EXPECT_TRUE(fs::exists(root_ / "out/TILES.KOA"));
  ExpectOnlyStaleEntriesGone(/*wrote_into_work=*/false);
}

TEST_F(StaleFilesTest, TheWindowProgramRemovesWhatKilledRunsLeftInTmpdirAndItsFolder) {
  std::ofstream(root_ / "script.txt") << "wait " << ui_test::StartupMs << "\nkey alt-q\n";
  ASSERT_EQ(
      Run(std::string("'") + MIRVOLT_SCRIPT_EXE + "' '" + (root_ / "script.txt").string() + "'"),
      0);
  ExpectOnlyStaleEntriesGone(/*wrote_into_work=*/true);
}

}  // namespace
}  // namespace mirvolt
