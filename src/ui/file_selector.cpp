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
  std::vector<SelectorEntry> Entries;
  std::string Folder;  // the folder listed, its whole name
  int FileCount = 0;   // rows in the list, folders included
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
  return s.Entries[static_cast<size_t>(row + s.ListTop - 1)].shown;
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
  // The window reaches five rows below the folder line, so that the line
  // lies inside the sunken panel rather than across its lower edge.
  DrawWindow(30, 70, 245, 233, 12, 0, 3, WithShadow, SaveBackground);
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

// The folder's name in the line below the list, its end kept when it is
// too long: that is where a user is.
constexpr int FolderLineLeft = 40, FolderLineTop = 218, FolderLineRight = 235;
constexpr int FolderLineColour = 1, FolderLineFace = 3;
constexpr size_t FolderLineLength = (FolderLineRight - FolderLineLeft + 1) / 8;

// A folder's name as it is shown in `length` characters: its end, after a
// "<" where its start is cut off.
std::string FolderShown(const std::string& folder, size_t length) {
  const std::string text = PrintableText(folder, folder.size());
  if (text.size() <= length) return text;
  return "<" + text.substr(text.size() - length + 1);
}

void DrawFolderLine(const std::string& folder) {
  SetFillStyle(SolidFill, FolderLineFace);
  Bar(FolderLineLeft, FolderLineTop, FolderLineRight, FolderLineTop + 7);
  SetColor(FolderLineColour);
  OutTextXY(FolderLineLeft, FolderLineTop, FolderShown(folder, FolderLineLength));
}

std::string NothingChosen() {
  App.ViewerSkipped = 1;
  return NoName;
}

// The red notice box, over whatever the screen shows: one line centred on
// its middle row, or several from above it. Closed by a key or a click; the
// screen under it is put back, and a window saved before it stays saved.
constexpr size_t NoticeLineLength = 25;

void ShowNotice(const std::vector<std::string>& lines) {
  WindowSaveSlot outer = std::move(WindowSave);
  WindowSave = {};
  DrawWindow(50, 70, 270, 160, 0, 0, 2, WithShadow, SaveBackground);
  SetColor(7);
  const int first_y = lines.size() == 1 ? 110 : 110 - 6 * static_cast<int>(lines.size() - 1);
  for (size_t i = 0; i < lines.size(); ++i)
    OutTextXY(lines.size() == 1 ? 70 : 60, first_y + 12 * static_cast<int>(i),
              PrintableText(lines[i], lines.size() == 1 ? lines[i].size() : NoticeLineLength));
  ShowMouse();
  WaitEvent();
  RestoreWindow();
  HideMouse();
  WindowSave = std::move(outer);
}

void ShowCannotOpen(const std::string& folder, int error) {
  ShowNotice({"Cannot open the folder", FolderShown(folder, NoticeLineLength),
              FileErrorMessage(error)});
}

bool NameBefore(const std::string& a, const std::string& b) {
  const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : int{c}; };
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    const int x = lower(static_cast<unsigned char>(a[i]));
    const int y = lower(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  // Equal but for letter case: the order of the character codes.
  return a < b;
}

bool IsHidden(std::string_view name) { return name.starts_with("."); }

// The name a pattern leaves of a file's name: "*.MPIC" takes five
// characters off, "*.KOA" four.
std::string NameWithoutExtension(std::string_view pattern, const std::string& file_name) {
  const bool extension_pattern =
      pattern.starts_with("*.") && pattern.find_first_of("*?", 2) == std::string_view::npos;
  const size_t cut = extension_pattern ? pattern.size() - 1 : ExtensionLength;
  const size_t keep = file_name.size() > cut ? file_name.size() - cut : 0;
  return file_name.substr(0, keep);
}

// Lists `folder` into the state; false, and the state as it was, when it
// cannot be read.
bool ListInto(SelectorState& s, const std::string& folder,
              std::span<const std::string_view> patterns) {
  int error = 0;
  std::vector<SelectorEntry> entries = ReadSelectorFolder(folder, patterns, error);
  if (error != 0) {
    ShowCannotOpen(folder, error);
    return false;
  }
  s.Entries = std::move(entries);
  s.Folder = folder;
  s.FileCount = static_cast<int>(s.Entries.size());
  // The cursor starts on the first file; the folders above it stay in view
  // while they fit on the first page.
  int first_file = 1;
  while (first_file <= s.FileCount && s.Entries[static_cast<size_t>(first_file - 1)].folder)
    ++first_file;
  if (first_file > s.FileCount) first_file = 1;
  s.ListTop = first_file <= RowsShown ? 1 : std::max(1, std::min(first_file, s.FileCount - 9));
  s.ListCursor = first_file - s.ListTop + 1;
  s.ListLastRow = 0;
  return true;
}

bool HasFiles(const SelectorState& s) {
  return std::any_of(s.Entries.begin(), s.Entries.end(),
                     [](const SelectorEntry& entry) { return !entry.folder; });
}

std::string StartFolder;
std::string LastSelectedFile;
std::string LastSelectedFolder;

}  // namespace

