// The file selector: a modal box listing the folders and the regular files
// of a folder that match wildcard patterns (letter case aside), sorted, ten
// at a time, with page, line, "Home" and "End" buttons and "Enter" and
// "Escape" buttons, and the folder's name below the list.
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
// out or nothing can be chosen. The screen under the box is put back before
// it returns; the pointer is hidden and shown by the selector itself.
//
// The selector starts in SelectorFolder() and lists the folders there
// before the files, ".." first; choosing a folder lists it. A file chosen
// makes its folder the selector's folder; a cancelled choice changes
// nothing.
std::string SelectFile(std::string_view pattern);
// The same for files that match any of `patterns` (such as "*.KOA" and
// "*.KLA"); each name is returned without the extension its pattern names.
std::string SelectFile(std::span<const std::string_view> patterns);
std::string SelectFile(std::initializer_list<std::string_view> patterns);
// The name in its folder of the file the last SelectFile returned; empty
// when nothing was chosen.
const std::string& SelectedFileName();
// The whole name of the folder it lies in.
const std::string& SelectedFolder();
// A path to it that opens from the current folder: the plain name when it
// lies there.
std::string SelectedFilePath();

// The folder the selector starts in: the one set last, or the current
// folder while none is set. A relative name is taken from the current
// folder when it is set.
std::string SelectorFolder();
void SetSelectorFolder(const std::string& folder);
// True once a folder is set.
bool SelectorFolderChosen();

// One row of the list: what it shows, and for a file its name without
// extension and its whole name; a folder's name is its own.
struct SelectorEntry {
  std::string shown;
  std::string name;
  std::string file_name;
  bool folder = false;
};
// The rows for `folder`: "[..]" unless it is the root, the other folders
// as "[NAME]", then the regular files that match any of `patterns`, each
// once; hidden entries (names starting with ".") are left out. A pattern
// "*.EXT" takes the dot and EXT off a file's name, any other pattern the
// last four characters; where several files share a name, each shows its
// whole name. Folders and files are each sorted as SortFileList sorts.
// `error` is the error number when the folder cannot be read.
std::vector<SelectorEntry> ReadSelectorFolder(const std::string& folder,
                                              std::span<const std::string_view> patterns,
                                              int& error);

// Sorts names without regard to ASCII letter case; names equal but for
// case in the order of their character codes. A name comes before every
// longer name it begins.
void SortFileList(std::vector<std::string>& names);

// The sentence the notice gives when nothing matches, naming every pattern.
std::vector<std::string> NoFilesFoundLines(std::span<const std::string_view> patterns);

}  // namespace mirvolt
