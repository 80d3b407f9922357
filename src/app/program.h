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
  // A picture or folder to open once the main screen shows; empty for none.
  std::string start_path = {};
  // The file the settings are kept in; empty to keep none.
  std::string settings_file = {};
};

// Runs start-up, the event loop and the shutdown. Returns the exit code: 0
// after a normal end, the system's error number after a fatal error.
int RunProgram(Backend& backend, const ProgramConsole& console);

// The steps of a run, for the program and for tests.
void StartupSlide(const std::vector<std::string>& lines);
void RunMainLoop();
// Carries out App.MenuChoice.
void CarryOutCommand();
// A file from outside (named on the command line, dropped on the window),
// on the main screen: a Commodore picture is shown as its SHOW COMMODORE
// entry shows a chosen file, anything else opened as FILE PC, Open opens a
// picture, from its own folder; a folder becomes the current folder.
void OpenOutsidePath(const std::string& path);
// The shutdown after the loop: leaves graphics, deletes the scratch files
// and writes the closing line.
void Shutdown(std::ostream& out);

}  // namespace mirvolt
