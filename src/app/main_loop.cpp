#include "app/app_state.h"
#include "app/program.h"
#include "platform/devices.h"
#include "platform/graphics.h"
#include "ui/events.h"

namespace mirvolt {

namespace {
constexpr uint16_t ChoiceExit = 264;
}

void CarryOutCommand() {
  switch (App.MenuChoice) {
    default:
      // Exit (264) and a menu left without a choice (0) do nothing here.
      break;
  }
}

void RunMainLoop() {
  InitGraph(DisplayMode::Colour16);
  SetCommodorePalette();
  ReadDisplayPalette();
  App.ConvertOn = 0;

  SetMouseRangeX(0, GetMaxX());
  SetMouseRangeY(0, GetMaxY());
  SetMousePosition(GetMaxX() / 2, GetMaxY() / 2);
  ShowMouse();

  do {
    WaitEvent();
    if ((HitTest(region::MenuBar, 639, 19) || Event.MouseEvent == 0) && Event.LastKey != KeyAltQ) {
      App.MenuChoice = 0;
      CarryOutCommand();
      App.ViewerSkipped = 0;
    }
  } while (App.MenuChoice != ChoiceExit && Event.LastKey != KeyAltQ);
}

}  // namespace mirvolt
