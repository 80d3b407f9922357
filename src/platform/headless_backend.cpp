/*
 * Plays a script of keys, mouse actions, pauses, file drops, screenshots and calls in place of a
 * person at the machine. Text is parsed into steps, or steps are built directly and appended, and
 * each wait for input then takes the script forward from the cursor next_. Screenshots and calls
 * run on the way to the next input or pause and cost no wait of their own. Time is a simulated
 * clock, now_ms_, which moves only as waits and pauses require, so a run does not sleep.
 */
#include "platform/headless_backend.h"

#include <algorithm>
#include <charconv>
#include <map>

#include "platform/devices.h"
#include "platform/graphics.h"
#include "platform/png_writer.h"

namespace mirvolt {

namespace step {
// A step holds a kind, two numbers, a path and a call. Each builder fills what its kind uses and
// leaves the rest zero or empty.
ScriptStep Key(uint8_t code) { return {ScriptStep::Kind::Key, code, 0, {}, {}}; }
ScriptStep Extended(uint8_t scan_code) { return {ScriptStep::Kind::ExtendedKey, scan_code, 0, {}, {}}; }
// One key step per byte, so a character of several UTF-8 bytes becomes several keys. The cast
// keeps bytes above 127 in the range 128 to 255.
std::vector<ScriptStep> Text(std::string_view text) {
  std::vector<ScriptStep> steps;
  for (const char c : text) steps.push_back(Key(static_cast<uint8_t>(c)));
  return steps;
}
ScriptStep Move(int x, int y) { return {ScriptStep::Kind::Move, x, y, {}, {}}; }
ScriptStep Press(int x, int y) { return {ScriptStep::Kind::Press, x, y, {}, {}}; }
ScriptStep Release(int x, int y) { return {ScriptStep::Kind::Release, x, y, {}, {}}; }
// Three steps, so a click takes three waits to play out.
std::vector<ScriptStep> Click(int x, int y) { return {Move(x, y), Press(x, y), Release(x, y)}; }
ScriptStep Pause(int ms) { return {ScriptStep::Kind::Pause, ms, 0, {}, {}}; }
ScriptStep Screenshot(std::string path) { return {ScriptStep::Kind::Screenshot, 0, 0, std::move(path), {}}; }
ScriptStep Call(std::function<void()> call) { return {ScriptStep::Kind::Call, 0, 0, {}, std::move(call)}; }
ScriptStep Drop(std::string path) { return {ScriptStep::Kind::Drop, 0, 0, std::move(path), {}}; }
}  // namespace step

namespace {

// The whole word must be a number: "-5" is accepted, "12px" and "+5" are not.
bool ParseInt(std::string_view text, int& value) {
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  return result.ec == std::errc{} && result.ptr == text.data() + text.size();
}

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && line[at] == ' ') ++at;
    // With no further space the word runs to the end of the line. After trailing spaces, end
    // equals at and no empty word is added.
    const size_t end = std::min(line.find(' ', at), line.size());
    if (end > at) words.push_back(line.substr(at, end - at));
    at = end;
  }
  return words;
}

