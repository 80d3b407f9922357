#include "ui/menu.h"

#include "state/app_state.h"
#include "platform/devices.h"
#include "platform/graphics.h"
#include "ui/events.h"
#include "ui/window.h"

namespace mirvolt {

MenuState Menu;

namespace {

// Colours of the bar and the drop-downs.
constexpr int BarColour = 6;
constexpr int BarLight = 14;
constexpr int BarShade = 11;
constexpr int BarEdge = 3;
constexpr int TitleColour = 7;
constexpr int DropColour = 5;
constexpr int DropLight = 13;
constexpr int DropShade = 11;
constexpr int ItemColour = 7;
constexpr int HighlightColour = 2;
constexpr int HighlightTextColour = 1;

// The bar strip saved at the start of a run.
constexpr int BarSaveX1 = 5, BarSaveY1 = 5, BarSaveX2 = 638, BarSaveY2 = 17;
// Top of the area saved under a drop-down.
constexpr int DropTop = 23;
// The last row of the bar: a click above it is a click on the bar.
constexpr int BarBottom = 22;

// Gives a saved block's memory back.
void Release(std::vector<uint8_t>& block) { std::vector<uint8_t>().swap(block); }

bool Selectable(std::string_view entry) { return entry != MenuEmptySlot && entry != MenuSeparator; }

const std::string& Entry(int menu, int item) {
  return Menu.MenuTable[static_cast<size_t>(menu)][static_cast<size_t>(item)];
}

int TitleX(int menu) { return Menu.MenuTitleX[static_cast<size_t>(menu)]; }
int ItemCount(int menu) { return Menu.MenuItemCount[static_cast<size_t>(menu)]; }

// Row i of a drop-down: its highlight bar starts at RowTop(i), its text one
// pixel lower.
int RowTop(int item) { return 12 * item + 22; }
// Bottom of the drawn drop-down of a menu with n items.
int DropBottom(int item_count) { return 12 * item_count + 42; }

void DrawRow(int item, int bar_colour, int text_colour) {
  const int x = TitleX(Menu.CurMenu);
  SetFillStyle(SolidFill, bar_colour);
  Bar(x + 14, RowTop(item), x + 143, RowTop(item) + 9);
  SetColor(text_colour);
  OutTextXY(x + 15, RowTop(item) + 1, Entry(Menu.CurMenu, item));
}

void WaitForButtonUp() {
  while (LeftButtonDown()) WaitForInput(NoDeadline);
}

// The next item of the open menu that can be chosen, going by `step` (+1 or
// -1) and wrapping at the ends.
uint8_t NextSelectable(int from, int step) {
  const int count = ItemCount(Menu.CurMenu);
  int item = from;
  // Every menu has a selectable item; the bound only guards a table that
  // would break that promise.
  for (int tries = 0; tries < count; ++tries) {
    item += step;
    if (item > count) item = 1;
    if (item < 1) item = count;
    if (Selectable(Entry(Menu.CurMenu, item))) break;
  }
  return static_cast<uint8_t>(item);
}

void ToggleConvToPc() {
  if (App.ConvToPcFlag == 1) {
    SetMenuEntry(ShowCommodoreMenu, ConvToPcItem, ConvToPcNo);
    App.ConvToPcFlag = 0;
  } else {
    SetMenuEntry(ShowCommodoreMenu, ConvToPcItem, ConvToPcYes);
    App.ConvToPcFlag = 1;
  }
}

void ToggleFitPicture() {
  App.FitPicture = App.FitPicture == 1 ? 0 : 1;
  SetMenuEntry(OtherMenu, FitPictureItem, App.FitPicture == 1 ? FitPictureYes : FitPictureNo);
}

// The entries of OTHER's conversion switches for their values in App.
void SetConversionSwitchEntries() {
  SetMenuEntry(OtherMenu, QualityItem, QualityLabels[static_cast<size_t>(App.Quality)]);
  SetMenuEntry(OtherMenu, PaletteItem, PaletteLabels[static_cast<size_t>(App.Palette)]);
  SetMenuEntry(OtherMenu, DitherItem, DitherLabels[static_cast<size_t>(App.Dither)]);
}

// Steps the switch of OTHER's entry `item` to its next value; false for an
// entry that is no switch.
bool ToggleConversionSwitch(uint8_t item) {
  auto next = [](auto value, size_t count) {
    return static_cast<decltype(value)>((static_cast<size_t>(value) + 1) % count);
  };
  if (item == QualityItem) {
    App.Quality = next(App.Quality, QualityLabels.size());
  } else if (item == PaletteItem) {
    App.Palette = next(App.Palette, PaletteLabels.size());
  } else if (item == DitherItem) {
    App.Dither = next(App.Dither, DitherLabels.size());
  } else {
    return false;
  }
  SetConversionSwitchEntries();
  return true;
}

}  // namespace

void SetMenuEntry(int menu, int item, std::string_view text) {
  if (menu < 1 || menu > MenuSlots || item < 0 || item >= MenuEntries) return;
  Menu.MenuTable[static_cast<size_t>(menu)][static_cast<size_t>(item)] =
      std::string(text.substr(0, MenuEntryLength));
}

void SetUpMenus() {
  Menu = MenuState{};
  for (auto& menu : Menu.MenuTable)
    for (auto& entry : menu) entry = std::string(MenuEmptySlot);

  SetMenuEntry(1, 0, "FILE PC");
  SetMenuEntry(1, 1, "Open");
  SetMenuEntry(1, 2, "Save");
  SetMenuEntry(1, 7, MenuSeparator);
  SetMenuEntry(1, 8, "Exit       Alt-Q");

  SetMenuEntry(2, 0, "SHOW COMMODORE");
  SetMenuEntry(2, 1, "Current");
  SetMenuEntry(2, 2, MenuSeparator);
  SetMenuEntry(2, 3, "Kola Painter");
  SetMenuEntry(2, 4, "Adv Art Studio");
  SetMenuEntry(2, 5, "FLI");
  SetMenuEntry(2, 6, "Hires");
  SetMenuEntry(2, 7, MenuSeparator);
  SetMenuEntry(2, ConvToPcItem, App.ConvToPcFlag == 1 ? ConvToPcYes : ConvToPcNo);

  SetMenuEntry(3, 0, "OTHER");
  SetMenuEntry(3, 1, "About");
  SetMenuEntry(OtherMenu, FitPictureItem, App.FitPicture == 1 ? FitPictureYes : FitPictureNo);
  SetConversionSwitchEntries();

  Menu.MenuTitleX[1] = 10;
  Menu.MenuTitleX[2] = 120;
  Menu.MenuTitleX[3] = 380;
  Menu.MenuTitleY = 8;

  Menu.MenuCount = 0;
  while (Menu.MenuCount < MenuSlots && Entry(Menu.MenuCount + 1, 0) != MenuEmptySlot)
    ++Menu.MenuCount;
  for (int m = 1; m <= MenuSlots; ++m) {
    uint8_t highest = 0;
    for (int i = 1; i < MenuEntries; ++i)
      if (Entry(m, i) != MenuEmptySlot) highest = static_cast<uint8_t>(i);
    Menu.MenuItemCount[static_cast<size_t>(m)] = highest;
  }
}

void DrawMenuBar() {
  HideMouse();
  SetFillStyle(SolidFill, BarColour);
  Bar(1, 1, 638, 21);
  SetColor(BarLight);
  Rectangle(0, 0, 639, 21);
  Rectangle(1, 1, 638, 20);
  Line(2, 3, 2, 19);
  SetColor(BarShade);
  Line(639, 1, 639, 22);
  Line(2, 2, 636, 2);
  Line(4, 3, 4, 19);
  Line(0, 22, 639, 22);
  SetColor(BarEdge);
  Line(0, 0, 639, 0);
  Line(0, 0, 0, 22);
  Line(3, 20, 637, 20);
  Line(636, 3, 636, 19);
  SetColor(TitleColour);
  for (int m = 1; m <= Menu.MenuCount; ++m) OutTextXY(TitleX(m), Menu.MenuTitleY, Entry(m, 0));
  ShowMouse();
}

uint8_t MenuAtX(int x) {
  for (int m = Menu.MenuCount; m >= 2; --m)
    if (x >= TitleX(m)) return static_cast<uint8_t>(m);
  return 1;
}

void DrawDropDown() {
  const int x = TitleX(Menu.CurMenu);
  const int n = ItemCount(Menu.CurMenu);
  const int b = DropBottom(n);
  const int r = x + 146;

  HideMouse();
  Menu.DropSave = GetImage(x, DropTop, r + 20, b + 10);
  PutImage(BarSaveX1, BarSaveY1, Menu.BarSave);

  SetFillStyle(SolidFill, DropColour);
  Bar(x + 1, 25, x + 156, b - 1);
  FillChecker(r + 12, 34, r + 20, b + 10, 0);
  FillChecker(x + 10, b + 1, r + 12, b + 10, 0);

  // The open title, raised out of the bar.
  const std::string& title = Entry(Menu.CurMenu, 0);
  const int w = TextWidth(title);
  SetColor(1);
  Line(x - 3, 5, x + w + 1, 5);
  Line(x - 3, 5, x - 3, 17);
  SetColor(11);
  Line(x - 2, 17, x + w + 1, 17);
  Line(x + w + 1, 5, x + w + 1, 17);
  SetFillStyle(SolidFill, 12);
  Bar(x - 2, 6, x + w, 16);
  SetColor(0);
  OutTextXY(x, Menu.MenuTitleY, title);

  // Raised outer edge, sunken inner panel, outer shade.
  SetColor(DropLight);
  Line(x, 24, x, b);
  Line(x, 24, r + 11, 24);
  Line(r, 32, r, b - 8);
  Line(x + 11, b - 8, r, b - 8);
  SetColor(DropShade);
  Line(x + 11, 32, x + 11, b - 8);
  Line(x + 11, 32, r, 32);
  Line(x + 1, b, r + 11, b);
  Line(r + 11, 25, r + 11, b);

  for (int i = 1; i <= n; ++i) {
    const std::string& entry = Entry(Menu.CurMenu, i);
    if (entry == MenuEmptySlot) continue;
    if (entry == MenuSeparator) {
      // The separator breaks the panel's sides, so that each group of items
      // sits in a panel of its own.
      const int y = RowTop(i);
      SetColor(DropLight);
      Line(x + 12, y, r, y);
      SetColor(DropShade);
      Line(x + 11, y + 9, r, y + 9);
      SetColor(DropColour);
      Line(x + 11, y + 1, x + 11, y + 8);
      Line(r, y + 1, r, y + 8);
      continue;
    }
    SetColor(ItemColour);
    OutTextXY(x + 15, RowTop(i) + 1, entry);
  }
  ShowMouse();
  HighlightItem();
}

void HighlightItem() {
  HideMouse();
  if (Menu.ShownMenu == Menu.CurMenu) DrawRow(Menu.PrevItem, DropColour, ItemColour);
  DrawRow(Menu.CurItem, HighlightColour, HighlightTextColour);
  ShowMouse();
  Menu.PrevItem = Menu.CurItem;
  Menu.ShownMenu = Menu.CurMenu;
  WaitForButtonUp();
}

void RestoreDropDown() {
  // Before the first drop-down of a run there is nothing to put back.
  if (Menu.ShownMenu < 1 || Menu.ShownMenu > MenuSlots || Menu.DropSave.empty()) return;
  HideMouse();
  PutImage(TitleX(Menu.ShownMenu), DropTop, Menu.DropSave);
  ShowMouse();
}

void MenuWaitEvent() {
  for (;;) {
    if (KeyPressed()) {
      ReadKeyCode();
      return;
    }
    const MouseState mouse = ReadMouse();
    if (mouse.left_down) {
      // A press already handled and still held where it was would change
      // nothing if handled again; wait for something new instead.
      if (!Menu.PressHeld || mouse.x != Menu.ClickX || mouse.y != Menu.ClickY) {
        Menu.ClickX = static_cast<int16_t>(mouse.x);
        Menu.ClickY = static_cast<int16_t>(mouse.y);
        Menu.PressHeld = true;
        MenuClick();
        return;
      }
    } else {
      Menu.PressHeld = false;
    }
    WaitForInput(NoDeadline);
  }
}

void MenuClick() {
  const int x = Menu.ClickX, y = Menu.ClickY;
  if (y < BarBottom) {
    Menu.CurMenu = MenuAtX(x);
    Event.LastKey = KeyNone;
    if (Menu.CurMenu != Menu.ShownMenu) {
      Menu.CurItem = 1;
      Menu.PrevItem = 1;
      RestoreDropDown();
      DrawDropDown();
    }
    return;
  }
  // The clickable area is narrower and shorter than the drawn drop-down: a
  // click on its right or bottom margin closes the menu.
  const int left = TitleX(Menu.CurMenu);
  if (x >= left && x <= left + 146 && y < 12 * ItemCount(Menu.CurMenu) + 34) {
    PickItem();
  } else {
    Event.LastKey = KeyEscape;
  }
}

void PickItem() {
  const int row = (Menu.ClickY - 21) / 12;
  if (row >= 1 && row < MenuEntries && Selectable(Entry(Menu.CurMenu, row))) {
    Menu.CurItem = static_cast<uint8_t>(row);
    Event.LastKey = KeyEnter;
  } else {
    Event.LastKey = KeyNone;
  }
}

uint16_t RunMenu() {
  SetLineStyle(0, 0, 1);
  // Lines drawn in exclusive-or mode elsewhere must not leave the menu
  // drawing in that mode.
  SetWriteMode(CopyPut);
  HideMouse();
  DrawMenuBar();
  Menu.BarSave = GetImage(BarSaveX1, BarSaveY1, BarSaveX2, BarSaveY2);
  ShowMouse();
  Release(Menu.DropSave);
  Menu.ShownMenu = NoMenuShown;
  Menu.PressHeld = false;

  Menu.CurMenu = Event.MouseEvent == 1 ? MenuAtX(LastMouse().x) : 1;
  Menu.PrevItem = 1;
  Menu.CurItem = 1;
  DrawDropDown();
  HighlightItem();

  Event.LastKey = KeyNone;
  for (;;) {
    switch (Event.LastKey) {
      case KeyRight:
        RestoreDropDown();
        Menu.CurMenu = Menu.CurMenu >= Menu.MenuCount ? 1 : static_cast<uint8_t>(Menu.CurMenu + 1);
        Menu.CurItem = 1;
        DrawDropDown();
        break;
      case KeyLeft:
        RestoreDropDown();
        Menu.CurMenu = Menu.CurMenu <= 1 ? Menu.MenuCount : static_cast<uint8_t>(Menu.CurMenu - 1);
        Menu.CurItem = 1;
        DrawDropDown();
        break;
      case KeyDown:
        Menu.CurItem = NextSelectable(Menu.CurItem, +1);
        HighlightItem();
        break;
      case KeyUp:
        Menu.CurItem = NextSelectable(Menu.CurItem, -1);
        HighlightItem();
        break;
      default:
        break;
    }
    MenuWaitEvent();
    if (Event.LastKey == KeyEnter && Menu.CurMenu == ShowCommodoreMenu &&
        Menu.CurItem == ConvToPcItem) {
      ToggleConvToPc();
      HighlightItem();
      Event.LastKey = KeyToggled;
    }
    if (Event.LastKey == KeyEnter && Menu.CurMenu == OtherMenu && Menu.CurItem == FitPictureItem) {
      ToggleFitPicture();
      HighlightItem();
      Event.LastKey = KeyToggled;
    }
    if (Event.LastKey == KeyEnter && Menu.CurMenu == OtherMenu &&
        ToggleConversionSwitch(Menu.CurItem)) {
      HighlightItem();
      Event.LastKey = KeyToggled;
    }
    if (Event.LastKey == KeyEscape || Event.LastKey == KeyEnter || Event.LastKey == KeyAltQ) break;
  }
  if (Event.LastKey == KeyEnter) HighlightItem();

  HideMouse();
  PutImage(BarSaveX1, BarSaveY1, Menu.BarSave);
  RestoreDropDown();
  ShowMouse();
  Release(Menu.BarSave);
  Release(Menu.DropSave);

  uint16_t choice = ChoiceNone;
  if (Event.LastKey == KeyEnter) choice = static_cast<uint16_t>(Menu.CurMenu * 256 + Menu.CurItem);
  if (Event.LastKey == KeyAltQ) choice = ChoiceExit;
  Menu.ShownMenu = NoMenuShown;
  return choice;
}

}  // namespace mirvolt
