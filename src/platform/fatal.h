// The end of the program when a failure leaves nothing to run: the
// operating system's error number becomes the exit code, and one line on
// standard error names the operation and the file.
#pragma once

#include <string>

namespace mirvolt {

struct FatalError {
  int code;               // errno value, never 0
  std::string operation;  // for example "create scratch folder"
  std::string file;
  std::string message;    // the system's message for code
};

// Throws FatalError; the entry catches it, writes the line and exits.
[[noreturn]] void RaiseFatal(int code, std::string operation, std::string file);

// The line written to standard error.
std::string FatalLine(const FatalError& error);

}  // namespace mirvolt