// A named key as the keyboard delivers it.
std::optional<ScriptStep> NamedKey(std::string_view name) {
  // Names match exactly, in lower case. "space" needs a name because a script line is split at
  // spaces.
  static const std::map<std::string_view, ScriptStep> names = {
      {"enter", step::Key(13)},          {"escape", step::Key(27)},
      {"esc", step::Key(27)},            {"backspace", step::Key(8)},
      {"tab", step::Key(9)},             {"space", step::Key(' ')},
      {"up", step::Extended(scan::Up)},  {"down", step::Extended(scan::Down)},
      {"left", step::Extended(scan::Left)}, {"right", step::Extended(scan::Right)},
      {"home", step::Extended(scan::Home)}, {"end", step::Extended(scan::End)},
      {"pgup", step::Extended(scan::PageUp)}, {"pgdn", step::Extended(scan::PageDown)},
  };
  if (const auto found = names.find(name); found != names.end()) return found->second;
  // A single character stands for itself with its case kept, so "A" gives code 65 and "a" gives
  // 97.
  if (name.size() == 1) return step::Key(static_cast<uint8_t>(name[0]));
  if (name.size() == 5 && name.substr(0, 4) == "alt-" && scan::AltLetter(name[4]) != 0)
    return step::Extended(scan::AltLetter(name[4]));
  if (name.size() == 6 && name.substr(0, 5) == "ctrl-") {
    // Setting bit 0x20 folds capitals to small letters: "ctrl-C" becomes 'c' and gives code 3.
    const char letter = static_cast<char>(name[5] | 0x20);
    if (letter >= 'a' && letter <= 'z') return step::Key(static_cast<uint8_t>(letter - 'a' + 1));
  }
  return std::nullopt;
}

}  // namespace

// One command per line. The first bad line ends the parse: error gets its number and the reason,
// and the steps read so far are dropped. On success error is left as it was.
std::optional<std::vector<ScriptStep>> ParseScript(std::string_view text, std::string& error) {
  std::vector<ScriptStep> script;
  int line_number = 0;
  while (!text.empty()) {
    ++line_number;
    const size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    // The last line may have no newline, and removing more than the text holds is undefined, hence
    // the limit.
    text.remove_prefix(std::min(end + 1, text.size()));
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const auto words = Words(line);
    // Blank and comment lines are skipped after being counted, so error messages give the line's
    // true number.
    if (words.empty() || words[0][0] == '#') continue;
    const auto bad = [&](std::string_view why) {
      error = "line " + std::to_string(line_number) + ": " + std::string(why);
      return std::nullopt;
    };
    const std::string_view verb = words[0];
    int x = 0, y = 0;
    if (verb == "key" && words.size() == 2) {
      const auto key = NamedKey(words[1]);
      if (!key) return bad("unknown key");
      script.push_back(*key);
    } else if (verb == "text" && words.size() >= 2) {
      // Skips the verb and one space, then keeps the rest as written: "text  a" with two spaces
      // types a space and then "a". The second word guarantees that start lies within the line.
      const size_t start = line.find("text") + 5;
      for (auto& s : step::Text(line.substr(start))) script.push_back(std::move(s));
    } else if ((verb == "click" || verb == "press" || verb == "release" || verb == "move") &&
               words.size() == 3) {
      if (!ParseInt(words[1], x) || !ParseInt(words[2], y)) return bad("expected X Y");
      if (verb == "click") {
        for (auto& s : step::Click(x, y)) script.push_back(std::move(s));
      } else if (verb == "press") {
        script.push_back(step::Press(x, y));
      } else if (verb == "release") {
        script.push_back(step::Release(x, y));
      } else {
        script.push_back(step::Move(x, y));
      }
    } else if (verb == "wait" && words.size() == 2) {
      if (!ParseInt(words[1], x) || x < 0) return bad("expected milliseconds");
      script.push_back(step::Pause(x));
    } else if (verb == "drop" && words.size() >= 2) {
      // Taken from the line rather than from the words, so that a path may contain spaces; a
      // "shot" path may not.
      const size_t start = line.find("drop") + 5;
      script.push_back(step::Drop(std::string(line.substr(start))));
    } else if (verb == "shot" && words.size() == 2) {
      script.push_back(step::Screenshot(std::string(words[1])));
    } else {
      return bad("cannot read \"" + std::string(line) + "\"");
    }
  }
  return script;
}

HeadlessBackend::HeadlessBackend(std::vector<ScriptStep> script) : script_(std::move(script)) {}

// Steps added after the script has run out are still played, since next_ stays at the old end.
void HeadlessBackend::Append(ScriptStep s) { script_.push_back(std::move(s)); }
void HeadlessBackend::Append(const std::vector<ScriptStep>& steps) {
  script_.insert(script_.end(), steps.begin(), steps.end());
}

