#include "app/command_line.h"

namespace mirvolt {
namespace {

constexpr std::string_view Usage =
    "Usage: mirvolt [--help | --version]\n"
    "Converts PC pictures to Commodore 64 pictures in a 640 x 480 window.\n"
    "Started without arguments, it opens the window on the pictures of the\n"
    "current folder. For converting files from a script, see mirvolt-convert(1).\n"
    "\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n";

}  // namespace

std::string_view ProgramVersion() { return MIRVOLT_VERSION; }

CommandLineOutcome HandleCommandLine(std::span<const std::string_view> arguments, std::ostream& out,
                                     std::ostream& err) {
  if (arguments.empty()) return {.start_program = true, .exit_code = 0};
  if (arguments.size() == 1 && arguments[0] == "--version") {
    out << "mirvolt " << ProgramVersion() << '\n';
    return {.start_program = false, .exit_code = 0};
  }
  if (arguments.size() == 1 && arguments[0] == "--help") {
    out << Usage;
    return {.start_program = false, .exit_code = 0};
  }
  if (arguments.size() > 1)
    err << "mirvolt: too many arguments\n";
  else
    err << "mirvolt: unknown argument '" << arguments[0] << "'\n";
  err << Usage;
  return {.start_program = false, .exit_code = UsageErrorExitCode};
}

}  // namespace mirvolt
