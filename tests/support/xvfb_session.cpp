/*
 * Runs the program under an X server of its own and drives it as a user would. The constructor
 * makes a session folder and starts Xvfb, StartProgram forks the program with an environment that
 * points into that folder, and WaitForWindow finds its window. Key, Move, Click and CaptureWindow
 * then reach that window through xdotool and xwd, so WaitForWindow must succeed before them.
 * Captures are decoded to 0xRRGGBB and can be compared with a screen that HeadlessMainScreen makes
 * without X. The destructor ends the processes and removes the folder.
 */
#include "xvfb_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "../ui/ui_test_support.h"
#include "x_drop.h"
#include "app/program.h"
#include "platform/devices.h"
#include "platform/headless_backend.h"
#include "platform/sdl_view.h"

extern char** environ;

namespace mirvolt::xvfb_test {
namespace {

using Clock = std::chrono::steady_clock;

// The X screen: room for the window at twice the program's size.
constexpr const char* ServerScreen = "1600x1200x24";

int64_t MsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

std::string ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The pointers lead into the strings themselves, so the vector must outlive the result and stay
// unchanged. Callers build the lists before fork, which leaves the child nothing to allocate; the
// null at the end is what exec stops at.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (auto& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Waits for a child with a time limit; true when it ended, with its status.
bool WaitChild(pid_t pid, int timeout_ms, int& status) {
  // The child is asked for before the clock is checked, so a limit of 0 still reaps one that has
  // ended. False means that it still runs or that waitpid failed, as it does for a child already
  // reaped.
  const auto start = Clock::now();
  for (;;) {
    const pid_t got = ::waitpid(pid, &status, WNOHANG);
    if (got == pid) return true;
    if (got < 0) return false;
    if (MsSince(start) >= timeout_ms) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// SIGTERM leaves three seconds for an orderly end before SIGKILL, which a process cannot catch.
// The wait after each signal also reaps the child, so that no zombie stays behind.
void KillAndReap(pid_t pid) {
  int status = 0;
  ::kill(pid, SIGTERM);
  if (WaitChild(pid, 3000, status)) return;
  ::kill(pid, SIGKILL);
  WaitChild(pid, 3000, status);
}

uint32_t BigEndian32(const std::string& data, size_t at) {
  // The cast to unsigned char keeps a byte such as 0xFF from turning into a negative number whose
  // sign bits would cover the other bytes. The caller makes sure that four bytes are there.
  const auto byte = [&](size_t i) { return uint32_t{static_cast<unsigned char>(data[at + i])}; };
  return byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
}

// The 8-bit value of the channel that `mask` selects.
uint32_t Channel(uint32_t pixel, uint32_t mask) {
  // A mask of 0 has no set bit for the loop below to find.
  if (mask == 0) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1u)) ++shift;
  // The largest value of the channel, which stretches any depth to 0-255: mask 0xF800 gives shift
  // 11 and max 31, so 31 becomes 255 and 16 becomes 131. The bits of the mask must lie side by
  // side.
  const uint32_t max = mask >> shift;
  return ((pixel & mask) >> shift) * 255u / max;
}

std::string Hex(uint32_t rgb) {
  char text[16];
  std::snprintf(text, sizeof text, "%06X", rgb);
  return text;
}

}  // namespace

fs::path ProgramPath() { return MIRVOLT_EXE; }

std::optional<Capture> ParseXwd(const std::string& data) {
  // The header is 25 big-endian 32-bit fields followed by the window's name;
  // the colour table (12 bytes an entry) and the pixels follow it.
  constexpr size_t FieldCount = 25;
  if (data.size() < FieldCount * 4) return std::nullopt;
  uint32_t field[FieldCount];
  for (size_t i = 0; i < FieldCount; ++i) field[i] = BigEndian32(data, i * 4);
  const uint32_t header_size = field[0], version = field[1], format = field[2];
  const uint32_t width = field[4], height = field[5], byte_order = field[7];
  const uint32_t bits_per_pixel = field[11], bytes_per_line = field[12];
  const uint32_t red_mask = field[14], green_mask = field[15], blue_mask = field[16];
  const uint32_t colour_count = field[19];
  constexpr uint32_t ZPixmap = 2;
  if (version != 7 || format != ZPixmap || (bits_per_pixel != 32 && bits_per_pixel != 24))
    return std::nullopt;
  // Added up in 64 bits, so that large header values cannot wrap around and pass the size check. A
  // header of 108 bytes with 256 colours puts the pixels at 108 + 3072 = 3180.
  const uint64_t pixel_start = uint64_t{header_size} + uint64_t{colour_count} * 12;
  const uint64_t needed = pixel_start + uint64_t{bytes_per_line} * height;
  // A line may be longer than its pixels, because of padding, but not shorter, or the last pixels
  // would be read past the end of the data. The limit on the sides bounds the memory taken below.
  if (width == 0 || height == 0 || width > 16384 || height > 16384 || data.size() < needed ||
      uint64_t{bytes_per_line} < uint64_t{width} * bits_per_pixel / 8)
    return std::nullopt;
  Capture capture;
  capture.width = static_cast<int>(width);
  capture.height = static_cast<int>(height);
  capture.pixels.resize(size_t{width} * height);
  const size_t bytes_per_pixel = bits_per_pixel / 8;
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      const size_t at = pixel_start + size_t{y} * bytes_per_line + x * bytes_per_pixel;
      uint32_t pixel = 0;
      for (size_t i = 0; i < bytes_per_pixel; ++i) {
        // The pixel is put together by the dump's own byte order, so the result does not depend on
        // the machine the test runs on.
        const uint32_t byte = static_cast<unsigned char>(data[at + i]);
        // Byte order 0 is least significant byte first.
        pixel |= byte_order == 0 ? byte << (8 * i) : byte << (8 * (bytes_per_pixel - 1 - i));
      }
      capture.pixels[size_t{y} * width + x] = Channel(pixel, red_mask) << 16 |
                                              Channel(pixel, green_mask) << 8 |
                                              Channel(pixel, blue_mask);
    }
  }
  return capture;
}

