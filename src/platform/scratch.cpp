/*
 * Keeps the path of this run's scratch folder in one variable that the other functions build on.
 * CreateScratchFolder sets it and has to run before ScratchPath or DeleteScratchFile, whose paths
 * would otherwise start at the root. RemoveScratchFolder empties the folder, deletes it and clears
 * the variable.
 */
#include "platform/scratch.h"

#include <dirent.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/fatal.h"
#include "platform/files.h"
#include "platform/stale_files.h"

namespace mirvolt {
namespace {
std::string folder;

// Every scratch folder's name starts so, followed by its process's id.
constexpr std::string_view FolderPrefix = "mirvolt-";

// $TMPDIR, or /tmp, with a slash at its end.
std::string TemporaryBase() {
  // An empty TMPDIR counts as unset, which also keeps `base.back()` below valid.
  const char* tmp = std::getenv("TMPDIR");
  std::string base = tmp && *tmp ? tmp : "/tmp";
  if (base.back() != '/') base += '/';
  return base;
}
}  // namespace

void CreateScratchFolder() {
  std::string pattern = TemporaryBase() + OwnedNamePrefix(FolderPrefix) + "XXXXXX";
  // mkdtemp overwrites the six X in place, so it needs a writable copy ending in a null byte;
  // `pattern` stays intact for the error message.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!::mkdtemp(buffer.data())) RaiseFatal(errno, "create scratch folder", pattern);
  folder = buffer.data();
}

const std::string& ScratchFolder() { return folder; }

std::string ScratchPath(std::string_view name) {
  return ResolvePath(folder + "/" + std::string(name));
}

void DeleteScratchFile(std::string_view name) {
  const std::string path = ScratchPath(name);
  File file;
  if (const int error = file.Open(path, File::Access::CreateTruncate); error != 0)
    RaiseFatal(error, "create scratch file", path);
  if (const int error = file.Close(); error != 0) RaiseFatal(error, "close scratch file", path);
  if (const int error = DeleteFile(path); error != 0)
    RaiseFatal(error, "delete scratch file", path);
}

void RemoveScratchFolder() {
  if (folder.empty()) return;
  if (DIR* dir = ::opendir(folder.c_str())) {
    // Names are gathered first, because deleting entries while readdir walks the folder leaves
    // open what it returns next.
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    for (const auto& name : names) ::unlink((folder + "/" + name).c_str());
  }
  ::rmdir(folder.c_str());
  // Makes a second call return at once.
  folder.clear();
}

void RemoveStaleScratchFolders() {
  std::string base = TemporaryBase();
  base.pop_back();
  RemoveStaleEntries(base, FolderPrefix, StaleKind::Folder);
}

}  // namespace mirvolt
