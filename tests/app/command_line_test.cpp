/*
 * Checks how HandleCommandLine sorts argument lists into starting the program, answering and
 * ending, or refusing. The tests call it through one helper that captures both output streams as
 * strings, so nothing reaches the real console. They then compare the outcome fields and the
 * captured text, including the stream that has to stay empty.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace mirvolt {
namespace {

struct Answer {
  CommandLineOutcome outcome;
  std::string out;
  std::string err;
};

// The streams are new on each call, so text printed for one case cannot satisfy the checks of the
// next.
Answer Handle(std::vector<std::string_view> arguments) {
  std::ostringstream out, err;
  Answer answer;
  answer.outcome = HandleCommandLine(arguments, out, err);
  answer.out = out.str();
  answer.err = err.str();
  return answer;
}

TEST(CommandLineTest, NoArgumentsStartsTheProgramSilently) {
  const Answer answer = Handle({});
  EXPECT_TRUE(answer.outcome.start_program);
  EXPECT_EQ(answer.out, "");
  EXPECT_EQ(answer.err, "");
}

TEST(CommandLineTest, VersionPrintsOneLineAndEndsWithZero) {
  const Answer answer = Handle({"--version"});
  EXPECT_FALSE(answer.outcome.start_program);
  EXPECT_EQ(answer.outcome.exit_code, 0);
  EXPECT_EQ(answer.out, "mirvolt " + std::string(ProgramVersion()) + "\n");
  EXPECT_EQ(answer.err, "");
  EXPECT_FALSE(ProgramVersion().empty());
}

TEST(CommandLineTest, HelpPrintsTheUsageOnStandardOutput) {
  const Answer answer = Handle({"--help"});
  EXPECT_FALSE(answer.outcome.start_program);
  EXPECT_EQ(answer.outcome.exit_code, 0);
  // rfind with start position 0 can match only at the very beginning, so any text printed before
  // the usage line fails here.
  EXPECT_EQ(answer.out.rfind("Usage: mirvolt [--] [PICTURE | FOLDER]\n", 0), 0u) << answer.out;
  EXPECT_NE(answer.out.find("--version"), std::string::npos);
  EXPECT_EQ(answer.err, "");
}

// Options match whole and in exact case, and only alone: "--help" followed by "--version" is
// refused although each is accepted by itself.
TEST(CommandLineTest, AnyOtherArgumentsPrintTheUsageOnStandardErrorAndEndWithTwo) {
  const std::vector<std::vector<std::string_view>> cases = {
      {"-h"},
      {"-v"},
      {"--versions"},
      {"--help", "--version"},
      {"--version", "x"},
      {""},
      {"-"},
      {"--HELP"},
  };
  for (const auto& arguments : cases) {
    std::string shown;
    // The quotes keep an empty argument visible in a failure message, as ''.
    for (const auto argument : arguments) shown += "'" + std::string(argument) + "' ";
    const Answer answer = Handle(arguments);
    EXPECT_FALSE(answer.outcome.start_program) << shown;
    EXPECT_EQ(answer.outcome.exit_code, UsageErrorExitCode) << shown;
    EXPECT_EQ(answer.out, "") << shown;
    EXPECT_NE(answer.err.find("Usage: mirvolt"), std::string::npos) << shown;
    // The reason follows from the count alone: {"--version", "x"} expects "too many arguments",
    // while {""} expects "unknown argument ''".
    const std::string reason = arguments.size() == 1
                                   ? "unknown argument '" + std::string(arguments[0]) + "'"
                                   : std::string("too many arguments");
    EXPECT_NE(answer.err.find("mirvolt: " + reason + "\n"), std::string::npos) << shown;
  }
}

TEST(CommandLineTest, OneNameStartsTheProgramWithItAndTwoDashesEndTheOptions) {
  // After "--" a leading dash belongs to the name, so "--help" becomes a path there. "--" alone
  // starts without a path, but an empty name after it is refused.
  const struct {
    std::vector<std::string_view> arguments;
    bool starts;
    std::string path;
  } cases[] = {
      {{"PICT.BMP"}, true, "PICT.BMP"},
      {{"/home/me/Pictures/"}, true, "/home/me/Pictures/"},
      {{"--"}, true, ""},
      {{"--", "-odd.koa"}, true, "-odd.koa"},
      {{"--", "--help"}, true, "--help"},
      {{"-odd.koa"}, false, ""},
      {{"A.BMP", "B.BMP"}, false, ""},
      {{"--", "A.BMP", "B.BMP"}, false, ""},
      {{"--", ""}, false, ""},
      {{"A.BMP", "--help"}, false, ""},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const auto argument : c.arguments) shown += "'" + std::string(argument) + "' ";
    const Answer answer = Handle(c.arguments);
    EXPECT_EQ(answer.outcome.start_program, c.starts) << shown;
    // Refused lists must leave the path empty too, even when their first argument is a usable name
    // such as "A.BMP".
    EXPECT_EQ(answer.outcome.start_path, c.path) << shown;
    EXPECT_EQ(answer.outcome.exit_code, c.starts ? 0 : UsageErrorExitCode) << shown;
    EXPECT_EQ(answer.err.empty(), c.starts) << shown;
    EXPECT_EQ(answer.out, "") << shown;
  }
}

}  // namespace
}  // namespace mirvolt