std::vector<std::string> NoFilesFoundLines(std::span<const std::string_view> patterns) {
  if (patterns.size() <= 1) {
    std::string message = "'";
    message.append(patterns.empty() ? "" : patterns.front()).append("' No files found");
    return {message};
  }
  std::vector<std::string> lines = {"No files found:"};
  std::string line;
  for (const std::string_view pattern : patterns) {
    if (!line.empty() && line.size() + 1 + pattern.size() > NoticeLineLength) {
      lines.push_back(line);
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line.append(pattern);
  }
  lines.push_back(line);
  return lines;
}

void SortFileList(std::vector<std::string>& names) {
  std::stable_sort(names.begin(), names.end(), NameBefore);
}

std::vector<SelectorEntry> ReadSelectorFolder(const std::string& folder,
                                              std::span<const std::string_view> patterns,
                                              int& error) {
  std::vector<SelectorEntry> folders, files;
  for (const DirectoryEntry& entry : ListFolder(folder, error)) {
    if (IsHidden(entry.name)) continue;
    if (entry.is_directory) {
      folders.push_back({"[" + entry.name + "]", entry.name, entry.name, true});
      continue;
    }
    if (!entry.is_regular) continue;
    for (const std::string_view pattern : patterns) {
      if (!MatchesPattern(pattern, entry.name)) continue;
      std::string name = NameWithoutExtension(pattern, entry.name);
      files.push_back({name, name, entry.name, false});
      break;
    }
  }
  if (error != 0) return {};
  // Pictures of several kinds under one name are told apart by their
  // extensions.
  for (SelectorEntry& file : files) {
    const auto same = std::count_if(files.begin(), files.end(), [&](const SelectorEntry& other) {
      return SameNameIgnoringCase(other.name, file.name);
    });
    if (same > 1) file.shown = file.file_name;
  }
  const auto by_name = [](const SelectorEntry& a, const SelectorEntry& b) {
    return NameBefore(a.name, b.name) ||
           (a.name == b.name && NameBefore(a.file_name, b.file_name));
  };
  std::stable_sort(folders.begin(), folders.end(), by_name);
  std::stable_sort(files.begin(), files.end(), by_name);
  std::vector<SelectorEntry> rows;
  if (ParentFolder(folder) != folder) rows.push_back({"[..]", "..", "..", true});
  rows.insert(rows.end(), folders.begin(), folders.end());
  rows.insert(rows.end(), files.begin(), files.end());
  return rows;
}

std::string SelectorFolder() {
  if (StartFolder.empty()) {
    const std::string here = CurrentFolder();
    return here.empty() ? "." : here;
  }
  return StartFolder;
}

void SetSelectorFolder(const std::string& folder) {
  StartFolder = folder.empty() ? folder : AbsolutePath(folder);
}

bool SelectorFolderChosen() { return !StartFolder.empty(); }

const std::string& SelectedFileName() { return LastSelectedFile; }
const std::string& SelectedFolder() { return LastSelectedFolder; }

std::string SelectedFilePath() {
  if (LastSelectedFile.empty() || LastSelectedFolder == CurrentFolder()) return LastSelectedFile;
  return JoinPath(LastSelectedFolder, LastSelectedFile);
}

std::string SelectFile(std::string_view pattern) {
  return SelectFile(std::span<const std::string_view>(&pattern, 1));
}

std::string SelectFile(std::initializer_list<std::string_view> patterns) {
  return SelectFile(std::span<const std::string_view>(patterns.begin(), patterns.size()));
}

std::string SelectFile(std::span<const std::string_view> patterns) {
  HideMouse();
  LastSelectedFile.clear();
  LastSelectedFolder.clear();
  SelectorState s;
  // A folder gone since the last choice is named, and the current folder
  // listed instead.
  const std::string start = SelectorFolder();
  if (!ListInto(s, start, patterns)) {
    const std::string here = CurrentFolder();
    if (here.empty() || here == start || !ListInto(s, here, patterns)) {
      ShowMouse();
      return NothingChosen();
    }
  }
  if (s.FileCount == 0 || !HasFiles(s)) {
    // Nothing to choose here: the notice says what was looked for; where
    // there are folders to go to, the selector opens on them.
    ShowNotice(NoFilesFoundLines(patterns));
    if (s.FileCount == 0) {
      ShowMouse();
      return NothingChosen();
    }
  }

  DrawSelectorBox();
  ClearList();
  DrawButtons();
  DrawFolderLine(s.Folder);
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
    if (Event.LastKey == KeyEnter) {
      const auto chosen = static_cast<size_t>(s.ListCursor + s.ListTop - 2);
      const SelectorEntry entry = s.Entries[chosen];
      if (!entry.folder) break;
      // A folder: its list replaces this one, or this one stays when it
      // cannot be read.
      const std::string next =
          entry.name == ".." ? ParentFolder(s.Folder) : JoinPath(s.Folder, entry.name);
      HideMouse();
      // A folder without pictures shows its folders only; the notice is
      // for the folder the selector opens on.
      if (ListInto(s, next, patterns)) {
        ClearList();
        DrawFolderLine(s.Folder);
      }
      ShowMouse();
      continue;
    }
    if (Event.LastKey == KeyEscape) break;
  }

  std::string result;
  if (Event.LastKey == KeyEnter) {
    const auto chosen = static_cast<size_t>(s.ListCursor + s.ListTop - 2);
    result = s.Entries[chosen].name;
    LastSelectedFile = s.Entries[chosen].file_name;
    LastSelectedFolder = s.Folder;
    StartFolder = s.Folder;
  } else {
    result = NothingChosen();
  }
  RestoreWindow();
  return result;
}

}  // namespace mirvolt
