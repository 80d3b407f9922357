// The file selector: a modal box listing the regular files of the current
// directory that match one wildcard pattern (letter case aside), sorted,
// ten at a time, with page, line, "Home" and "End" buttons and "Enter" and
// "Escape" buttons.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mirvolt {

// Lets the user choose a file matching `pattern` (such as "*.KOA") and
// returns its name without the last four characters (the dot and the
// extension). Returns "/" and sets App.ViewerSkipped when the user backs
// out or no file matches. The screen under the box is put back before it
// returns; the pointer is hidden and shown by the selector itself.
std::string SelectFile(std::string_view pattern);
// The same for files that match any of `patterns` (such as "*.KOA" and
// "*.KLA"); each name is returned without the extension its pattern names.
// A folder where nothing matches names the first pattern in its notice.
std::string SelectFile(std::span<const std::string_view> patterns);
std::string SelectFile(std::initializer_list<std::string_view> patterns);
// The whole directory name of the file the last SelectFile returned, for
// opening it; empty when nothing was chosen.
const std::string& SelectedFileName();

// A name the selector lists: without its extension, and the file's whole
// name in the directory.
struct SelectableName {
  std::string name;
  std::string file_name;
};
// The regular files that match any of `patterns`, each once, in directory
// order; a pattern "*.EXT" takes the dot and EXT off the name, any other
// pattern the last four characters.
std::vector<SelectableName> FindSelectableFiles(std::span<const std::string_view> patterns);

// Sorts names in ascending order of their character codes, compared as
// unsigned bytes over the whole name (a name before any longer name it
// begins); equal names keep their order.
void SortFileList(std::vector<std::string>& names);
// The same order for listed files, by their names without extension.
void SortFileList(std::vector<SelectableName>& files);

}  // namespace mirvolt
