// The interactive program's command line: it takes no arguments, apart from
// the two that every installed program answers without starting.
#pragma once

#include <ostream>
#include <span>
#include <string_view>

namespace mirvolt {

// The version the build was made from, e.g. "1.0".
std::string_view ProgramVersion();

struct CommandLineOutcome {
  bool start_program = false;  // no arguments: open the window as always
  int exit_code = 0;           // otherwise end at once with this code
};

// Exit code for a command line the program does not understand, as shells
// and other command-line programs use it.
constexpr int UsageErrorExitCode = 2;

// Looks at the arguments after the program's name. "--version" prints one
// line and "--help" the usage on `out`, both ending with 0; anything else
// prints the usage on `err` and ends with UsageErrorExitCode.
CommandLineOutcome HandleCommandLine(std::span<const std::string_view> arguments, std::ostream& out,
                                     std::ostream& err);

}  // namespace mirvolt
