/*
 * Finds and removes entries left by processes that no longer exist, going by the process id in
 * their names. RemoveStaleEntries lists a folder and lets MakerOf read each name; owner, kind and
 * process must then all pass before anything is deleted. Every doubt or failed check leaves the
 * entry in place.
 */
#include "platform/stale_files.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <vector>

namespace mirvolt {
namespace {

bool IsUniqueSuffix(std::string_view text) {
  if (text.size() != UniqueSuffixLength) return false;
  for (const char c : text) {
    const bool alphanumeric =
        (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!alphanumeric) return false;
  }
  return true;
}

// A folder that cannot be opened gives an empty list. The names are collected before the caller
// deletes anything, so no removal happens while the directory is being read.
std::vector<std::string> EntryNames(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
  }
  return names;
}

// A stale scratch folder goes with its files. One that holds a folder
// (which this program never makes there) is left alone.
void RemoveFolderOfFiles(const std::string& path) {
  std::vector<std::string> files;
  for (const auto& name : EntryNames(path)) {
    files.push_back(path + "/" + name);
    struct stat info {};
    // All entries are checked before the first unlink, so a folder found late in the list still
    // leaves the others whole. lstat does not follow symbolic links: a link to a folder counts as
    // a file, and only the link goes.
    if (::lstat(files.back().c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return;
  }
  for (const auto& file : files) ::unlink(file.c_str());
  ::rmdir(path.c_str());
}

}  // namespace

std::string OwnedNamePrefix(std::string_view prefix) {
  return std::string(prefix) + std::to_string(::getpid()) + "-";
}

std::optional<pid_t> MakerOf(std::string_view name, std::string_view prefix) {
  if (!name.starts_with(prefix)) return std::nullopt;
  name.remove_prefix(prefix.size());
  const size_t dash = name.find('-');
  // With prefix "mirvolt-", the name "mirvolt-4711-aB3xYz" leaves "4711-aB3xYz": the dash is at 4,
  // six characters follow, and the result is 4711. A second dash fails the suffix test.
  if (dash == std::string_view::npos || !IsUniqueSuffix(name.substr(dash + 1))) return std::nullopt;
  const std::string_view digits = name.substr(0, dash);
  // Written as the program writes a process id: decimal, no sign, no
  // leading zero.
  if (digits.empty() || digits[0] < '1' || digits[0] > '9') return std::nullopt;
  pid_t pid = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
  // Rejects a number too large for pid_t, and digits followed by something else, such as "47x".
  if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  return pid;
}

// Signal 0 delivers nothing and only tests for existence. The pid > 0 test comes first because
// kill treats zero and negative ids as process groups.
bool ProcessIsGone(pid_t pid) { return pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH; }

void RemoveStaleEntries(const std::string& folder, std::string_view prefix, StaleKind kind) {
  for (const auto& name : EntryNames(folder)) {
    const auto maker = MakerOf(name, prefix);
    if (!maker || *maker == ::getpid()) continue;
    const std::string path = folder + "/" + name;
    struct stat info {};
    // Being lstat, this describes a symbolic link itself, which is neither kind and so is kept.
    if (::lstat(path.c_str(), &info) != 0 || info.st_uid != ::geteuid()) continue;
    const bool right_kind =
        kind == StaleKind::Folder ? S_ISDIR(info.st_mode) : S_ISREG(info.st_mode);
    // The process is asked about last, just before the removal.
    if (!right_kind || !ProcessIsGone(*maker)) continue;
    if (kind == StaleKind::Folder)
      RemoveFolderOfFiles(path);
    else
      ::unlink(path.c_str());
  }
}

}  // namespace mirvolt