FrameDifference CompareWithScreen(const Capture& window, const Framebuffer& screen) {
  FrameDifference difference;
  const ViewRect area = PictureArea(window.width, window.height);
  for (int y = 0; y < screen.height; ++y) {
    for (int x = 0; x < screen.width; ++x) {
      // One window position is looked at for each screen pixel, the one ScreenToWindow gives.
      // Window pixels that no screen pixel maps to, such as a border around the picture, are not
      // compared.
      const ScreenPoint at = ScreenToWindow(x, y, area, screen.width, screen.height);
      const auto rgb = ShownColour(
          screen, screen.pixels[static_cast<size_t>(y) * static_cast<size_t>(screen.width) +
                                static_cast<size_t>(x)]);
      const uint32_t expected = uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | uint32_t{rgb[2]};
      const uint32_t seen = window.At(at.x, at.y);
      if (seen == expected) continue;
      // Only the first mismatch is described and the others are counted, which keeps the message
      // short when the whole picture differs.
      if (difference.mismatches++ == 0)
        difference.first = "screen pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                           ") at window (" + std::to_string(at.x) + ", " + std::to_string(at.y) +
                           ") shows " + Hex(seen) + ", expected " + Hex(expected);
    }
  }
  return difference;
}

Framebuffer HeadlessMainScreen(const fs::path& folder, const std::vector<ScriptStep>& steps,
                               const std::string& start_path) {
  Framebuffer main_screen;
  HeadlessBackend backend;
  // The order of the script matters: time to start, the caller's steps, time to settle, the copy
  // of the screen, and Alt+Q last, so that the copy shows what the steps left.
  backend.Append(step::Pause(ui_test::StartupMs));
  backend.Append(steps);
  backend.Append(step::Pause(ui_test::SettleMs));
  backend.Append(step::Call([&] { main_screen = Screen(); }));
  backend.Append(step::Extended(scan::AltLetter('q')));
  // The current folder belongs to the whole process, so it is changed just for the run and put
  // back after it. Code in other threads would see the change.
  const fs::path here = fs::current_path();
  fs::current_path(folder);
  std::ostringstream out, err;
  ProgramConsole console{out, err, {"$ mirvolt"}, start_path};
  RunProgram(backend, console);
  fs::current_path(here);
  return main_screen;
}

