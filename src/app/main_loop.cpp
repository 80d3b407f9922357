#include <initializer_list>
#include <string>
#include <string_view>

#include "app/conv_to_pc.h"
#include "app/main_screen.h"
#include "app/message_box.h"
#include "app/program.h"
#include "app/save_command.h"
#include "app/settings.h"
#include "app/splash.h"
#include "commodore/layouts.h"
#include "commodore/viewer_display.h"
#include "commodore/viewer_loaders.h"
#include "platform/devices.h"
#include "platform/files.h"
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
  App.ViewerFolder = SelectedFolder();
  ReportViewerOutcome(loader(SelectedFilePath()));
}

// The commands of the SHOW COMMODORE menu that show a picture, not the
// toggle below them.
bool ShowsAPicture(uint16_t choice) {
  return choice >> 8 == ShowCommodoreMenu && (choice & 0xFF) < ConvToPcItem;
}

// After a command: a SHOW COMMODORE picture is given back to the main
// screen. "Conv. to PC" takes the picture while the viewer's screen holds
// it, and writes and loads it once the main screen is back.
void FinishCommand() {
  if (ShowsAPicture(App.MenuChoice) && App.ViewerSkipped != 1) {
    if (App.ConvToPcFlag == 1 && viewer_showed_picture) KeepViewerPicture(App.MenuChoice);
    RestoreMainScreen();
    WriteKeptPicture();
  }
  App.ViewerSkipped = 0;
}

// The SHOW COMMODORE entry and loader for a Commodore file's extension.
struct CommodoreKind {
  std::string_view extension;
  uint16_t choice;
  ViewerOutcome (*loader)(std::string_view);
};
constexpr CommodoreKind CommodoreKinds[] = {
    {".KOA", ChoiceKoala, ShowKoalaFile},    {".KLA", ChoiceKoala, ShowKoalaFile},
    {".PIC", ChoiceArtStudio, ShowArtStudioFile}, {".OCP", ChoiceArtStudio, ShowArtStudioFile},
    {".MPIC", ChoiceArtStudio, ShowArtStudioFile}, {".FLI", ChoiceFli, ShowFliFile},
    {".HIR", ChoiceHires, ShowHiresFile},    {".HBM", ChoiceHires, ShowHiresFile},
};

std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

void CarryOutCommand() {
  viewer_showed_picture = false;
  switch (App.MenuChoice) {
    case ChoiceOpen:
      OpenPicture();
      break;
    case ChoiceSave:
    case ChoiceSavePrg:
      if (App.PictureName == NoName || App.ConvertOn == 0)
        ShowSaveNotice();
      else if (App.MenuChoice == ChoiceSave)
        SaveConversion();
      else
        SaveConversionPrg();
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

void OpenOutsidePath(const std::string& path) {
  const std::string whole = AbsolutePath(path);
  if (IsFolder(whole)) {
    if (EnterPictureFolder(whole)) SetSelectorFolder(whole);
    return;
  }
  const std::string folder = ParentFolder(whole);
  const std::string file = BaseName(whole);
  const size_t dot = file.rfind('.');
  const std::string stem = dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
  const std::string extension = dot == std::string::npos ? std::string() : file.substr(dot);
  for (const CommodoreKind& kind : CommodoreKinds) {
    if (!SameNameIgnoringCase(extension, kind.extension)) continue;
    // Shown as its SHOW COMMODORE entry shows a chosen file.
    SetSelectorFolder(folder);
    App.MenuChoice = kind.choice;
    App.ViewerFileName = stem;
    App.ViewerFolder = folder;
    viewer_showed_picture = false;
    ReportViewerOutcome(kind.loader(whole));
    FinishCommand();
    return;
  }
  // Anything else is opened as a PC picture is, from its folder.
  if (OpenChosenPicture(folder, stem, file)) SetSelectorFolder(folder);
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
  // Conversion switched on when the last run ended starts on again.
  if (ConversionOnAtStart()) ToggleConvert();

  SetMouseRangeX(0, GetMaxX());
  SetMouseRangeY(0, GetMaxY());
  SetMousePosition(GetMaxX() / 2, GetMaxY() / 2);
  ShowMouse();

  do {
    KeepChangedSettings();
    // A file named on the command line or dropped on the window opens once
    // the main screen shows; one dropped meanwhile has waited for it.
    if (WaitEventOrDrop()) {
      OpenOutsidePath(TakeDroppedFile());
      continue;
    }
    if ((HitTest(region::MenuBar, 639, 19) || Event.MouseEvent == 0) && Event.LastKey != KeyAltQ) {
      const PictureSwitches switches_before = CurrentPictureSwitches();
      App.MenuChoice = RunMenu();
      FollowPictureSwitches(switches_before);
      CarryOutCommand();
      FinishCommand();
    }
    OfferEventToControls();
  } while (App.MenuChoice != ChoiceExit && Event.LastKey != KeyAltQ);
}

}  // namespace mirvolt
