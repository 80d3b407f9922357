/*
 * Checks that WriteFileWhole and WholeFileGroup put either a complete file or nothing at all under
 * a target name. Each test works in a folder of its own, made by SetUp and removed by TearDown.
 * Listing turns a folder into a set of name=contents strings, so a leftover temporary file fails a
 * comparison just as wrong contents do. The tests that change the umask or the file size limit put
 * it back before they compare results.
 */
#include "platform/whole_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "ordinary_user.h"
#include "support/temp_folder.h"

namespace mirvolt {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so a missing file shows up as a mismatch
// and not as an error.
std::string Contents(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::set<std::string> Listing(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename().string() + "=" + Contents(entry.path()));
  return names;
}

// The view of a literal leaves out its ending null: "picture" becomes 7 bytes.
std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

class WholeFileTest : public ::testing::Test {
 protected:
  void SetUp() override { folder_ = test_support::MakeTempFolder("mirvolt-whole-file"); }
  void TearDown() override { test_support::RemoveTempFolder(folder_); }
  std::string Path(const std::string& name) const { return (folder_ / name).string(); }
  fs::path folder_;
};

TEST_F(WholeFileTest, WritesANewFileWithTheUsersPermissionsAndLeavesNothingElse) {
  // The mask is fixed so that the expected mode does not hang on who runs the test: 0666 less 022
  // is 0644.
  const mode_t old_mask = ::umask(022);
  const int error = WriteFileWhole(Path("NEW.KOA"), Bytes("picture"), ExistingTarget::Keep);
  ::umask(old_mask);
  // Asserted only after the mask is back, since a failed ASSERT leaves the test at once.
  ASSERT_EQ(error, 0);
  EXPECT_EQ(Listing(folder_), std::set<std::string>{"NEW.KOA=picture"});
  EXPECT_EQ(fs::status(folder_ / "NEW.KOA").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                fs::perms::others_read);
}

TEST_F(WholeFileTest, KeepLeavesAnExistingFileAloneAndReplaceTakesItsPlaceAndPermissions) {
  std::ofstream(folder_ / "OLD.KOA") << "old";
  // Mode 0600 differs from the 0644 of a new file under the usual mask, so the last check can tell
  // kept permissions from fresh ones.
  fs::permissions(folder_ / "OLD.KOA", fs::perms::owner_read | fs::perms::owner_write);

  EXPECT_EQ(WriteFileWhole(Path("OLD.KOA"), Bytes("new"), ExistingTarget::Keep), EEXIST);
  EXPECT_EQ(Listing(folder_), std::set<std::string>{"OLD.KOA=old"});

  EXPECT_EQ(WriteFileWhole(Path("OLD.KOA"), Bytes("new"), ExistingTarget::Replace), 0);
  EXPECT_EQ(Listing(folder_), std::set<std::string>{"OLD.KOA=new"});
  EXPECT_EQ(fs::status(folder_ / "OLD.KOA").permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(WholeFileTest, AFolderOrAnotherUsersReadOnlyFileIsNotReplaced) {
  fs::create_directory(folder_ / "DIR.KOA");
  EXPECT_EQ(WriteFileWhole(Path("DIR.KOA"), Bytes("x"), ExistingTarget::Replace), EISDIR);

  std::ofstream(folder_ / "LOCKED.KOA") << "locked";
  fs::permissions(folder_ / "LOCKED.KOA", fs::perms::owner_read | fs::perms::others_read);
  // Renaming over a file needs write permission on the folder, not on the file. With the folder
  // open to everyone, EACCES can come only from a look at the file's own mode.
  fs::permissions(folder_, fs::perms::all);
  {
    // Permission bits do not stop root, so the refusal is tried while an OrdinaryUser exists.
    test_user::OrdinaryUser user;
    ASSERT_TRUE(user.ok());
    EXPECT_EQ(WriteFileWhole(Path("LOCKED.KOA"), Bytes("x"), ExistingTarget::Replace), EACCES);
  }
  EXPECT_EQ(Contents(folder_ / "LOCKED.KOA"), "locked");
  // Counted instead of listed, as DIR.KOA is a folder without contents to read. The 2 are DIR.KOA
  // and LOCKED.KOA.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 2);
}

TEST_F(WholeFileTest, AReadOnlyFolderIsLeftAsItWas) {
  std::ofstream(folder_ / "OLD.KOA") << "old";
  fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                               fs::perms::others_exec);
  // The file itself is open to all, so it could be overwritten in place; the refusal must come
  // from the folder.
  fs::permissions(folder_ / "OLD.KOA", fs::perms::all);
  const auto before = Listing(folder_);
  {
    test_user::OrdinaryUser user;
    ASSERT_TRUE(user.ok());
    EXPECT_EQ(WriteFileWhole(Path("NEW.KOA"), Bytes("x"), ExistingTarget::Keep), EACCES);
    EXPECT_EQ(WriteFileWhole(Path("OLD.KOA"), Bytes("x"), ExistingTarget::Replace), EACCES);
  }
  EXPECT_EQ(Listing(folder_), before);
}

TEST_F(WholeFileTest, AWriteThatFailsHalfWayLeavesTheOldFileAndNoTemporaryFile) {
  // A limit on file size makes the write fail after its first bytes, as a
  // full disk would, for any user.
  std::ofstream(folder_ / "OLD.FLI") << "old picture";
  rlimit old_limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  // SIGXFSZ ends the process by default; ignored, it lets the write return EFBIG.
  const auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old_limit;
  // Only the soft limit is lowered, as raising a lowered hard limit again needs privilege.
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const std::vector<uint8_t> big(17409, 0x3C);
  const int replace_error = WriteFileWhole(Path("OLD.FLI"), big, ExistingTarget::Replace);
  const int new_error = WriteFileWhole(Path("NEW.FLI"), big, ExistingTarget::Keep);
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  ::signal(SIGXFSZ, old_handler);

  EXPECT_EQ(replace_error, EFBIG);
  EXPECT_EQ(new_error, EFBIG);
  EXPECT_EQ(Listing(folder_), std::set<std::string>{"OLD.FLI=old picture"});
}

TEST_F(WholeFileTest, AGroupNamesItsFilesOnlyWhenCommittedAndKeepsWhatAppearedMeanwhile) {
  // A second folder beside the test's own, as outputs go to several.
  const fs::path other = folder_.string() + "-other";
  fs::create_directory(other);
  std::ofstream(folder_ / "OLD.KOA") << "old";
  WholeFileGroup group;
  // A refused Add takes no place in the group: Commit below reports four results, not five.
  EXPECT_EQ(group.Add(Path("OLD.KOA"), Bytes("kept?"), ExistingTarget::Keep), EEXIST);
  ASSERT_EQ(group.Add(Path("OLD.KOA"), Bytes("new"), ExistingTarget::Replace), 0);
  ASSERT_EQ(group.Add(Path("A.KOA"), Bytes("a"), ExistingTarget::Keep), 0);
  ASSERT_EQ(group.Add((other / "B.FLI").string(), Bytes("b"), ExistingTarget::Keep), 0);
  ASSERT_EQ(group.Add(Path("LATE.HIR"), Bytes("mine"), ExistingTarget::Keep), 0);
  // Until the commit the targets are as they were.
  EXPECT_FALSE(fs::exists(folder_ / "A.KOA"));
  EXPECT_EQ(Contents(folder_ / "OLD.KOA"), "old");
  std::ofstream(folder_ / "LATE.HIR") << "theirs";

  // Results come in the order of the Adds. The failure of LATE.HIR does not undo the three files
  // before it.
  EXPECT_EQ(group.Commit(), (std::vector<int>{0, 0, 0, EEXIST}));
  EXPECT_EQ(group.size(), 0u);
  EXPECT_EQ(Listing(folder_),
            (std::set<std::string>{"A.KOA=a", "LATE.HIR=theirs", "OLD.KOA=new"}));
  EXPECT_EQ(Listing(other), std::set<std::string>{"B.FLI=b"});
  fs::remove_all(other);

  // A group given up before its commit leaves nothing.
  {
    WholeFileGroup abandoned;
    ASSERT_EQ(abandoned.Add(Path("GONE.KOA"), Bytes("x"), ExistingTarget::Keep), 0);
  }
  EXPECT_EQ(Listing(folder_),
            (std::set<std::string>{"A.KOA=a", "LATE.HIR=theirs", "OLD.KOA=new"}));
}

}  // namespace
}  // namespace mirvolt
