/*
 * Checks file name patterns, path resolving, folder searches and the File class against the real
 * file system. Patterns and dotted paths are tested as plain text, while the other tests work in a
 * temporary folder made anew for each. Failures come back as values: 0 for success, an errno code,
 * or NotRegularFile for things that are neither file nor folder.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>

#include "support/temp_folder.h"

namespace mirvolt {
namespace {

namespace fs = std::filesystem;

// A star may stand for nothing, so ".bmp" fits "*.BMP", while a question mark takes exactly one
// character. The dot is an ordinary character, so "koa" fails "*.KOA". The name must be used up to
// its end, which rules out "photo.bmpx".
TEST(Files, PatternsMatchWithoutRegardToCase) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"*.BMP", "photo.bmp", true},   {"*.BMP", "PHOTO.BMP", true},  {"*.BMP", "photo.bmpx", false},
      {"*.BMP", ".bmp", true},        {"*.BMP", "my.photo.Bmp", true}, {"*.KOA", "koa", false},
      {"?.PIC", "a.pic", true},       {"?.PIC", "ab.pic", false},    {"*", "anything", true},
      {"A*B*C", "aXXbYYc", true},     {"A*B*C", "aXXbYY", false},    {"", "", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MatchesPattern(c.pattern, c.name), c.matches) << c.pattern << " / " << c.name;
}

// The results follow from the text of the path: folders such as "/a/b" or "sub" need not exist. A
// closing slash is dropped except for the root, ".." at the root stays there, and an empty path
// means the current folder.
TEST(Files, AbsolutePathsHaveTheirDotsResolvedSoThatTheParentIsTheFolderAbove) {
  const std::string here = fs::current_path().string();
  const std::string above = fs::current_path().parent_path().string();
  struct Case {
    std::string path, absolute;
  } cases[] = {
      {"/a/b/../c", "/a/c"},  {"/a/./b/", "/a/b"},         {"/..", "/"},
      {"/", "/"},             {"//a//b", "/a/b"},          {"", here},
      {".", here},            {"./", here},                {"..", above},
      {"../", above},         {"./x.png", here + "/x.png"}, {"sub/../x.png", here + "/x.png"},
  };
  for (const auto& c : cases) EXPECT_EQ(AbsolutePath(c.path), c.absolute) << c.path;
  // A folder named with dots (as on a command line) has the folder above it
  // as its parent, as the file selector's "[..]" takes it.
  EXPECT_EQ(ParentFolder(AbsolutePath("sub/..")), above);
  EXPECT_EQ(ParentFolder(AbsolutePath("./")), above);
}

// TearDown also runs after a failed ASSERT, so the folder is removed then too.
class FilesInFolder : public ::testing::Test {
 protected:
  void SetUp() override { folder_ = test_support::MakeTempFolder("mirvolt-files"); }
  void TearDown() override { test_support::RemoveTempFolder(folder_); }
  fs::path folder_;
};

TEST_F(FilesInFolder, NamesResolveWithoutRegardToCaseAndAnExactNameWins) {
  std::ofstream(folder_ / "Hires.tmp") << "one";
  std::ofstream(folder_ / "photo.BMP") << "two";
  EXPECT_EQ(ResolvePath((folder_ / "HIRES.TMP").string()), (folder_ / "Hires.tmp").string());
  EXPECT_EQ(ResolvePath((folder_ / "Photo.bmp").string()), (folder_ / "photo.BMP").string());
  // Now two names differ in case alone, which needs a file system that tells them apart. The name
  // that matches exactly must win over "Hires.tmp", found for the same request before.
  std::ofstream(folder_ / "HIRES.TMP") << "three";
  EXPECT_EQ(ResolvePath((folder_ / "HIRES.TMP").string()), (folder_ / "HIRES.TMP").string());
  // A name that matches nothing is kept as given, for creating.
  EXPECT_EQ(ResolvePath((folder_ / "New.koa").string()), (folder_ / "New.koa").string());
}

TEST_F(FilesInFolder, FindFilesTellsFilesFromFolders) {
  std::ofstream(folder_ / "a.koa") << "x";
  fs::create_directory(folder_ / "B.KOA");
  std::ofstream(folder_ / "c.txt") << "x";
  auto entries = FindFiles("*.koa", folder_.string());
  // A folder is listed in no fixed order, so the entries are sorted. The comparison goes by
  // character codes, which puts "B.KOA" before "a.koa".
  std::sort(entries.begin(), entries.end(),
            [](const auto& l, const auto& r) { return l.name < r.name; });
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, "B.KOA");
  EXPECT_TRUE(entries[0].is_directory);
  EXPECT_EQ(entries[1].name, "a.koa");
  EXPECT_TRUE(entries[1].is_regular);
  // A folder that does not exist gives an empty list, the same as one without matches.
  EXPECT_TRUE(FindFiles("*", (folder_ / "missing").string()).empty());
}

TEST_F(FilesInFolder, FailuresAreValuesAndShortReadsAreNoError) {
  // One object serves for all the reading: the two failed opens must leave it fit for the one that
  // succeeds.
  File file;
  EXPECT_EQ(file.Open((folder_ / "missing.bmp").string(), File::Access::Read), ENOENT);
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(file.Open(folder_.string(), File::Access::Read), EISDIR);

  std::ofstream(folder_ / "five.bin") << "12345";
  ASSERT_EQ(file.Open((folder_ / "FIVE.BIN").string(), File::Access::Read), 0);
  EXPECT_EQ(file.Size(), 5);
  std::vector<uint8_t> buffer(10);
  // Read returns the number of bytes it got: 5 of the 10 asked for, and after Seek(3) the last
  // two, "45".
  EXPECT_EQ(file.Read(buffer), 5);
  ASSERT_EQ(file.Seek(3), 0);
  EXPECT_EQ(file.Read(buffer), 2);
  EXPECT_EQ(buffer[0], '4');

  File out;
  ASSERT_EQ(out.Open((folder_ / "out.bin").string(), File::Access::CreateTruncate), 0);
  const std::vector<uint8_t> data = {1, 2, 3};
  // Write returns an error code, unlike Read, so 0 means that all went well and not that nothing
  // was written.
  EXPECT_EQ(out.Write(data), 0);
  EXPECT_EQ(out.Close(), 0);
  EXPECT_EQ(fs::file_size(folder_ / "out.bin"), 3u);
  // Deleting ignores case as opening does. The second call finds the file gone and says so.
  EXPECT_EQ(DeleteFile((folder_ / "OUT.BIN").string()), 0);
  EXPECT_EQ(DeleteFile((folder_ / "out.bin").string()), ENOENT);
}

TEST_F(FilesInFolder, AFileWrittenOverAndCutHoldsOnlyTheNewBytes) {
  File out;
  // Missing: created.
  ASSERT_EQ(out.Open((folder_ / "new.bin").string(), File::Access::CreateOverwrite), 0);
  const std::vector<uint8_t> data = {7, 8, 9};
  EXPECT_EQ(out.Write(data), 0);
  EXPECT_EQ(out.Truncate(3), 0);
  EXPECT_EQ(out.Close(), 0);
  EXPECT_EQ(fs::file_size(folder_ / "new.bin"), 3u);
  // Longer before: written over from the start, the rest cut off.
  std::ofstream(folder_ / "old.bin") << "abcdefgh";
  ASSERT_EQ(out.Open((folder_ / "OLD.BIN").string(), File::Access::CreateOverwrite), 0);
  EXPECT_EQ(out.Write(data), 0);
  // CreateOverwrite keeps the old length: without this cut the file would hold the three new bytes
  // followed by "defgh".
  EXPECT_EQ(out.Truncate(3), 0);
  EXPECT_EQ(out.Close(), 0);
  std::ifstream in(folder_ / "old.bin", std::ios::binary);
  const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, std::string("\x07\x08\x09"));
}

TEST_F(FilesInFolder, OnlyRegularFilesOpenAndOpeningNeverWaits) {
  const fs::path fifo = folder_ / "fifo.bmp";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path socket_path = folder_ / "socket.bmp";
  const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(server, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // sun_path is a fixed array and strcpy does not check its size. Strictly less leaves room for
  // the closing zero.
  ASSERT_LT(socket_path.string().size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socket_path.c_str());
  ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  std::ofstream(folder_ / "plain.bmp") << "x";
  fs::create_directory(folder_ / "folder.bmp");

  struct Case {
    std::string path;
    int error;
  } cases[] = {
      {fifo.string(), NotRegularFile},       {socket_path.string(), NotRegularFile},
      {"/dev/null", NotRegularFile},         {(folder_ / "FOLDER.BMP").string(), EISDIR},
      {(folder_ / "PLAIN.BMP").string(), 0},
  };
  // Both ways of opening must refuse the same things with the same codes, whatever the case of the
  // name.
  for (const auto access : {File::Access::Read, File::Access::ReadWrite}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.path);
      // A FIFO without a writer would keep a blocking open waiting: the open
      // runs aside, and a writer lets it go if it waits.
      auto opened = std::async(std::launch::async, [&] {
        File file;
        return file.Open(c.path, access);
      });
      // The future waits for its thread even when it is destroyed, so a hanging open has to be
      // released here or the whole test would hang.
      if (opened.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        ADD_FAILURE() << "the open waits";
        ::close(::open(c.path.c_str(), O_WRONLY | O_NONBLOCK));
      }
      const int error = opened.get();
      EXPECT_EQ(error, c.error);
    }
  }
  // NotRegularFile is not a system error, so it has a text of its own; ENOENT gets the system's.
  EXPECT_EQ(FileErrorMessage(NotRegularFile), "not a regular file");
  EXPECT_EQ(FileErrorMessage(ENOENT), std::strerror(ENOENT));
  ::close(server);
}

}  // namespace
}  // namespace mirvolt