// Counts a frame only if the generation has moved since the last call; several changes in between
// make one frame.
void HeadlessBackend::Present() {
  const auto& screen = Screen();
  if (screen.generation != presented_generation_) {
    presented_generation_ = screen.generation;
    ++frames_presented_;
  }
}

// True when next_ rests on a step that needs a wait; false when the script is used up or a
// screenshot failed.
bool HeadlessBackend::RunInstantSteps() {
  while (next_ < script_.size()) {
    ScriptStep& s = script_[next_];
    if (s.kind == ScriptStep::Kind::Screenshot) {
      if (auto error = SavePng(Screen(), s.path); !error.empty()) {
        // A run whose pictures cannot be kept shows nobody anything: it ends
        // here, as if the window had been closed.
        last_error_ = error;
        RequestQuit();
        // Passes the failed screenshot, so that a later wait does not try it again.
        ++next_;
        return false;
      }
    } else if (s.kind == ScriptStep::Kind::Call) {
      if (s.call) s.call();
    } else {
      return true;
    }
    ++next_;
  }
  return false;
}

// A negative deadline means no limit. The clock never runs backwards here, and key, mouse and drop
// steps leave it unchanged.
void HeadlessBackend::WaitForInput(int64_t deadline_ms) {
  Present();
  // A reading that does not wait takes nothing from the script: input
  // arrives only while the program waits, one step per wait, so that a
  // press and its release are never both swallowed by two readings in a
  // row, as they would not be by a real hand on a real button.
  if (deadline_ms >= 0 && deadline_ms <= now_ms_) return;
  if (!RunInstantSteps()) {
    // Nothing more will ever come: a wait without a limit would last forever,
    // so the run ends as if the window had been closed.
    if (deadline_ms < 0) RequestQuit();
    else now_ms_ = std::max(now_ms_, deadline_ms);
    return;
  }
  ScriptStep& s = script_[next_];
  if (s.kind == ScriptStep::Kind::Pause) {
    // The end is fixed when the pause is first met, so one pause can span several waits. At 100 a
    // pause of 50 ends at 150: a wait until 120 stops at 120 with the pause still pending, and a
    // following wait until 200 returns at 150.
    if (!pause_until_) pause_until_ = now_ms_ + s.a;
    if (deadline_ms >= 0 && deadline_ms < *pause_until_) {
      now_ms_ = std::max(now_ms_, deadline_ms);
      return;
    }
    now_ms_ = std::max(now_ms_, *pause_until_);
    pause_until_.reset();
    ++next_;
    return;
  }
  // One input event per call, so that the program sees a press and the
  // release that follows it as two separate states.
  switch (s.kind) {
    case ScriptStep::Kind::Key:
      PushKeyCodes(static_cast<uint8_t>(s.a));
      ++next_;
      return;
    case ScriptStep::Kind::ExtendedKey:
      PushExtendedKey(static_cast<uint8_t>(s.a));
      ++next_;
      return;
    case ScriptStep::Kind::Drop:
      PushDroppedFile(s.path);
      ++next_;
      return;
    case ScriptStep::Kind::Move:
      // The button state is kept, so a move between a press and its release is a drag.
      mouse_x_ = s.a, mouse_y_ = s.b;
      break;
    case ScriptStep::Kind::Press:
      mouse_x_ = s.a, mouse_y_ = s.b, left_down_ = true;
      break;
    case ScriptStep::Kind::Release:
      mouse_x_ = s.a, mouse_y_ = s.b, left_down_ = false;
      break;
    default:
      break;
  }
  // Shared by the three mouse steps; each reports the full state, position and button together.
  FeedMouse(mouse_x_, mouse_y_, left_down_);
  ++next_;
}

}  // namespace mirvolt