XvfbSession::XvfbSession() {
  char pattern[] = "/tmp/mirvolt-xvfb-XXXXXX";
  if (!::mkdtemp(pattern)) {
    // Failures in here are kept as text and not thrown; display_ then stays empty.
    error_ = "cannot make the session folder";
    return;
  }
  root_ = pattern;
  fs::create_directories(Pictures());
  fs::create_directories(TmpDir());

  // Each session takes a display number of its own at random from a wide
  // range, not the lowest free one: a server of another session that is just
  // ending on a low number can still remove the socket of a new server on
  // that number. Xvfb writes the number to the pipe once it accepts
  // connections; a number in use makes it end at once, and another is tried.
  // With -noreset the server never starts over when its last client leaves,
  // so a program that opens the display twice in a row (SDL probes it
  // first) never meets a server that is resetting.
  std::random_device seed;
  std::mt19937 random(seed());
  std::uniform_int_distribution<int> numbers(100, 29999);
  const std::string log = (root_ / "xvfb.log").string();
  // Up to eight numbers are tried. display_ is set only from what a server wrote to the pipe, and
  // that ends the loop.
  for (int attempt = 0; attempt < 8 && display_.empty(); ++attempt) {
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) {
      error_ = "cannot make a pipe";
      return;
    }
    const std::string wanted = ":" + std::to_string(numbers(random));
    // The server gets the number of the pipe's write end, which it inherits through fork and exec.
    std::vector<std::string> args = {"Xvfb",     wanted, "-displayfd", std::to_string(pipe_fds[1]),
                                     "-screen",  "0",    ServerScreen, "-nolisten",
                                     "tcp",      "-noreset"};
    auto argv = Pointers(args);
    server_pid_ = ::fork();
    if (server_pid_ == 0) {
      ::close(pipe_fds[0]);
      const int log_fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (log_fd >= 0) {
        ::dup2(log_fd, 1);
        ::dup2(log_fd, 2);
      }
      // Its own process group, so that a terminal's signals aimed at the
      // tests never reach it.
      ::setpgid(0, 0);
      ::execvp("Xvfb", argv.data());
      ::_exit(127);
    }
    ::close(pipe_fds[1]);
    if (server_pid_ < 0) {
      ::close(pipe_fds[0]);
      error_ = "cannot start Xvfb";
      return;
    }
    std::string number;
    const auto start = Clock::now();
    pollfd ready{pipe_fds[0], POLLIN, 0};
    while (MsSince(start) < 15000) {
      if (::poll(&ready, 1, 100) > 0) {
        char c = 0;
        const ssize_t got = ::read(pipe_fds[0], &c, 1);
        // The parent has closed its own write end, so a server that ends without a number makes
        // read return 0 at once and the 15 seconds are not waited out. Otherwise the newline ends
        // the number: "123" and a newline give display :123.
        if (got <= 0 || c == '\n') break;
        number += c;
      }
    }
    ::close(pipe_fds[0]);
    if (!number.empty()) {
      display_ = ":" + number;
    } else {
      // Reaps the server that gave no number, or ends it if it still runs, before the next try
      // overwrites server_pid_.
      StopServer(SIGTERM);
    }
  }
  // Each try truncates the log, so this is the output of the last one.
  if (display_.empty()) error_ = "Xvfb did not start: " + ReadFile(log);
}

