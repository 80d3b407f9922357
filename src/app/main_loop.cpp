#include "app/main_screen.h"
#include "app/program.h"
#include "app/save_command.h"
#include "app/splash.h"
#include "platform/devices.h"
#include "platform/graphics.h"
#include "state/app_state.h"
#include "ui/events.h"
#include "ui/file_selector.h"
#include "ui/menu.h"

namespace mirvolt {

namespace {

// After a SHOW COMMODORE command that showed a picture: puts the main screen
// back. Only a viewer leaves the 640 x 480 mode, so while it is still set
// there is nothing to put back.
void RestoreMainScreen() {
  if (CurrentMode() == DisplayMode::Colour16) return;
  if (App.ConvToPcFlag == 1) WaitEvent();
  InitGraph(DisplayMode::Colour16);
  SetCommodorePalette();
  DrawMenuBar();
  ShowMouse();
}

// The commands of the SHOW COMMODORE menu that show a picture, not the
// toggle below them.
bool ShowsAPicture(uint16_t choice) {
  return choice >> 8 == ShowCommodoreMenu && (choice & 0xFF) < ConvToPcItem;
}

}  // namespace

void CarryOutCommand() {
  switch (App.MenuChoice) {
    case ChoiceOpen:
      OpenPicture();
      break;
    case ChoiceSave:
      if (App.PictureName == NoName || App.ConvertOn == 0)
        ShowSaveNotice();
      else
        SaveConversion();
      break;
    case ChoiceCurrent:
      if (App.PictureName == NoName || App.ConvertOn == 0) {
        ShowSaveNotice();
        App.ViewerSkipped = 1;
      }
      break;
    case ChoiceKoala:
      App.ViewerFileName = SelectFile("*.KOA");
      break;
    case ChoiceArtStudio:
      App.ViewerFileName = SelectFile("*.PIC");
      break;
    case ChoiceFli:
      App.ViewerFileName = SelectFile("*.FLI");
      break;
    case ChoiceHires:
      App.ViewerFileName = SelectFile("*.HIR");
      break;
    case ChoiceAbout:
      ShowAbout();
      break;
    case ChoiceExit:
    case ChoiceNone:
    default:
      break;
  }
}

void RunMainLoop() {
  InitGraph(DisplayMode::Colour16);
  SetCommodorePalette();
  ReadDisplayPalette();
  ShowSplash();
  DrawMainScreen();
  DrawLogoCorner(1);

  SetUpMenus();
  App.ConvertOn = 0;
  DrawMenuBar();

  SetMouseRangeX(0, GetMaxX());
  SetMouseRangeY(0, GetMaxY());
  SetMousePosition(GetMaxX() / 2, GetMaxY() / 2);
  ShowMouse();

  do {
    WaitEvent();
    if ((HitTest(region::MenuBar, 639, 19) || Event.MouseEvent == 0) && Event.LastKey != KeyAltQ) {
      App.MenuChoice = RunMenu();
      CarryOutCommand();
      if (ShowsAPicture(App.MenuChoice) && App.ViewerSkipped != 1) RestoreMainScreen();
      App.ViewerSkipped = 0;
    }
    OfferEventToControls();
  } while (App.MenuChoice != ChoiceExit && Event.LastKey != KeyAltQ);
}

}  // namespace mirvolt
