// Runs the real program in a real window on a private X server, for tests
// that drive it as a user would: Xvfb on a free display number, the program
// started in a given folder with its own TMPDIR, keys, clicks and moves sent
// through xdotool, and the window read back with xwd.
//
// Every wait has a time limit; the destructor ends the program and the X
// server and removes the session's folder, so a failing test leaves nothing
// running.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "platform/headless_backend.h"

namespace mirvolt::xvfb_test {

namespace fs = std::filesystem;

// A window's pixels as 0xRRGGBB, row by row.
struct Capture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const {
    return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
  }
};

// Reads an image in the X Window Dump format as xwd writes it (TrueColor or
// DirectColor, 24 or 32 bits a pixel). Nothing when the data is not one.
std::optional<Capture> ParseXwd(const std::string& data);

// How the captured window differs from the program's screen: every screen
// pixel is compared with the window pixel at its centre, as the window's
// scaling with letterboxing places it.
struct FrameDifference {
  int mismatches = 0;
  std::string first;  // the first mismatch, in words; empty when none
};
FrameDifference CompareWithScreen(const Capture& window, const Framebuffer& screen);

// The screen of a headless run of the whole program in `folder` at the
// moment it first waits at the main screen, or after the main screen has
// taken `steps` (ui_test::Tap and the like).
// `start_path` is the picture or folder named on the command line, if any.
Framebuffer HeadlessMainScreen(const fs::path& folder, const std::vector<ScriptStep>& steps = {},
                               const std::string& start_path = {});

struct ToolResult {
  bool finished = false;  // false when it ran out of time and was killed
  int exit_code = -1;
  std::string out;
};

class XvfbSession {
 public:
  // Starts the X server; check Started() and Error().
  XvfbSession();
  ~XvfbSession();
  XvfbSession(const XvfbSession&) = delete;
  XvfbSession& operator=(const XvfbSession&) = delete;

  bool Started() const { return server_pid_ > 0 && error_.empty(); }
  const std::string& Error() const { return error_; }
  const std::string& Display() const { return display_; }

  // The session's own folder, a folder for the user's pictures in it, and
  // the TMPDIR the program gets.
  const fs::path& Root() const { return root_; }
  fs::path Pictures() const { return root_ / "pictures"; }
  fs::path TmpDir() const { return root_ / "tmp"; }
  // The XDG_CONFIG_HOME the program gets, and its settings file there.
  fs::path ConfigHome() const { return root_ / "config"; }
  fs::path SettingsFile() const { return ConfigHome() / "mirvolt" / "settings"; }
  // The program's scratch folders left in TmpDir().
  std::vector<fs::path> ScratchFolders() const;

  // Starts `exe` with `arguments` in `folder` (Pictures() when empty) with
  // DISPLAY set to this server and TMPDIR to TmpDir(); `extra_env` entries
  // are NAME=VALUE. Once a program has ended, another may be started.
  bool StartProgram(const fs::path& exe, const fs::path& folder = {},
                    const std::vector<std::string>& extra_env = {},
                    const std::vector<std::string>& arguments = {});
  pid_t ProgramPid() const { return program_pid_; }
  // Waits until the window named "MIRVOLT" is mapped; then its geometry is
  // known.
  bool WaitForWindow(int timeout_ms = 20000);
  const std::string& WindowId() const { return window_id_; }
  int WindowWidth() const { return window_width_; }
  int WindowHeight() const { return window_height_; }

  // Input through the X server, positions in screen pixels of the program's
  // 640 x 480 screen, mapped into the window.
  bool Key(const std::string& keysym);  // xdotool names: "alt+q", "Return"
  bool Move(int screen_x, int screen_y);
  bool Click(int screen_x, int screen_y);
  // Runs xdotool with these arguments (DISPLAY set); for anything else.
  ToolResult Xdotool(const std::vector<std::string>& args, int timeout_ms = 10000);
  // The window position at the centre of a screen pixel.
  std::pair<int, int> WindowPoint(int screen_x, int screen_y) const;

  std::optional<Capture> CaptureWindow();
  // Captures until `ok` holds for a capture or the time runs out; the last
  // capture is kept in `last`.
  bool WaitForCapture(const std::function<bool(const Capture&)>& ok, int timeout_ms,
                      std::optional<Capture>* last = nullptr);

  // Sends a signal to the program.
  void Signal(int signal_number);
  // Waits for the program to end; false when it did not in time.
  bool WaitForExit(int timeout_ms = 10000);
  bool Exited() const { return exited_; }
  // The exit code after a normal end, -1 otherwise; the signal that ended it,
  // 0 otherwise.
  int ExitCode() const { return exit_code_; }
  int TermSignal() const { return term_signal_; }
  std::string Stdout() const;
  std::string Stderr() const;
  // What a failing test should show: how the program ended, if it did, its
  // standard error and the X server's log.
  std::string Diagnostics() const;

  // Kills the X server at once, as a crash or a closed session would.
  void KillServer();

  // Starts a window manager (openbox) on the server, as a desktop has one,
  // and waits until it manages the screen; false when it did not start.
  bool StartWindowManager(int timeout_ms = 10000);

 private:
  std::vector<std::string> Environment(const std::vector<std::string>& extra) const;
  ToolResult RunTool(const std::vector<std::string>& args, int timeout_ms);
  void StopProgram();
  void StopServer(int signal_number);

  fs::path root_;
  std::string error_;
  std::string display_;
  pid_t server_pid_ = -1;
  pid_t program_pid_ = -1;
  pid_t window_manager_pid_ = -1;
  bool exited_ = false;
  int exit_code_ = -1;
  int term_signal_ = 0;
  std::string window_id_;
  int window_width_ = 0;
  int window_height_ = 0;
};

// Where the build put the programs under test.
fs::path ProgramPath();

}  // namespace mirvolt::xvfb_test
