#include <initializer_list>
#include <string>
#include <string_view>

#include "app/conv_to_pc.h"
#include "app/main_screen.h"
#include "app/message_box.h"
#include "app/program.h"
#include "app/save_command.h"
#include "app/splash.h"
#include "commodore/layouts.h"
#include "commodore/viewer_display.h"
#include "commodore/viewer_loaders.h"
#include "platform/devices.h"
#include "platform/graphics.h"
#include "platform/scratch.h"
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
  RestoreScreenStrips();
  DrawMenuBar();
  ShowMouse();
}

// True when the last SHOW COMMODORE command drew a picture, not a refusal.
bool viewer_showed_picture = false;

// A loader that could not read its file entered no viewer: the file is
// named with the system's message over the main screen, and there is
// nothing to put back.
void ReportViewerOutcome(const ViewerOutcome& outcome) {
  viewer_showed_picture = outcome.ok() && !outcome.refused;
  if (outcome.ok()) return;
  ShowFileMessage(outcome.heading, outcome.error);
  App.ViewerSkipped = 1;
}

// SHOW COMMODORE, "Current": the last conversion from its scratch files, by
// the loader of its kind.
void ShowCurrentConversion() {
  if (App.PictureName == NoName || App.ConvertOn == 0) {
    ShowSaveNotice();
    App.ViewerSkipped = 1;
    return;
  }
  // A conversion that failed, or whose files could not be written whole, is
  // not in the files: they would show an older picture or a part of one.
  const bool converted =
      App.ConvertedFormat == FormatMultiColour || App.ConvertedFormat == FormatFli;
  if (!converted || !App.ConversionFilesWhole) {
    const std::string lines[] = {"The conversion was not saved,", "so it cannot be shown."};
    ShowMessageBox(lines);
    App.ViewerSkipped = 1;
    return;
  }
  ViewerOutcome outcome;
  if (App.ConvertedMode == ModeBlackWhite)
    outcome = ShowHiresFile(ScratchPath(scratch::Hires));
  else if (App.ConvertedFormat == FormatMultiColour)
    outcome = ShowCurrentMulticolour();
  else
    outcome = ShowFliFile(ScratchPath(scratch::Fli));
  App.ViewerFileName = App.PictureName;
  ReportViewerOutcome(outcome);
}

// A SHOW COMMODORE file entry: the selector with the extensions such files
// carry, then the loader on the chosen file's whole name.
void ShowChosenFile(std::initializer_list<std::string_view> patterns,
                    ViewerOutcome (*loader)(std::string_view)) {
  App.ViewerFileName = SelectFile(patterns);
  if (App.ViewerFileName == NoName) return;
  ReportViewerOutcome(loader(SelectedFileName()));
}

// The commands of the SHOW COMMODORE menu that show a picture, not the
// toggle below them.
bool ShowsAPicture(uint16_t choice) {
  return choice >> 8 == ShowCommodoreMenu && (choice & 0xFF) < ConvToPcItem;
}

}  // namespace

void CarryOutCommand() {
  viewer_showed_picture = false;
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
      ShowCurrentConversion();
      break;
    case ChoiceKoala:
      ShowChosenFile({"*.KOA", "*.KLA"}, ShowKoalaFile);
      break;
    case ChoiceArtStudio:
      ShowChosenFile({"*.PIC", "*.OCP", "*.MPIC"}, ShowArtStudioFile);
      break;
    case ChoiceFli:
      ShowChosenFile({"*.FLI"}, ShowFliFile);
      break;
    case ChoiceHires:
      ShowChosenFile({"*.HIR", "*.HBM"}, ShowHiresFile);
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
      const PictureSwitches switches_before = CurrentPictureSwitches();
      App.MenuChoice = RunMenu();
      FollowPictureSwitches(switches_before);
      CarryOutCommand();
      if (ShowsAPicture(App.MenuChoice) && App.ViewerSkipped != 1) {
        // "Conv. to PC" takes the picture while the viewer's screen holds
        // it, and writes and loads it once the main screen is back.
        if (App.ConvToPcFlag == 1 && viewer_showed_picture) KeepViewerPicture(App.MenuChoice);
        RestoreMainScreen();
        WriteKeptPicture();
      }
      App.ViewerSkipped = 0;
    }
    OfferEventToControls();
  } while (App.MenuChoice != ChoiceExit && Event.LastKey != KeyAltQ);
}

}  // namespace mirvolt
