#include "app/program.h"

#include "app/settings.h"

#include <algorithm>
#include <csignal>
#include <string_view>

#include "platform/devices.h"
#include "platform/fatal.h"
#include "platform/graphics.h"
#include "platform/scratch.h"
#include "platform/whole_file.h"
#include "state/app_state.h"
#include "ui/events.h"
#include "ui/file_selector.h"

namespace mirvolt {
namespace {

// The scratch files, in the order the shutdown removes them. "BMP.tmp" is
// never written but is removed all the same.
constexpr std::string_view ScratchNames[] = {"FBits.tmp", "Kolory1.tmp", "Kolory2.tmp",
                                             "FFLI.tmp",  "Hires.tmp",   "BMP.tmp"};

constexpr int SlideRows = 400;
constexpr int SlideDurationMs = 1000;
constexpr int SlideFrameMs = 16;

}  // namespace

void StartupSlide(const std::vector<std::string>& lines) {
  std::vector<std::string_view> page(lines.begin(), lines.end());
  DrawTextPage(page);
  // The old console slides down one pixel row per step, 401 steps in about a
  // second; a frame shows every step that fell into it, as a monitor's
  // retrace would.
  const int64_t start = NowMs();
  for (;;) {
    const int64_t elapsed = NowMs() - start;
    const auto step =
        static_cast<int>(std::min<int64_t>(SlideRows, elapsed * SlideRows / SlideDurationMs));
    ShowTextPageShifted(step);
    if (step >= SlideRows) break;
    WaitForInput(NowMs() + SlideFrameMs);
  }
}

int RunProgram(Backend& backend, const ProgramConsole& console) {
  // A write past the file-size limit (ulimit -f) then fails with EFBIG and
  // is reported like a full disk, instead of ending the program mid-work.
  std::signal(SIGXFSZ, SIG_IGN);
  SetBackend(&backend);
  ResetDevices();
  ResetEventState();
  ResetApplicationState();
  // What killed runs left: their scratch folders, and temporary files in
  // this folder, where Save and Conv. to PC write.
  RemoveStaleScratchFolders();
  RemoveStaleTemporaryFiles(".");
  SetSelectorFolder("");
  UseSettingsFile(console.settings_file, console.err);
  if (!console.start_path.empty()) PushDroppedFile(console.start_path);
  try {
    CreateScratchFolder();
    App.StartTextMode = CurrentMode();
    try {
      StartupSlide(console.lines);
      RunMainLoop();
    } catch (const QuitRequested&) {
      // The window was closed: end as Alt-Q does.
    }
    KeepChangedSettings();
    StopUsingSettingsFile();
    Shutdown(console.out);
  } catch (const FatalError& error) {
    StopUsingSettingsFile();
    console.err << FatalLine(error) << '\n';
    RemoveScratchFolder();
    SetBackend(nullptr);
    return error.code;
  }
  SetBackend(nullptr);
  return 0;
}

void Shutdown(std::ostream& out) {
  CloseGraph();
  for (const auto name : ScratchNames) DeleteScratchFile(name);
  RemoveScratchFolder();
  InitGraph(App.StartTextMode);
  out << "MIRVOLT finished ...\n";
  out.flush();
}

}  // namespace mirvolt
