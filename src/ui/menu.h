// The pull-down menu bar across the top of the 640 x 480 screen. The menus
// are data: a table of short strings where titles, items, empty slots and
// separators are all entries, told apart by the markers "BRAK" (an empty
// slot) and "LINIA" (a separator line).
//
// RunMenu draws a drop-down, lets the user move with the cursor keys or the
// mouse, and returns the choice as menu number times 256 plus item number:
// 0 when the user backed out, 264 for Alt-Q (the same as "Exit"). The
// "Conv. to PC" entry is a switch that lives in the menu: choosing it flips
// App.ConvToPcFlag and its own text, and the menu stays open.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mirvolt {

inline constexpr std::string_view MenuEmptySlot = "BRAK";
inline constexpr std::string_view MenuSeparator = "LINIA";

constexpr int MenuSlots = 10;    // menus 1 to 10
constexpr int MenuEntries = 18;  // entry 0 is the title, 1 to 17 the items
constexpr size_t MenuEntryLength = 16;
constexpr uint8_t NoMenuShown = 100;  // ShownMenu between runs

// Choices the menu returns.
constexpr uint16_t ChoiceNone = 0;
constexpr uint16_t ChoiceOpen = 257;
constexpr uint16_t ChoiceSave = 258;
constexpr uint16_t ChoiceExit = 264;
constexpr uint16_t ChoiceCurrent = 513;
constexpr uint16_t ChoiceKoala = 515;
constexpr uint16_t ChoiceArtStudio = 516;
constexpr uint16_t ChoiceFli = 517;
constexpr uint16_t ChoiceHires = 518;
constexpr uint16_t ChoiceAbout = 769;

// The menu "SHOW COMMODORE" and its "Conv. to PC" entry.
constexpr uint8_t ShowCommodoreMenu = 2;
constexpr uint8_t ConvToPcItem = 8;
inline constexpr std::string_view ConvToPcNo = "Conv. to PC   No";
inline constexpr std::string_view ConvToPcYes = "Conv. to PC  Yes";
// The menu "OTHER" and its "Fit picture" switch, which flips App.FitPicture
// the same way.
constexpr uint8_t OtherMenu = 3;
constexpr uint8_t FitPictureItem = 2;
inline constexpr std::string_view FitPictureNo = "Fit picture: No";
inline constexpr std::string_view FitPictureYes = "Fit picture: Yes";
// Its switches of the conversion, each stepping to its next value: App's
// Quality, Palette and Dither, in the order of their enums.
constexpr uint8_t QualityItem = 3;
constexpr uint8_t PaletteItem = 4;
constexpr uint8_t DitherItem = 5;
inline constexpr std::array<std::string_view, 2> QualityLabels = {"Quality: Classic",
                                                                  "Quality: Best"};
// "Palette:Colodore" without its space, as an entry holds 16 characters.
inline constexpr std::array<std::string_view, 3> PaletteLabels = {
    "Palette: Classic", "Palette: Pepto", "Palette:Colodore"};
inline constexpr std::array<std::string_view, 3> DitherLabels = {"Dither: None", "Dither: Ordered",
                                                                 "Dither: Error"};

// The menu table, its layout and the state of a run. Arrays indexed by menu
// number have a slot 0 that is never used, so that menu m is index m.
struct MenuState {
  std::array<std::array<std::string, MenuEntries>, MenuSlots + 1> MenuTable;
  std::array<int16_t, MenuSlots + 1> MenuTitleX{};
  int16_t MenuTitleY = 8;
  uint8_t MenuCount = 0;
  std::array<uint8_t, MenuSlots + 1> MenuItemCount{};

  uint8_t CurMenu = 1;
  uint8_t CurItem = 1;
  uint8_t PrevItem = 1;  // the item drawn highlighted
  uint8_t ShownMenu = NoMenuShown;
  std::vector<uint8_t> BarSave;   // the bar strip (5, 5)-(638, 17)
  std::vector<uint8_t> DropSave;  // the screen under the open drop-down

  // Where the pointer was at the last press the menu handled, and whether
  // that press is still held: a held button at the same spot is not handled
  // twice.
  int16_t ClickX = 0;
  int16_t ClickY = 0;
  bool PressHeld = false;
};
extern MenuState Menu;

// Fills the table with its entries and computes the counts; run once at
// start-up (and by tests for a fresh table).
void SetUpMenus();
// The bar and its titles.
void DrawMenuBar();
// Runs the menu after the event that opened it; see the file comment.
// Writes Event.LastKey (16 after Alt-Q) and leaves the rest of Event alone.
uint16_t RunMenu();
// Replaces one entry, cut to 16 characters.
void SetMenuEntry(int menu, int item, std::string_view text);

// The steps of a run.
void DrawDropDown();
void HighlightItem();
void RestoreDropDown();
uint8_t MenuAtX(int x);
void MenuWaitEvent();
void MenuClick();
void PickItem();

}  // namespace mirvolt
