// The program from start to end, on whatever backend it is given.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "platform/backend.h"

namespace mirvolt {

struct ProgramConsole {
  std::ostream& out;  // the closing line
  std::ostream& err;  // the one line of a fatal error
  // What the console showed when the program started, last line the command
  // that started it; shown on the text page that slides away.
  std::vector<std::string> lines;
};

// Runs start-up, the event loop and the shutdown. Returns the exit code: 0
// after a normal end, the system's error number after a fatal error.
int RunProgram(Backend& backend, const ProgramConsole& console);

// The steps of a run, for the program and for tests.
void StartupSlide(const std::vector<std::string>& lines);
void RunMainLoop();
// Carries out App.MenuChoice.
void CarryOutCommand();
// The shutdown after the loop: leaves graphics, deletes the scratch files
// and writes the closing line.
void Shutdown(std::ostream& out);

}  // namespace mirvolt
