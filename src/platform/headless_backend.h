// A backend without a window, for tests: it plays a script of keys, clicks
// and pauses on a virtual clock that moves only while the program waits, and
// can save the screen as a PNG at any point of the script.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"

namespace mirvolt {

struct ScriptStep {
  enum class Kind { Key, ExtendedKey, Move, Press, Release, Pause, Screenshot, Call, Drop };
  Kind kind = Kind::Key;
  int a = 0;  // key code, x, or milliseconds
  int b = 0;  // y
  std::string path;                // Screenshot, Drop
  std::function<void()> call;      // Call: run when the program reaches it
};

// Building blocks for scripts written in code.
namespace step {
ScriptStep Key(uint8_t code);
ScriptStep Extended(uint8_t scan_code);
std::vector<ScriptStep> Text(std::string_view text);
ScriptStep Move(int x, int y);
ScriptStep Press(int x, int y);
ScriptStep Release(int x, int y);
std::vector<ScriptStep> Click(int x, int y);
ScriptStep Pause(int ms);
ScriptStep Screenshot(std::string path);
ScriptStep Call(std::function<void()> call);
// A file dropped on the window.
ScriptStep Drop(std::string path);
}  // namespace step

// Reads a script written one step a line:
//   key a | key enter | key escape | key up ... | key alt-q | key ctrl-p
//   text Some words      click X Y     press X Y     release X Y
//   move X Y             wait MS       shot FILE.png
//   drop PATH (the rest of the line: a file dropped on the window)
// Blank lines and lines starting with # are skipped. On a bad line, returns
// nothing and sets `error` to a sentence naming the line.
std::optional<std::vector<ScriptStep>> ParseScript(std::string_view text, std::string& error);

class HeadlessBackend final : public Backend {
 public:
  HeadlessBackend() = default;
  explicit HeadlessBackend(std::vector<ScriptStep> script);
  void Append(ScriptStep s);
  void Append(const std::vector<ScriptStep>& steps);

  int64_t NowMs() override { return now_ms_; }
  void WaitForInput(int64_t deadline_ms) override;
  void PointerMoved(int x, int y) override { mouse_x_ = x, mouse_y_ = y; }

  bool ScriptDone() const { return next_ >= script_.size(); }
  int64_t FramesPresented() const { return frames_presented_; }
  // What went wrong with a screenshot, if anything. A screenshot that
  // cannot be written ends the run.
  const std::string& LastError() const { return last_error_; }

 private:
  void Present();
  // Runs steps that take no time (screenshots, calls); false when the script
  // is done.
  bool RunInstantSteps();

  std::vector<ScriptStep> script_;
  size_t next_ = 0;
  int64_t now_ms_ = 0;
  std::optional<int64_t> pause_until_;
  uint64_t presented_generation_ = 0;
  int64_t frames_presented_ = 0;
  int mouse_x_ = 0, mouse_y_ = 0;
  bool left_down_ = false;
  std::string last_error_;
};

}  // namespace mirvolt
