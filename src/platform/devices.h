// Mouse, keyboard and clock as the program sees them. The backends feed them
// (keys into the keyboard buffer, pointer moves and buttons into the mouse);
// the program reads them here. Every read that could be waited on in a loop
// first takes in what the backend has, without sleeping; loops that wait call
// WaitForInput (backend.h) between reads.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/backend.h"

namespace mirvolt {

// ---- Keyboard -------------------------------------------------------------
// The buffer holds byte codes: an ordinary key is its character code, an
// extended key two codes, 0 and then its scan code.
bool KeyPressed();       // never blocks
uint8_t ReadKey();       // waits for a code and takes it
void ClearKeyboard();    // drops everything in the buffer
// Backend side: put one key's codes into the buffer.
void PushKeyCodes(uint8_t first);
void PushExtendedKey(uint8_t scan_code);
// Backend side: true when the program has taken every code in the buffer;
// takes in nothing.
bool KeyBufferEmpty();

// Scan codes of the extended keys the program knows.
namespace scan {
constexpr uint8_t Home = 71, Up = 72, PageUp = 73, Left = 75, Right = 77, End = 79, Down = 80,
                  PageDown = 81, Insert = 82, Delete = 83, F1 = 59;
// Alt with a letter: the scan code of the letter's key.
uint8_t AltLetter(char letter);  // 0 for a character that is not a letter
}  // namespace scan

// ---- Mouse ----------------------------------------------------------------
struct MouseState {
  int x = 0;
  int y = 0;
  bool left_down = false;
};
void ShowMouse();   // a show while already shown does nothing
void HideMouse();   // hides nest: each needs its own show
bool MouseVisible();
// Takes in waiting input, then gives the pointer and the button; the button
// state counts as seen by the program.
MouseState ReadMouse();
// The pointer and button as last taken in, without taking in more: where
// the pointer was at the event just read (a click's release). Reading it
// does not count as seeing the button, so a later change of the button is
// not given until the program reads the button itself.
MouseState LastMouse();
bool LeftButtonDown();
void SetMousePosition(int x, int y);
void SetMouseRangeX(int least, int greatest);
void SetMouseRangeY(int least, int greatest);
// Resets the pointer to its power-on state (hidden, at 0, 0, whole screen).
void ResetMouse();
// Backend side: the pointer moved or a button changed; positions are clamped
// to the range.
void FeedMouse(int x, int y, bool left_down);
// Backend side: true once the program has read the button state since it
// last changed, so that a backend gives it the next change only then and no
// quick click goes by unseen.
bool MouseButtonSeen();

// ---- Files dropped on the window -------------------------------------------
// Paths wait in their order until the program takes them.
bool DroppedFileWaiting();  // takes in waiting input first, never blocks
std::string TakeDroppedFile();  // the oldest path; empty when none waits
// Backend side: a path was dropped.
void PushDroppedFile(std::string path);

// ---- Clock ----------------------------------------------------------------
// Time of day whose hundredths advance in clock ticks of about 18.2 a second.
struct TimeOfDay {
  int hours = 0;
  int minutes = 0;
  int seconds = 0;
  int hundredths = 0;
};
TimeOfDay GetTime();
// Sleeps in the backend until input arrives or the next clock tick: what a
// loop that watches the clock calls between readings.
void WaitForInputOrTick();

// ---- Waiting --------------------------------------------------------------
// Presents the screen if it changed and sleeps in the backend until input
// arrives or until `deadline_ms` (NoDeadline: no limit). Throws QuitRequested
// when the user asked to end the program.
void WaitForInput(int64_t deadline_ms);
// Takes in waiting input without sleeping.
void PollInput();
int64_t NowMs();

// ---- Ending the run -------------------------------------------------------
// Thrown out of any wait when the user closes the window (or a headless script
// runs out while the program waits): the program then shuts down as Alt-Q
// would.
struct QuitRequested {};
void RequestQuit();
bool QuitPending();

// Resets keyboard, mouse and the quit flag, so that a test starts afresh.
void ResetDevices();

}  // namespace mirvolt
