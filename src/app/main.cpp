// The program's entry: answers --help and --version, otherwise opens the
// window and runs the program in it.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "app/program.h"
#include "app/settings.h"
#include "platform/sdl_backend.h"

int main(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const auto outcome = mirvolt::HandleCommandLine(arguments, std::cout, std::cerr);
  if (!outcome.start_program) return outcome.exit_code;

  std::string error;
  auto backend = mirvolt::CreateSdlBackend(error);
  if (!backend) {
    std::cerr << "mirvolt: cannot open a window: " << error << '\n';
    // There is no error number for a missing display; this is the one that
    // says a device is not there.
    return ENODEV;
  }
  char folder[PATH_MAX] = {};
  std::string prompt = ::getcwd(folder, sizeof folder) ? std::string(folder) : std::string();
  std::string command = "$";
  for (int i = 0; i < argc; ++i) command += std::string(" ") + argv[i];
  mirvolt::ProgramConsole console{std::cout, std::cerr, {prompt + command}, outcome.start_path,
                                   mirvolt::DefaultSettingsPath()};
  return mirvolt::RunProgram(*backend, console);
}
