// The interactive program's command line: a picture or a folder to start
// with, and the two options that every installed program answers without
// starting.
#pragma once

#include <ostream>
#include <span>
#include <string>
#include <string_view>

namespace mirvolt {

// The version the build was made from, e.g. "1.0".
std::string_view ProgramVersion();

struct CommandLineOutcome {
  bool start_program = false;  // open the window
  int exit_code = 0;           // otherwise end at once with this code
  std::string start_path = {};  // the picture or folder named, if any
};

// Exit code for a command line the program does not understand, as shells
// and other command-line programs use it.
constexpr int UsageErrorExitCode = 2;

// Looks at the arguments after the program's name. None, or one name of a
// picture or folder, start the program; "--" ends the options, so that a
// name after it may start with "-". "--version" prints one line and
// "--help" the usage on `out`, both ending with 0; anything else (another
// option, an empty name, two names) prints the usage on `err` and ends with
// UsageErrorExitCode.
CommandLineOutcome HandleCommandLine(std::span<const std::string_view> arguments, std::ostream& out,
                                     std::ostream& err);

}  // namespace mirvolt
