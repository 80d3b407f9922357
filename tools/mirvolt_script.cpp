// Runs the program on the headless backend, playing a script of keys, clicks
// and pauses; `shot FILE.png` lines save the screen. For tests and for
// looking at the program without a display.
//
//   mirvolt_script SCRIPT_FILE     (- reads the script from standard input)
//
// Exit codes: the program's own (0 after a normal end), 73 when a `shot`
// could not be written (the run ends there), 64 to 66 for a bad command
// line, an unreadable script or a bad script line.
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/program.h"
#include "platform/headless_backend.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: mirvolt_script SCRIPT_FILE\n";
    return 64;
  }
  std::stringstream text;
  if (std::string(argv[1]) == "-") {
    text << std::cin.rdbuf();
  } else {
    std::ifstream file(argv[1]);
    if (!file) {
      std::cerr << "mirvolt_script: cannot read " << argv[1] << '\n';
      return 66;
    }
    text << file.rdbuf();
  }
  std::string error;
  auto script = mirvolt::ParseScript(text.str(), error);
  if (!script) {
    std::cerr << "mirvolt_script: " << argv[1] << ": " << error << '\n';
    return 65;
  }
  mirvolt::HeadlessBackend backend(std::move(*script));
  mirvolt::ProgramConsole console{std::cout, std::cerr, {"$ mirvolt"}};
  const int code = mirvolt::RunProgram(backend, console);
  if (!backend.LastError().empty()) {
    std::cerr << "mirvolt_script: " << backend.LastError() << '\n';
    // A screenshot could not be written: the run stopped there.
    constexpr int CannotCreateOutput = 73;
    return code != 0 ? code : CannotCreateOutput;
  }
  return code;
}
