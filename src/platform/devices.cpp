#include "platform/devices.h"

#include <algorithm>
#include <cctype>
#include <deque>

namespace mirvolt {
namespace {

Backend* backend = nullptr;

// A backend that has no input and no clock of its own; used only until one
// is set, so that pure drawing code can run in tests without a backend.
class NullBackend final : public Backend {
 public:
  int64_t NowMs() override { return now_ms; }
  void WaitForInput(int64_t deadline_ms) override {
    if (deadline_ms < 0) RequestQuit();
    else now_ms = std::max(now_ms, deadline_ms);
  }
  int64_t now_ms = 0;
};
NullBackend null_backend;

constexpr size_t KeyboardCapacity = 64;
std::deque<uint8_t> keyboard;

struct Mouse {
  int x = 0, y = 0;
  bool left_down = false;
  bool button_seen = true;  // the program read left_down since it changed
  int visibility = -1;  // visible at 0; each hide takes one off
  int least_x = 0, greatest_x = 639, least_y = 0, greatest_y = 479;
};
Mouse mouse;
bool quit_requested = false;

// The clock ticks 1,193,182 / 65,536 times a second.
constexpr int64_t TickNumerator = 1193182;
constexpr int64_t TickDenominator = 65536 * 1000LL;

int64_t TicksAt(int64_t ms) { return ms * TickNumerator / TickDenominator; }

}  // namespace

void SetBackend(Backend* new_backend) { backend = new_backend; }
Backend& CurrentBackend() { return backend ? *backend : null_backend; }

int64_t NowMs() { return CurrentBackend().NowMs(); }

void WaitForInput(int64_t deadline_ms) {
  if (quit_requested) throw QuitRequested{};
  CurrentBackend().WaitForInput(deadline_ms);
  if (quit_requested) throw QuitRequested{};
}

void PollInput() { WaitForInput(NowMs()); }

namespace {
std::deque<std::string> dropped_files;
}  // namespace

bool DroppedFileWaiting() {
  if (dropped_files.empty()) PollInput();
  return !dropped_files.empty();
}

std::string TakeDroppedFile() {
  if (dropped_files.empty()) return {};
  std::string path = std::move(dropped_files.front());
  dropped_files.pop_front();
  return path;
}

void PushDroppedFile(std::string path) { dropped_files.push_back(std::move(path)); }

bool KeyPressed() {
  if (keyboard.empty()) PollInput();
  return !keyboard.empty();
}

uint8_t ReadKey() {
  while (keyboard.empty()) WaitForInput(NoDeadline);
  const uint8_t code = keyboard.front();
  keyboard.pop_front();
  return code;
}

void ClearKeyboard() { keyboard.clear(); }

bool KeyBufferEmpty() { return keyboard.empty(); }

void PushKeyCodes(uint8_t first) {
  if (keyboard.size() < KeyboardCapacity) keyboard.push_back(first);
}

void PushExtendedKey(uint8_t scan_code) {
  // Both halves go in together or not at all, so a full buffer never leaves
  // half a key behind.
  if (keyboard.size() + 2 > KeyboardCapacity) return;
  keyboard.push_back(0);
  keyboard.push_back(scan_code);
}

uint8_t scan::AltLetter(char letter) {
  // Scan codes of the letter keys, A to Z, on the PC keyboard.
  static constexpr uint8_t codes[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                        49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  const int c = std::toupper(static_cast<unsigned char>(letter));
  if (c < 'A' || c > 'Z') return 0;
  return codes[c - 'A'];
}

void ShowMouse() {
  if (mouse.visibility < 0) ++mouse.visibility;
}

void HideMouse() { --mouse.visibility; }

bool MouseVisible() { return mouse.visibility == 0; }

MouseState ReadMouse() {
  PollInput();
  mouse.button_seen = true;
  return {mouse.x, mouse.y, mouse.left_down};
}

MouseState LastMouse() { return {mouse.x, mouse.y, mouse.left_down}; }

bool LeftButtonDown() { return ReadMouse().left_down; }

void SetMousePosition(int x, int y) {
  mouse.x = std::clamp(x, mouse.least_x, mouse.greatest_x);
  mouse.y = std::clamp(y, mouse.least_y, mouse.greatest_y);
  CurrentBackend().PointerMoved(mouse.x, mouse.y);
}

void SetMouseRangeX(int least, int greatest) {
  mouse.least_x = std::min(least, greatest);
  mouse.greatest_x = std::max(least, greatest);
  mouse.x = std::clamp(mouse.x, mouse.least_x, mouse.greatest_x);
}

void SetMouseRangeY(int least, int greatest) {
  mouse.least_y = std::min(least, greatest);
  mouse.greatest_y = std::max(least, greatest);
  mouse.y = std::clamp(mouse.y, mouse.least_y, mouse.greatest_y);
}

void ResetMouse() { mouse = Mouse{}; }

void FeedMouse(int x, int y, bool left_down) {
  mouse.x = std::clamp(x, mouse.least_x, mouse.greatest_x);
  mouse.y = std::clamp(y, mouse.least_y, mouse.greatest_y);
  if (mouse.left_down != left_down) mouse.button_seen = false;
  mouse.left_down = left_down;
}

bool MouseButtonSeen() { return mouse.button_seen; }

TimeOfDay GetTime() {
  const int64_t now = NowMs();
  // Hours, minutes and seconds follow the real clock; the hundredths move in
  // whole clock ticks, so they advance in steps of about 5. Keeping the
  // seconds on the real second makes a wait of n second changes last
  // between n - 2 and n - 1 seconds, not a tick longer.
  const int64_t seconds_of_day = now / 1000 % 86400;
  const int64_t tick_start_ms = TicksAt(now) * TickDenominator / TickNumerator;
  TimeOfDay time;
  time.hours = static_cast<int>(seconds_of_day / 3600);
  time.minutes = static_cast<int>(seconds_of_day / 60 % 60);
  time.seconds = static_cast<int>(seconds_of_day % 60);
  time.hundredths = static_cast<int>(tick_start_ms % 1000 / 10);
  return time;
}

void WaitForInputOrTick() {
  const int64_t now = NowMs();
  const int64_t next_tick = TicksAt(now) + 1;
  // The first millisecond of the next tick, or of the next second if that
  // comes first.
  const int64_t tick_deadline = (next_tick * TickDenominator + TickNumerator - 1) / TickNumerator;
  const int64_t second_deadline = (now / 1000 + 1) * 1000;
  WaitForInput(std::min(tick_deadline, second_deadline));
}

void RequestQuit() { quit_requested = true; }
bool QuitPending() { return quit_requested; }

void ResetDevices() {
  keyboard.clear();
  dropped_files.clear();
  ResetMouse();
  quit_requested = false;
}

}  // namespace mirvolt
