// The window backend's handling of input that arrives together, as it does
// after the program was busy: events are put on SDL's own queue and taken
// by the program's waits, on SDL's display-less video driver.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/devices.h"
#include "platform/graphics.h"
#include "platform/sdl_backend.h"
#include "platform/sdl_view.h"
#include "state/app_state.h"
#include "ui/events.h"
#include "ui/menu.h"

namespace mirvolt {
namespace {

// One input event as a user makes it, at a screen position.
struct Input {
  enum Kind { Press, Release, Move, Text, AltLetter } kind;
  int x = 0;
  int y = 0;
  char letter = 0;
};
Input PressAt(int x, int y) { return {Input::Press, x, y}; }
Input ReleaseAt(int x, int y) { return {Input::Release, x, y}; }
Input MoveTo(int x, int y) { return {Input::Move, x, y}; }
Input Typed(char letter) { return {Input::Text, 0, 0, letter}; }
Input AltWith(char letter) { return {Input::AltLetter, 0, 0, letter}; }

// What one WaitEvent gave: a click where it ended, or a key.
struct Outcome {
  bool click = false;
  int key = 0;
  int x = 0;
  int y = 0;
  friend bool operator==(const Outcome&, const Outcome&) = default;
};
Outcome ClickAt(int x, int y) { return {true, KeyClick, x, y}; }
Outcome KeyCode(int code) { return {false, code, 0, 0}; }

std::string Describe(const Outcome& o) {
  if (o.click) return "click at (" + std::to_string(o.x) + ", " + std::to_string(o.y) + ")";
  return "key " + std::to_string(o.key);
}

void PrintTo(const Outcome& o, std::ostream* os) { *os << Describe(o); }

class SdlInputOrderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SaveVariable("SDL_VIDEODRIVER", "dummy");
    // The test process keeps its own signal handling.
    SaveVariable("SDL_NO_SIGNAL_HANDLERS", "1");
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
  }
  void TearDown() override {
    CloseWindow();
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) setenv(it->first.c_str(), it->second->c_str(), 1);
      else unsetenv(it->first.c_str());
    }
  }

  void OpenWindow() {
    InitGraph(DisplayMode::Colour16);
    std::string error;
    backend_ = CreateSdlBackend(error);
    ASSERT_TRUE(backend_) << error;
    SetBackend(backend_.get());
    ResetDevices();
    ResetEventState();
    SetMouseRangeX(0, 639);
    SetMouseRangeY(0, 479);
    ShowMouse();
    // The window SDL made, to map screen positions into it.
    for (Uint32 id = 1; id < 64 && !window_; ++id) {
      SDL_Window* window = SDL_GetWindowFromID(id);
      if (window && std::strcmp(SDL_GetWindowTitle(window), "MIRVOLT") == 0) window_ = window;
    }
    ASSERT_NE(window_, nullptr);
  }
  void CloseWindow() {
    SetBackend(nullptr);
    backend_.reset();
    window_ = nullptr;
    ResetDevices();
  }

  void SaveVariable(const std::string& name, const char* value) {
    const char* old = std::getenv(name.c_str());
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    setenv(name.c_str(), value, 1);
  }

  // Puts the events on SDL's queue at once, as a busy program finds them.
  void Arrive(const std::vector<Input>& inputs) {
    int width = 0, height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    const ViewRect area = PictureArea(width, height);
    for (const Input& input : inputs) {
      SDL_Event event{};
      const ScreenPoint at = ScreenToWindow(input.x, input.y, area, 640, 480);
      switch (input.kind) {
        case Input::Press:
        case Input::Release:
          event.type = input.kind == Input::Press ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
          event.button.button = SDL_BUTTON_LEFT;
          event.button.state = input.kind == Input::Press ? SDL_PRESSED : SDL_RELEASED;
          event.button.x = at.x;
          event.button.y = at.y;
          break;
        case Input::Move:
          event.type = SDL_MOUSEMOTION;
          event.motion.x = at.x;
          event.motion.y = at.y;
          break;
        case Input::Text: {
          // The key goes down, then its text follows.
          SDL_Event key{};
          key.type = SDL_KEYDOWN;
          key.key.keysym.sym = static_cast<SDL_Keycode>(input.letter);
          SDL_PushEvent(&key);
          event.type = SDL_TEXTINPUT;
          event.text.text[0] = input.letter;
          break;
        }
        case Input::AltLetter: {
          // Alt goes down, then the letter with Alt held, whose text the
          // system sends as well.
          SDL_Event alt{};
          alt.type = SDL_KEYDOWN;
          alt.key.keysym.sym = SDLK_LALT;
          alt.key.keysym.mod = KMOD_LALT;
          SDL_PushEvent(&alt);
          SDL_Event letter{};
          letter.type = SDL_KEYDOWN;
          letter.key.keysym.sym = static_cast<SDL_Keycode>(input.letter);
          letter.key.keysym.mod = KMOD_LALT;
          SDL_PushEvent(&letter);
          event.type = SDL_TEXTINPUT;
          event.text.text[0] = input.letter;
          break;
        }
      }
      ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
  }

  // The next event as WaitEvent gives it.
  static Outcome NextEvent() {
    WaitEvent();
    if (Event.MouseEvent == 1) return ClickAt(Event.MouseX, Event.MouseY);
    return KeyCode(Event.LastKey);
  }

  std::unique_ptr<Backend> backend_;
  SDL_Window* window_ = nullptr;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(SdlInputOrderTest, EventsThatArriveTogetherAreTakenOneByOneInTheirOrder) {
  struct Case {
    const char* what;
    std::vector<Input> inputs;
    std::vector<Outcome> expected;
  } cases[] = {
      {"a click, then a key",
       {MoveTo(100, 200), PressAt(100, 200), ReleaseAt(100, 200), Typed('a')},
       {ClickAt(100, 200), KeyCode('a')}},
      {"a key, then a click",
       {Typed('a'), MoveTo(100, 200), PressAt(100, 200), ReleaseAt(100, 200), Typed('b')},
       {KeyCode('a'), ClickAt(100, 200), KeyCode('b')}},
      {"a key typed while the button is held comes after the click",
       {PressAt(100, 200), Typed('a'), ReleaseAt(120, 210)},
       {ClickAt(120, 210), KeyCode('a')}},
      {"the pointer moving on after a release does not move the click",
       {PressAt(400, 10), ReleaseAt(400, 10), MoveTo(400, 50), PressAt(400, 50),
        ReleaseAt(400, 50)},
       {ClickAt(400, 10), ClickAt(400, 50)}},
      {"clicks and keys in turn, Alt-Q last",
       {PressAt(10, 10), ReleaseAt(10, 10), Typed('x'), PressAt(30, 30), ReleaseAt(30, 30),
        AltWith('q')},
       {ClickAt(10, 10), KeyCode('x'), ClickAt(30, 30), KeyCode(KeyAltQ)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A last key marks the end: keys are never lost, so the waits end even
    // where clicks went missing.
    std::vector<Input> inputs = c.inputs;
    inputs.push_back(Typed('z'));
    Arrive(inputs);
    std::vector<Outcome> got;
    for (;;) {
      const Outcome next = NextEvent();
      if (next == KeyCode('z')) break;
      got.push_back(next);
    }
    EXPECT_EQ(got, c.expected);
    // The next case starts afresh.
    CloseWindow();
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
  }
}

TEST_F(SdlInputOrderTest, AKeyTypedAfterAClickStillEndsATimedWait) {
  // The click means nothing to the wait; the key after it ends it and is
  // used up, as it is without the click.
  Arrive({PressAt(100, 200), ReleaseAt(100, 200), Typed('a')});
  WaitSeconds(4);
  EXPECT_EQ(Event.LastKey, 'a');
  EXPECT_FALSE(KeyPressed());
}

}  // namespace
}  // namespace mirvolt
