// The headless runner as a separate process: its exit code tells a script's
// caller whether the run and its screenshots worked.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "../ui/ui_test_support.h"
#include "support/temp_folder.h"

namespace mirvolt {
namespace {

namespace fs = std::filesystem;

struct ScriptRun {
  int exit_code = -1;
  std::string out, err;
};

std::string ReadAll(const fs::path& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

ScriptRun RunScript(const fs::path& root, const std::string& script) {
  std::ofstream(root / "script.txt") << script;
  const std::string command = "cd '" + root.string() + "' && TMPDIR='" + root.string() +
                              "' '" MIRVOLT_SCRIPT_EXE "' script.txt > out.txt 2> err.txt";
  const int status = std::system(command.c_str());
  ScriptRun run;
  if (WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
  run.out = ReadAll(root / "out.txt");
  run.err = ReadAll(root / "err.txt");
  return run;
}

TEST(MirvoltScript, AShotThatCannotBeWrittenEndsTheRunWithANonZeroCode) {
  const fs::path root = test_support::MakeTempFolder("mirvolt-script");
  const std::string start = "wait " + std::to_string(ui_test::StartupMs) + "\n";

  const ScriptRun good = RunScript(root, start + "shot main.png\nkey alt-q\n");
  EXPECT_EQ(good.exit_code, 0) << good.err;
  EXPECT_TRUE(fs::is_regular_file(root / "main.png"));

  // The run ends at the failed shot: the later one is never taken.
  const ScriptRun bad =
      RunScript(root, start + "shot missing/main.png\nwait 100\nshot later.png\n");
  EXPECT_EQ(bad.exit_code, 73);
  EXPECT_NE(bad.err.find("missing/main.png"), std::string::npos) << bad.err;
  EXPECT_FALSE(fs::exists(root / "later.png"));
  EXPECT_EQ(bad.out, "MIRVOLT finished ...\n");
  fs::remove_all(root);
}

}  // namespace
}  // namespace mirvolt
