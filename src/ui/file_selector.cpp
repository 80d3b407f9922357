#include "ui/file_selector.h"

#include <algorithm>

#include "state/app_state.h"
#include "platform/devices.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "ui/events.h"
#include "ui/window.h"

namespace mirvolt {
namespace {

constexpr int RowsShown = 10;
// Characters removed from a directory name: the dot and the extension.
constexpr size_t ExtensionLength = 4;

// The list area; names are cut at its right edge so that nothing is drawn
// over the buttons beside it.
constexpr int ListAreaLeft = 46, ListAreaTop = 96, ListAreaRight = 118, ListAreaBottom = 216;
constexpr int ListColour = 6;
constexpr int NameColour = 13;
constexpr int CursorBarColour = 5;
constexpr int CursorNameColour = 7;

constexpr uint8_t TicksOfClickPause = 4;

struct SelectorState {
  std::vector<std::string> FileList;
  std::vector<std::string> FullNames;  // parallel to FileList
  int FileCount = 0;
  int ListTop = 1;      // number of the name in the first row, from 1
  int ListCursor = 1;   // row of the cursor, 1 to 10
  int ListLastRow = 0;  // row 0 to 9 drawn highlighted
};

void ClearList() {
  SetFillStyle(SolidFill, ListColour);
  Bar(ListAreaLeft, ListAreaTop, ListAreaRight, ListAreaBottom);
}

// Text in the built-in font, cut at x = ListAreaRight: whole characters where
// they fit, then the columns of the next one that still lie in the list.
void DrawListText(int x, int y, std::string_view name) {
  constexpr int glyph_width = 8;
  // A byte the font has no glyph for shows as "?", as in the label and the
  // boxes, so that no name has invisible letters.
  const std::string text = PrintableText(name, name.size());
  const auto fitting = static_cast<size_t>(std::max(0, (ListAreaRight - x + 1) / glyph_width));
  OutTextXY(x, y, text.substr(0, std::min(fitting, text.size())));
  if (fitting >= text.size()) return;
  const int cut_x = x + static_cast<int>(fitting) * glyph_width;
  const auto glyph = BuiltInGlyph(static_cast<unsigned char>(text[fitting]));
  const int colour = GetColor();
  for (int row = 0; row < glyph_width; ++row)
    for (int column = 0; column < glyph_width && cut_x + column <= ListAreaRight; ++column)
      if (glyph[static_cast<size_t>(row)] & (0x80 >> column))
        PutPixel(cut_x + column, y + row, colour);
}

int RowBarTop(int row) { return 12 * row + 98; }

const std::string& NameInRow(const SelectorState& s, int row) {
  return s.FileList[static_cast<size_t>(row + s.ListTop - 1)];
}

void DrawName(const SelectorState& s, int row, int colour) {
  SetColor(colour);
  DrawListText(50, 12 * row + 100, NameInRow(s, row));
}

void FillRowBar(int row, int colour) {
  SetFillStyle(SolidFill, colour);
  Bar(48, RowBarTop(row), 116, RowBarTop(row) + 10);
}

void DrawPlainRow(const SelectorState& s, int row) {
  FillRowBar(row, ListColour);
  DrawName(s, row, NameColour);
}

// Draws the names shown, moving the cursor bar to the cursor row. Rows are
// not cleared first; the moves that scroll clear the list themselves.
void DrawRows(SelectorState& s) {
  for (int r = 0; r < RowsShown && r < s.FileCount; ++r) {
    int colour = NameColour;
    if (r + 1 == s.ListCursor) {
      if (s.ListLastRow != r) DrawPlainRow(s, s.ListLastRow);
      FillRowBar(r, CursorBarColour);
      colour = CursorNameColour;
      s.ListLastRow = r;
    }
    DrawName(s, r, colour);
  }
}

// ---- The six moves ----------------------------------------------------------

void ClearIfScrolled(const SelectorState& s, int old_top) {
  if (s.ListTop != old_top) ClearList();
}

void MoveHome(SelectorState& s) {
  const int old = s.ListTop;
  s.ListCursor = 1;
  s.ListTop = 1;
  ClearIfScrolled(s, old);
}

void MoveEnd(SelectorState& s) {
  const int old = s.ListTop;
  s.ListTop = s.FileCount - 9;
  s.ListCursor = RowsShown;
  if (s.ListTop < 1) {
    s.ListTop = 1;
    s.ListCursor = s.FileCount;
  }
  ClearIfScrolled(s, old);
}

// A page is 9 names, so that the last name of a page is the first of the
// next; the cursor lands on the last row shown.
void MovePageDown(SelectorState& s) {
  const int old = s.ListTop;
  if (s.ListTop + 9 < s.FileCount - 9) {
    s.ListTop += 9;
  } else {
    s.ListTop = s.FileCount - 9;
  }
  if (s.ListTop < 1) s.ListTop = 1;
  s.ListCursor = s.FileCount - s.ListTop >= 9 ? RowsShown : s.FileCount;
  ClearIfScrolled(s, old);
}

void MovePageUp(SelectorState& s) {
  const int old = s.ListTop;
  s.ListTop = s.ListTop - 9 > 0 ? s.ListTop - 9 : 1;
  s.ListCursor = 1;
  ClearIfScrolled(s, old);
}

void MoveLineUp(SelectorState& s) {
  if (s.ListCursor > 1) {
    --s.ListCursor;
  } else if (s.ListTop > 1) {
    ClearList();
    --s.ListTop;
  }
}

void MoveLineDown(SelectorState& s) {
  const int old = s.ListTop;
  if (s.ListCursor < s.FileCount) ++s.ListCursor;
  if (s.ListCursor > RowsShown) {
    s.ListCursor = RowsShown;
    ++s.ListTop;
  }
  if (s.ListCursor + s.ListTop - 1 > s.FileCount) --s.ListTop;
  ClearIfScrolled(s, old);
}

// A click on a name chooses it, after showing it highlighted for a moment.
void ListClick(SelectorState& s) {
  const int row = (Event.MouseY - 98) / 12;  // truncated toward zero
  if (row > s.FileCount - 1) return;
  s.ListCursor = row + 1;
  HideMouse();
  DrawPlainRow(s, s.ListLastRow);
  FillRowBar(row, CursorBarColour);
  DrawName(s, row, CursorNameColour);
  s.ListLastRow = row;
  ShowMouse();
  WaitTicks(TicksOfClickPause);
  Event.LastKey = KeyEnter;
}

// ---- Drawing the box --------------------------------------------------------

void DrawSunkenButton(int x1, int y1, int x2, int y2) { DrawFrame(x1, y1, x2, y2, FrameSunken, 3); }

void FillFace(int x1, int y1, int x2, int y2, int colour) {
  SetFillStyle(SolidFill, colour);
  Bar(x1, y1, x2, y2);
}

void DrawLabelButton(int x1, int y1, int x2, int y2, int face, int style, int frame_face) {
  FillFace(x1, y1, x2, y2, face);
  DrawFrame(x1, y1, x2, y2, style, frame_face);
}

void DrawSelectorBox() {
  DrawWindow(30, 70, 245, 228, 12, 0, 3, WithShadow, SaveBackground);
  DrawShadowText(90, 75, 7, 0, "Select image");
  DrawFrame(44, 94, 120, 217, FrameSunken, 3);
}

void DrawButtons() {
  DrawSunkenButton(128, 96, 147, 122);   // page up
  DrawSunkenButton(128, 189, 147, 215);  // page down
  FillFace(130, 98, 145, 120, ListColour);
  FillFace(130, 191, 145, 213, ListColour);
  DrawSunkenButton(128, 125, 147, 143);  // line up
  FillFace(130, 127, 145, 141, ListColour);
  DrawSunkenButton(128, 167, 147, 185);  // line down
  FillFace(130, 169, 145, 183, ListColour);

  FillFace(165, 146, 230, 160, 12);
  FillFace(165, 166, 230, 180, 12);
  DrawFrame(165, 146, 230, 160, FrameRaised, 12);
  DrawFrame(165, 166, 230, 180, FrameRaised, 12);
  SetColor(0);
  OutTextXY(180, 150, "Enter");
  OutTextXY(175, 170, "Escape");

  DrawLabelButton(155, 96, 200, 110, ListColour, FrameSunken, 3);
  SetColor(15);
  OutTextXY(163, 100, "Home");
  DrawLabelButton(155, 201, 200, 215, ListColour, FrameSunken, 3);
  SetColor(15);
  OutTextXY(167, 205, "End");

  DrawDoubleArrowV(137, 99, 7, +1);
  DrawDoubleArrowV(137, 202, 7, -1);
  DrawArrowV(137, 129, 7, +1);
  DrawArrowV(137, 180, 7, -1);
}

std::string NothingChosen() {
  App.ViewerSkipped = 1;
  return NoName;
}

std::string ShowNoFilesFound(std::string_view pattern) {
  DrawWindow(50, 70, 270, 160, 0, 0, 2, WithShadow, SaveBackground);
  SetColor(7);
  std::string message = "'";
  message.append(pattern).append("' No files found");
  OutTextXY(70, 110, message);
  ShowMouse();
  WaitEvent();
  std::string result = NothingChosen();
  RestoreWindow();
  return result;
}

// std::string compares its characters as unsigned char, like memcmp, so
// this is the order of the character codes, and a name comes before every
// longer name it begins.
bool NameBefore(const std::string& a, const std::string& b) { return a < b; }

}  // namespace

void SortFileList(std::vector<std::string>& names) {
  std::stable_sort(names.begin(), names.end(), NameBefore);
}

void SortFileList(std::vector<SelectableName>& files) {
  std::stable_sort(files.begin(), files.end(), [](const SelectableName& a, const SelectableName& b) {
    return NameBefore(a.name, b.name);
  });
}

std::vector<SelectableName> FindSelectableFiles(std::span<const std::string_view> patterns) {
  std::vector<SelectableName> files;
  std::vector<DirectoryEntry> entries = FindFiles("*");
  for (const DirectoryEntry& entry : entries) {
    if (!entry.is_regular) continue;
    for (const std::string_view pattern : patterns) {
      if (!MatchesPattern(pattern, entry.name)) continue;
      // "*.MPIC" takes five characters off, "*.KOA" four.
      const bool extension_pattern =
          pattern.starts_with("*.") && pattern.find_first_of("*?", 2) == std::string_view::npos;
      const size_t cut = extension_pattern ? pattern.size() - 1 : ExtensionLength;
      const size_t keep = entry.name.size() > cut ? entry.name.size() - cut : 0;
      files.push_back({entry.name.substr(0, keep), entry.name});
      break;
    }
  }
  return files;
}

namespace {
std::string LastSelectedFile;
}  // namespace

const std::string& SelectedFileName() { return LastSelectedFile; }

std::string SelectFile(std::string_view pattern) {
  return SelectFile(std::span<const std::string_view>(&pattern, 1));
}

std::string SelectFile(std::initializer_list<std::string_view> patterns) {
  return SelectFile(std::span<const std::string_view>(patterns.begin(), patterns.size()));
}

std::string SelectFile(std::span<const std::string_view> patterns) {
  HideMouse();
  LastSelectedFile.clear();
  SelectorState s;
  std::vector<SelectableName> files = FindSelectableFiles(patterns);
  s.FileCount = static_cast<int>(files.size());
  if (s.FileCount == 0) return ShowNoFilesFound(patterns.empty() ? "" : patterns.front());

  DrawSelectorBox();
  ClearList();
  DrawButtons();
  // The names are sorted with their whole names alongside.
  SortFileList(files);
  for (auto& file : files) {
    s.FileList.push_back(std::move(file.name));
    s.FullNames.push_back(std::move(file.file_name));
  }
  s.ListCursor = 1;
  s.ListTop = 1;
  s.ListLastRow = 0;
  ShowMouse();

  for (;;) {
    HideMouse();
    DrawRows(s);
    ShowMouse();
    WaitEvent();
    if (Event.MouseEvent == 0) {
      switch (Event.LastKey) {
        case KeyDown:
          MoveLineDown(s);
          break;
        case KeyUp:
          MoveLineUp(s);
          break;
        case KeyHome:
          MoveHome(s);
          break;
        case KeyEnd:
          MoveEnd(s);
          break;
        case KeyPageDown:
          MovePageDown(s);
          break;
        case KeyPageUp:
          MovePageUp(s);
          break;
        default:
          break;
      }
    }
    if (HitTest(region::SelectorPageUp, 15, 22)) MovePageUp(s);
    if (HitTest(region::SelectorPageDown, 15, 22)) MovePageDown(s);
    if (HitTest(region::SelectorEnter, 65, 14)) Event.LastKey = KeyEnter;
    if (HitTest(region::SelectorEscape, 65, 14)) Event.LastKey = KeyEscape;
    if (HitTest(region::SelectorLineUp, 15, 15)) MoveLineUp(s);
    if (HitTest(region::SelectorLineDown, 15, 15)) MoveLineDown(s);
    if (HitTest(region::SelectorHome, 45, 15)) MoveHome(s);
    if (HitTest(region::SelectorEnd, 45, 15)) MoveEnd(s);
    if (HitTest(region::SelectorList, 68, 120)) ListClick(s);
    if (Event.LastKey == KeyEscape || Event.LastKey == KeyEnter) break;
  }

  std::string result;
  if (Event.LastKey == KeyEnter) {
    const auto chosen = static_cast<size_t>(s.ListCursor + s.ListTop - 2);
    result = s.FileList[chosen];
    LastSelectedFile = s.FullNames[chosen];
  } else {
    result = NothingChosen();
  }
  s.FileList.clear();
  RestoreWindow();
  return result;
}

}  // namespace mirvolt
