#include "ui/events.h"

#include "platform/devices.h"

namespace mirvolt {

EventState Event;

const std::array<RegionOrigin, 20> HitRegionTable = {{
    {0, 0},     {130, 98},  {130, 191}, {165, 146}, {165, 166}, {350, 310}, {50, 170},
    {350, 100}, {350, 120}, {350, 140}, {350, 340}, {350, 360}, {360, 410}, {425, 410},
    {130, 127}, {130, 169}, {155, 96},  {155, 201}, {46, 96},   {550, 378},
}};

void ReadKeyCode() {
  uint8_t code = ReadKey();
  if (code == 0) code = ReadKey();
  Event.LastKey = code;
}

void WaitEvent() {
  Event.MouseEvent = 1;
  // The key is looked at first, so a key takes precedence when both came;
  // whatever decided the wait decides the event, not a later reading.
  bool key_waiting = false;
  for (;;) {
    if (KeyPressed()) {
      key_waiting = true;
      break;
    }
    if (LeftButtonDown()) break;
    WaitForInput(NoDeadline);
  }
  if (key_waiting) {
    ReadKeyCode();
    Event.MouseEvent = 0;
  }
  if (Event.MouseEvent == 1) Event.LastKey = KeyClick;
  // Also after a key: a key pressed while the button is held returns only
  // when the button is let go.
  while (LeftButtonDown()) WaitForInput(NoDeadline);
  // Where the button was let go (or the pointer was at a key): the state
  // just read, not a later one that may already hold the next press.
  const MouseState mouse = LastMouse();
  Event.MouseX = static_cast<int16_t>(mouse.x);
  Event.MouseY = static_cast<int16_t>(mouse.y);
}

bool WaitEventOrDrop() {
  for (;;) {
    if (DroppedFileWaiting()) return true;
    if (KeyPressed() || LeftButtonDown()) break;
    WaitForInput(NoDeadline);
  }
  WaitEvent();
  return false;
}

bool HitTest(int region, uint16_t width, uint16_t height) {
  if (Event.MouseEvent != 1 || region < 0 || region >= static_cast<int>(HitRegionTable.size()))
    return false;
  const RegionOrigin origin = HitRegionTable[static_cast<size_t>(region)];
  // The origin and the far edge are unsigned 16-bit values; the pointer is
  // signed, so a negative coordinate never hits.
  const auto right = static_cast<uint16_t>(origin.x + width);
  const auto bottom = static_cast<uint16_t>(origin.y + height);
  const int x = Event.MouseX, y = Event.MouseY;
  return x > origin.x && x < right && y > origin.y && y < bottom;
}

namespace {

// Counts changes of one clock field; the first reading always counts, so a
// wait of n lasts n - 1 full changes after the partial one it starts in.
template <typename Field>
void WaitClockChanges(uint8_t count, int impossible_value, Field field) {
  uint8_t counted = 0;
  int previous = impossible_value;
  for (;;) {
    const TimeOfDay now = GetTime();
    if (KeyPressed()) {
      ReadKeyCode();
      return;
    }
    // A click does not end the wait, and the pointer means nothing to it;
    // the button is read all the same, so that a click made meanwhile goes
    // by as it happens and a key typed after it still ends the wait.
    ReadMouse();
    const int value = field(now);
    if (value != previous) ++counted;
    previous = value;
    if (counted == count) return;
    WaitForInputOrTick();
  }
}

}  // namespace

void WaitSeconds(uint8_t count) {
  WaitClockChanges(count, 200, [](const TimeOfDay& t) { return t.seconds; });
}

void WaitTicks(uint8_t count) {
  WaitClockChanges(count, 2000, [](const TimeOfDay& t) { return t.hundredths; });
}

void ResetEventState() { Event = EventState{}; }

}  // namespace mirvolt