XvfbSession::~XvfbSession() {
  // The clients go before the server, so that they do not lose their display while they are still
  // running.
  StopProgram();
  if (window_manager_pid_ > 0) KillAndReap(window_manager_pid_);
  StopServer(SIGTERM);
  if (!root_.empty()) {
    // With an error code remove_all does not report a failed removal by an exception, which must
    // not leave a destructor.
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
}

std::vector<fs::path> XvfbSession::ScratchFolders() const {
  std::vector<fs::path> found;
  std::error_code error;
  // When the folder cannot be read the iterator starts at its end, and the list comes back empty.
  for (const auto& entry : fs::directory_iterator(TmpDir(), error))
    if (entry.path().filename().string().starts_with("mirvolt-")) found.push_back(entry.path());
  return found;
}

std::vector<std::string> XvfbSession::Environment(const std::vector<std::string>& extra) const {
  std::vector<std::string> env;
  // The "=" belongs to each prefix, so that DISPLAY= leaves a longer name such as DISPLAY_SIZE
  // alone. WAYLAND_DISPLAY and SDL_VIDEODRIVER are dropped without a new value: either could lead
  // SDL away from the session's X server.
  const std::vector<std::string> replaced = {
      "DISPLAY=",         "TMPDIR=",          "XDG_CACHE_HOME=", "XDG_CONFIG_HOME=",
      "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="};
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    bool keep = true;
    for (const auto& prefix : replaced) keep = keep && !text.starts_with(prefix);
    // An extra "LANG=C" gives the prefix "LANG=", which drops the inherited LANG so that it is not
    // there twice. Each extra entry has to be of the form NAME=value.
    for (const auto& e : extra) keep = keep && !text.starts_with(e.substr(0, e.find('=') + 1));
    if (keep) env.push_back(text);
  }
  env.push_back("DISPLAY=" + display_);
  env.push_back("TMPDIR=" + TmpDir().string());
  // Caches of the display libraries stay in the session.
  env.push_back("XDG_CACHE_HOME=" + (root_ / "cache").string());
  // The program's settings too: never a user's own.
  env.push_back("XDG_CONFIG_HOME=" + ConfigHome().string());
  for (const auto& e : extra) env.push_back(e);
  return env;
}

