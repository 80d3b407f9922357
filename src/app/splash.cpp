/*
 * Draws two fixed boxes that share their colours and texts. The splash saves no background and
 * ends after a timed wait, while the About box saves what it covers, waits for an event and then
 * restores it. Both hide the pointer while they draw.
 */
#include "app/splash.h"

#include "app/stored_pictures.h"
#include "platform/devices.h"
#include "ui/events.h"
#include "ui/window.h"

namespace mirvolt {
namespace {

constexpr int BoxColour = 4;
constexpr int TitleColour = 7;
constexpr int VersionColour = 3;
constexpr int NameFrameColour = 2;
constexpr int TextShadow = 0;
constexpr uint8_t SplashSeconds = 4;

constexpr const char* Maker = "KESTROVIAN";
// The version is drawn at fixed columns, 334 and 278, not measured from this text, so a longer
// name needs both moved.
constexpr const char* Name = "MIRVOLT";
constexpr const char* Version = "v1.0";

}  // namespace

void ShowSplash() {
  HideMouse();
  DrawWindow(102, 102, 500, 350, 0, 0, BoxColour, NoShadow, NoSave);
  // The picture's frame ends at (130 + 74, 131 + 71) = (204, 202), level with the bottom of the
  // name frame.
  ShowStoredPicture(130, 131, BoxColour, 1);
  DrawShadowText(400, 117, TitleColour, TextShadow, Maker);
  DrawFrame(230, 175, 380, 202, FrameSunken, NameFrameColour);
  DrawFontText(250, 180, TitleColour, TextShadow, Name);
  DrawFontText(334, 180, VersionColour, TextShadow, Version);
  WaitSeconds(SplashSeconds);
  ShowMouse();
}

void ShowAbout() {
  HideMouse();
  // SaveBackground is what RestoreWindow below relies on.
  DrawWindow(102, 102, 400, 270, 0, 0, BoxColour, WithShadow, SaveBackground);
  DrawShadowText(297, 118, TitleColour, TextShadow, Maker);
  DrawFrame(185, 153, 315, 177, FrameSunken, NameFrameColour);
  DrawFontText(195, 157, TitleColour, TextShadow, Name);
  DrawFontText(278, 157, VersionColour, TextShadow, Version);
  DrawShadowText(140, 192, 13, TextShadow, "ZOLT, thank a lot for advice");
  DrawShadowText(175, 205, 13, TextShadow, "in C64 maintenance");
  DrawShadowText(240, 252, 10, 11, "press any key ...");
  ShowMouse();
  WaitEvent();
  RestoreWindow();
}

}  // namespace mirvolt
