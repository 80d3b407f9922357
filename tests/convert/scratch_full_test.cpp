// A scratch folder on a file system that is full: the window program's
// message box names the folder and says it is full, not the scratch file
// whose name means nothing to a user.
#include <gtest/gtest.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "convert/conversion_output.h"
#include "platform/scratch.h"
#include "support/temp_folder.h"

namespace mirvolt {
namespace {

constexpr int NoNamespace = 77;

// In a child process with a mount namespace of its own, a 4 KB tmpfs as
// TMPDIR; the multicolour bitmap's 8,000 bytes do not fit. The child sends
// back the result's two lines.
TEST(ScratchFullTest, AFullScratchFolderIsSaidToBeFullAndWhereItIs) {
  const std::filesystem::path tmp = test_support::MakeTempFolder("mirvolt-full");
  int lines[2];
  ASSERT_EQ(::pipe(lines), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(lines[0]);
    if (::unshare(CLONE_NEWNS) != 0 && ::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
      ::_exit(NoNamespace);
    // Nothing mounted here reaches the machine's own mounts.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) ::_exit(NoNamespace);
    if (::mount("tmpfs", tmp.c_str(), "tmpfs", 0, "size=4k") != 0) ::_exit(NoNamespace);
    ::setenv("TMPDIR", tmp.c_str(), 1);
    CreateScratchFolder();
    const std::vector<uint8_t> bitmap(8000, 0x55);
    const ConversionResult result = ScratchFileWriter("FBits.tmp").Finish({bitmap});
    const std::string text = result.heading + "\n" + result.error + "\n" + ScratchFolder();
    RemoveScratchFolder();
    const bool sent = ::write(lines[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::_exit(sent ? 0 : 1);
  }
  ::close(lines[1]);
  std::string text;
  char buffer[512];
  for (ssize_t n; (n = ::read(lines[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
  ::close(lines[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  test_support::RemoveTempFolder(tmp);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == NoNamespace) GTEST_SKIP() << "no mount namespace of our own here";
  ASSERT_EQ(WEXITSTATUS(status), 0);

  const size_t first = text.find('\n'), second = text.find('\n', first + 1);
  ASSERT_NE(second, std::string::npos) << text;
  const std::string heading = text.substr(0, first);
  const std::string reason = text.substr(first + 1, second - first - 1);
  const std::string folder = text.substr(second + 1);
  EXPECT_EQ(heading, "The scratch folder is full");
  EXPECT_EQ(reason, folder + " has no space left (TMPDIR names another place)");
  EXPECT_TRUE(folder.starts_with(tmp.string() + "/mirvolt-")) << folder;
}

}  // namespace
}  // namespace mirvolt
