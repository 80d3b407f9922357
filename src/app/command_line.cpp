/*
 * Decides from the arguments whether the program starts and with which path, writing help and
 * version to one stream and refusals, with the usage text, to the other. Nothing here exits: the
 * caller gets the decision and the exit code as an outcome to act on.
 */
#include "app/command_line.h"

#include <vector>

namespace mirvolt {
namespace {

constexpr std::string_view Usage =
    "Usage: mirvolt [--] [PICTURE | FOLDER]\n"
    "       mirvolt --help | --version\n"
    "Converts PC pictures to Commodore 64 pictures in a window that shows a\n"
    "640 x 480 screen, at twice that size where the desktop has room (F11 or\n"
    "Alt-Enter: full screen). Started with a picture, it shows it; with a\n"
    "folder, it starts there; without either, in the folder used last.\n"
    "For converting files from a script, see mirvolt-convert(1).\n"
    "\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n"
    "  --         end of the options: a name after it may start with '-'\n";

}  // namespace

std::string_view ProgramVersion() { return MIRVOLT_VERSION; }

CommandLineOutcome HandleCommandLine(std::span<const std::string_view> arguments, std::ostream& out,
                                     std::ostream& err) {
  if (arguments.empty()) return {.start_program = true, .exit_code = 0};
  // Answered only as the sole argument; beside others, the loop below refuses it, unless it
  // follows "--" and so is a name.
  if (arguments.size() == 1 && arguments[0] == "--version") {
    out << "mirvolt " << ProgramVersion() << '\n';
    return {.start_program = false, .exit_code = 0};
  }
  if (arguments.size() == 1 && arguments[0] == "--help") {
    out << Usage;
    return {.start_program = false, .exit_code = 0};
  }
  const auto refuse = [&](std::string_view why) {
    err << "mirvolt: " << why << '\n' << Usage;
    return CommandLineOutcome{.start_program = false, .exit_code = UsageErrorExitCode};
  };
  std::vector<std::string_view> names;
  bool options_ended = false;
  for (const std::string_view argument : arguments) {
    // Only the first "--" ends the options; a second one is a name, so "-- --" starts with the
    // path "--".
    if (!options_ended && argument == "--") {
      options_ended = true;
    } else if (!options_ended && (argument == "--help" || argument == "--version")) {
      return refuse("too many arguments");
    } else if (argument.empty() || (!options_ended && argument.starts_with("-"))) {
      // An empty argument is refused even after "--", so an empty start_path can only mean that no
      // name was given.
      return refuse("unknown argument '" + std::string(argument) + "'");
    } else {
      names.push_back(argument);
    }
  }
  if (names.size() > 1) return refuse("too many arguments");
  return {.start_program = true,
          .exit_code = 0,
          .start_path = names.empty() ? std::string() : std::string(names.front())};
}

}  // namespace mirvolt
