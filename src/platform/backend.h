// The one small interface between the program and whatever shows its screen
// and gives it input: an SDL window for people, or a scripted headless run
// for tests. The program itself never knows which one it runs on.
#pragma once

#include <cstdint>

namespace mirvolt {

class Backend {
 public:
  virtual ~Backend() = default;

  // Milliseconds on the backend's clock: real time for a window, a virtual
  // clock that only moves when the program waits for a headless run.
  virtual int64_t NowMs() = 0;

  // Presents the screen if it changed since the last frame, then takes every
  // input event that is waiting into the device state (keyboard buffer,
  // mouse). If none is waiting, sleeps until one arrives or until
  // `deadline_ms` on NowMs(); a negative deadline means no time limit. Never
  // spins: this is where the program sleeps while it waits for the user.
  virtual void WaitForInput(int64_t deadline_ms) = 0;

  // The program placed the pointer (screen pixels); a window may move the
  // system pointer to match.
  virtual void PointerMoved(int /*x*/, int /*y*/) {}
};

constexpr int64_t NoDeadline = -1;

// The backend the device services use. Set once at start-up.
void SetBackend(Backend* backend);
Backend& CurrentBackend();

}  // namespace mirvolt
