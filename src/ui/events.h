// Input events, clickable regions and the two timed waits. Every wait of the
// program for a key or a click goes through WaitEvent, which records what
// happened in the one shared EventState.
#pragma once

#include <array>
#include <cstdint>

namespace mirvolt {

struct EventState {
  uint8_t LastKey = 0;     // key code, extended keys as their scan code; 255 after a click
  uint8_t MouseEvent = 0;  // 1 when the last event was a left click
  int16_t MouseX = 0;      // pointer position when the event ended
  int16_t MouseY = 0;
};
extern EventState Event;

// Key codes the program acts on. An extended key is stored as its scan code,
// so capital P (80) acts as Down, H as Up, and Ctrl-P (16) as Alt-Q.
constexpr uint8_t KeyEnter = 13;
constexpr uint8_t KeyEscape = 27;
constexpr uint8_t KeyAltQ = 16;
constexpr uint8_t KeyHome = 71;
constexpr uint8_t KeyUp = 72;
constexpr uint8_t KeyPageUp = 73;
constexpr uint8_t KeyLeft = 75;
constexpr uint8_t KeyRight = 77;
constexpr uint8_t KeyEnd = 79;
constexpr uint8_t KeyDown = 80;
constexpr uint8_t KeyPageDown = 81;
constexpr uint8_t KeyClick = 255;
constexpr uint8_t KeyNone = 201;     // the menu's mouse event that needs no action
constexpr uint8_t KeyToggled = 44;   // the menu switched its toggle entry

struct RegionOrigin {
  uint16_t x;
  uint16_t y;
};
// Origins of the clickable rectangles; each test passes the width and height.
extern const std::array<RegionOrigin, 20> HitRegionTable;

// Named regions, by what lies there.
namespace region {
constexpr int MenuBar = 0;
constexpr int SelectorPageUp = 1;
constexpr int SelectorPageDown = 2;
constexpr int SelectorEnter = 3;
constexpr int SelectorEscape = 4;
constexpr int ConvertBox = 5;
constexpr int Unused = 6;
constexpr int ColourButton = 7;
constexpr int GreyScaleButton = 8;
constexpr int BlackWhiteButton = 9;
constexpr int MultiColourButton = 10;
constexpr int FliButton = 11;
constexpr int OffsetLeft = 12;
constexpr int OffsetRight = 13;
constexpr int SelectorLineUp = 14;
constexpr int SelectorLineDown = 15;
constexpr int SelectorHome = 16;
constexpr int SelectorEnd = 17;
constexpr int SelectorList = 18;
constexpr int StoredPicture = 19;
}  // namespace region

// Takes one key into LastKey, waiting for it; for an extended key, its
// second code.
void ReadKeyCode();
// Blocks until a key or the left button is pressed, then fills Event. A key
// takes precedence; the call returns only once the button is up, with the
// pointer position at that moment.
void WaitEvent();
// WaitEvent that also ends when a file was dropped on the window: true
// then, with the file waiting and Event as it was.
bool WaitEventOrDrop();
// True only when the last event was a click strictly inside the rectangle of
// the given size at the region's origin.
bool HitTest(int region, uint16_t width, uint16_t height);
// Wait until `count` changes of the clock's seconds (or hundredths) have been
// counted, or a key is pressed (the key is taken). A click does not end them.
void WaitSeconds(uint8_t count);
void WaitTicks(uint8_t count);

// Clears Event, for a fresh start.
void ResetEventState();

}  // namespace mirvolt
