// The file selector: a modal box listing the regular files of the current
// directory that match one wildcard pattern (letter case aside), sorted,
// ten at a time, with page, line, "Home" and "End" buttons and "Enter" and
// "Escape" buttons.
#pragma once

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

// The names of the regular files in the current directory that match
// `pattern`, each without its last four characters, in directory order.
std::vector<std::string> FindSelectableNames(std::string_view pattern);

// Sorts names in ascending order of their character codes, compared as
// unsigned bytes over the whole name (a name before any longer name it
// begins); equal names keep their order.
void SortFileList(std::vector<std::string>& names);

}  // namespace mirvolt
