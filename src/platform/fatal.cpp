/*
 * Turns an error number and its context into a thrown FatalError, and formats one as a line of
 * text.
 */
#include "platform/fatal.h"

#include <cstring>

#include "platform/files.h"

namespace mirvolt {

void RaiseFatal(int code, std::string operation, std::string file) {
  // An exit code of 0 would report success.
  if (code == 0) code = EIO;
  std::string message = FileErrorMessage(code);
  throw FatalError{code, std::move(operation), std::move(file), std::move(message)};
}

std::string FatalLine(const FatalError& error) {
  return "mirvolt: " + error.operation + " \"" + error.file + "\": " + error.message;
}

}  // namespace mirvolt