bool XvfbSession::StartProgram(const fs::path& exe, const fs::path& folder,
                               const std::vector<std::string>& extra_env,
                               const std::vector<std::string>& arguments) {
  // One program at a time: another may start only after the last one was seen to end, by
  // WaitForWindow, WaitForExit or StopProgram, which set exited_.
  if (!Started() || (program_pid_ > 0 && !exited_)) return false;
  std::vector<std::string> env = Environment(extra_env);
  std::vector<std::string> args = {exe.string()};
  args.insert(args.end(), arguments.begin(), arguments.end());
  auto argv = Pointers(args);
  auto envp = Pointers(env);
  const std::string dir = (folder.empty() ? Pictures() : folder).string();
  const std::string out = (root_ / "stdout.txt").string();
  const std::string err = (root_ / "stderr.txt").string();
  program_pid_ = ::fork();
  if (program_pid_ == 0) {
    const int out_fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err_fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int null_fd = ::open("/dev/null", O_RDONLY);
    // Exit code 126 means that the files or the folder could not be set up, 127 that exec failed.
    // _exit leaves out the exit handlers and the stdio buffers copied from the test process, which
    // would otherwise run or be written twice.
    if (out_fd < 0 || err_fd < 0 || null_fd < 0 || ::chdir(dir.c_str()) != 0) ::_exit(126);
    ::dup2(null_fd, 0);
    ::dup2(out_fd, 1);
    ::dup2(err_fd, 2);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  // The results of the program before are cleared, so that they cannot be taken for those of the
  // new one.
  exited_ = false;
  exit_code_ = -1;
  term_signal_ = 0;
  window_id_.clear();
  return program_pid_ > 0;
}

ToolResult XvfbSession::RunTool(const std::vector<std::string>& args, int timeout_ms) {
  ToolResult result;
  std::vector<std::string> env = Environment({});
  std::vector<std::string> arg_copy = args;
  auto argv = Pointers(arg_copy);
  auto envp = Pointers(env);
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return result;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipe_fds[0]);
    ::dup2(pipe_fds[1], 1);
    // The tool's error output is thrown away and not mixed into the pipe, where it would spoil
    // output that is parsed, such as the binary dump of xwd.
    const int null_fd = ::open("/dev/null", O_RDWR);
    ::dup2(null_fd, 0);
    ::dup2(null_fd, 2);
    ::execvpe(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(pipe_fds[1]);
  if (pid < 0) {
    ::close(pipe_fds[0]);
    return result;
  }
  const auto start = Clock::now();
  pollfd readable{pipe_fds[0], POLLIN, 0};
  char buffer[65536];
  for (;;) {
    // One limit covers the whole run: each poll gets only the time that is left, however often
    // output arrives.
    const int64_t left = timeout_ms - MsSince(start);
    if (left <= 0) break;
    if (::poll(&readable, 1, static_cast<int>(left)) <= 0) continue;
    const ssize_t got = ::read(pipe_fds[0], buffer, sizeof buffer);
    // End of file comes when the tool, and any child that inherited its output, has closed the
    // pipe.
    if (got <= 0) break;
    result.out.append(buffer, static_cast<size_t>(got));
  }
  ::close(pipe_fds[0]);
  int status = 0;
  const int64_t left = std::max<int64_t>(0, timeout_ms - MsSince(start));
  // The extra 100 ms let a tool that has just closed its output exit, even when reading took up
  // the whole limit. One that still runs is killed; finished then stays false and the output read
  // so far is kept.
  if (WaitChild(pid, static_cast<int>(left) + 100, status)) {
    result.finished = true;
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  } else {
    KillAndReap(pid);
  }
  return result;
}

ToolResult XvfbSession::Xdotool(const std::vector<std::string>& args, int timeout_ms) {
  std::vector<std::string> full = {"xdotool"};
  full.insert(full.end(), args.begin(), args.end());
  return RunTool(full, timeout_ms);
}

bool XvfbSession::WaitForWindow(int timeout_ms) {
  const auto start = Clock::now();
  while (MsSince(start) < timeout_ms) {
    if (program_pid_ > 0 && !exited_) {
      int status = 0;
      // Checked in each round, so that a program that fails at its start ends the wait at once.
      // This waitpid reaps it and the status can be had only once, so it is stored here for
      // WaitForExit and Diagnostics.
      if (::waitpid(program_pid_, &status, WNOHANG) == program_pid_) {
        exited_ = true;
        exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        term_signal_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        return false;
      }
    }
    // The name is a regular expression; the anchors keep out windows whose title merely contains
    // the word.
    const ToolResult found = Xdotool({"search", "--onlyvisible", "--name", "^MIRVOLT$"}, 5000);
    if (found.finished && found.exit_code == 0 && !found.out.empty()) {
      // xdotool prints one window id a line, and the first is taken.
      window_id_ = found.out.substr(0, found.out.find('\n'));
      const ToolResult geometry = Xdotool({"getwindowgeometry", "--shell", window_id_}, 5000);
      std::istringstream lines(geometry.out);
      for (std::string line; std::getline(lines, line);) {
        // With --shell the size comes as lines such as WIDTH=1280; the 6 here and the 7 below skip
        // the name and its "=".
        if (line.starts_with("WIDTH=")) window_width_ = std::atoi(line.c_str() + 6);
        if (line.starts_with("HEIGHT=")) window_height_ = std::atoi(line.c_str() + 7);
      }
      // Without a usable size the search goes on, since WindowPoint needs both sides.
      if (window_width_ > 0 && window_height_ > 0) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

std::pair<int, int> XvfbSession::WindowPoint(int screen_x, int screen_y) const {
  // Callers give points on a 640 x 480 screen, whatever the window's size. The size used is the
  // one the last WaitForWindow stored, so after a resize it has to be called again.
  const ScreenPoint at =
      ScreenToWindow(screen_x, screen_y, PictureArea(window_width_, window_height_), 640, 480);
  return {at.x, at.y};
}

bool XvfbSession::Key(const std::string& keysym) {
  // The keyboard goes where the X focus is: give it to the window first.
  Xdotool({"windowfocus", "--sync", window_id_});
  // --clearmodifiers releases modifier keys that are held down, which would otherwise turn the key
  // into another combination.
  const ToolResult result = Xdotool({"key", "--clearmodifiers", keysym});
  return result.finished && result.exit_code == 0;
}

bool XvfbSession::Move(int screen_x, int screen_y) {
  const auto [x, y] = WindowPoint(screen_x, screen_y);
  const ToolResult result =
      Xdotool({"mousemove", "--window", window_id_, std::to_string(x), std::to_string(y)});
  return result.finished && result.exit_code == 0;
}

bool XvfbSession::Click(int screen_x, int screen_y) {
  const auto [x, y] = WindowPoint(screen_x, screen_y);
  // Move and click are chained in one xdotool run, so the button goes down only after the pointer
  // was sent to its place.
  const ToolResult result = Xdotool(
      {"mousemove", "--window", window_id_, std::to_string(x), std::to_string(y), "click", "1"});
  return result.finished && result.exit_code == 0;
}

std::optional<Capture> XvfbSession::CaptureWindow() {
  const ToolResult dump = RunTool({"xwd", "-silent", "-id", window_id_}, 10000);
  if (!dump.finished || dump.exit_code != 0) return std::nullopt;
  return ParseXwd(dump.out);
}

bool XvfbSession::WaitForCapture(const std::function<bool(const Capture&)>& ok, int timeout_ms,
                                 std::optional<Capture>* last) {
  const auto start = Clock::now();
  // At least one capture is made, even with a limit of 0.
  do {
    auto capture = CaptureWindow();
    const bool good = capture && ok(*capture);
    // `last` gets the capture of each try, good or not, and is empty when that try's capture
    // failed. The check above has to come first, since the move empties `capture` of its pixels.
    if (last) *last = std::move(capture);
    if (good) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  } while (MsSince(start) < timeout_ms);
  return false;
}

void XvfbSession::Signal(int signal_number) {
  if (program_pid_ > 0 && !exited_) ::kill(program_pid_, signal_number);
}

bool XvfbSession::WaitForExit(int timeout_ms) {
  if (program_pid_ <= 0) return false;
  // The program was already reaped, so its stored status stands and waitpid is not called again.
  if (exited_) return true;
  int status = 0;
  if (!WaitChild(program_pid_, timeout_ms, status)) return false;
  exited_ = true;
  exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  term_signal_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return true;
}

std::string XvfbSession::Diagnostics() const {
  std::string text = "display " + display_ + "; program ";
  if (program_pid_ <= 0)
    text += "not started";
  else if (!exited_)
    text += "running";
  else if (term_signal_ != 0)
    text += "ended by signal " + std::to_string(term_signal_);
  else
    text += "exited with code " + std::to_string(exit_code_);
  return text + "\nstderr: " + Stderr() + "\nXvfb: " + ReadFile(root_ / "xvfb.log");
}

std::string XvfbSession::Stdout() const { return ReadFile(root_ / "stdout.txt"); }
std::string XvfbSession::Stderr() const { return ReadFile(root_ / "stderr.txt"); }

// SIGKILL gives the server no chance to close down in order: its clients see their connection
// break.
void XvfbSession::KillServer() { StopServer(SIGKILL); }

bool XvfbSession::StartWindowManager(int timeout_ms) {
  if (!Started() || window_manager_pid_ > 0) return false;
  std::vector<std::string> env = Environment({});
  std::vector<std::string> args = {"openbox", "--sm-disable"};
  auto argv = Pointers(args);
  auto envp = Pointers(env);
  const std::string log = (root_ / "window-manager.log").string();
  window_manager_pid_ = ::fork();
  if (window_manager_pid_ == 0) {
    const int log_fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int null_fd = ::open("/dev/null", O_RDONLY);
    if (log_fd >= 0) ::dup2(log_fd, 1), ::dup2(log_fd, 2);
    if (null_fd >= 0) ::dup2(null_fd, 0);
    ::setpgid(0, 0);
    ::execvpe(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  if (window_manager_pid_ < 0) return false;
  // The pid stays set when the wait runs out, so the destructor still ends the window manager and
  // another call returns false.
  return WaitForWindowManager(display_, timeout_ms);
}

void XvfbSession::StopProgram() {
  // Nothing is signalled once the program was reaped, since the system may have given its pid to
  // another process.
  if (program_pid_ <= 0 || exited_) return;
  KillAndReap(program_pid_);
  exited_ = true;
}

void XvfbSession::StopServer(int signal_number) {
  if (server_pid_ <= 0) return;
  int status = 0;
  ::kill(server_pid_, signal_number);
  // The server gets five seconds to end by the first signal. After that server_pid_ is -1, which
  // makes a second call do nothing, as when the destructor runs after KillServer.
  if (!WaitChild(server_pid_, 5000, status)) KillAndReap(server_pid_);
  server_pid_ = -1;
}

}  // namespace mirvolt::xvfb_test
