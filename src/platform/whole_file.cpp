#include "platform/whole_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/stale_files.h"

namespace mirvolt {

namespace {

// Every temporary file's name starts so, followed by its process's id.
constexpr std::string_view TemporaryPrefix = ".mirvolt-";

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The permission bits a new file gets from the user's umask.
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

int WriteAll(int fd, std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (written == 0) return ENOSPC;
    bytes = bytes.subspan(static_cast<size_t>(written));
  }
  return 0;
}

// Gives the temporary file the target's name without ever replacing a file
// that appeared there in the meantime.
int RenameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
  // A file system without that kind of rename: a hard link fails just as
  // surely when the name is taken.
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  ::unlink(from.c_str());
  return 0;
}

}  // namespace

int WriteFileWhole(const std::string& path, std::span<const uint8_t> bytes,
                   ExistingTarget existing) {
  mode_t mode = NewFileMode();
  struct stat old {};
  if (::stat(path.c_str(), &old) == 0) {
    if (existing == ExistingTarget::Keep) return EEXIST;
    if (S_ISDIR(old.st_mode)) return EISDIR;
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return errno;
    mode = old.st_mode & 07777;
  }

  std::string temporary = FolderOf(path) + "/" + OwnedNamePrefix(TemporaryPrefix) + "XXXXXX";
  std::vector<char> name(temporary.begin(), temporary.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return errno;
  temporary = name.data();

  int error = WriteAll(fd, bytes);
  if (error == 0 && ::fchmod(fd, mode) != 0) error = errno;
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0) {
    if (existing == ExistingTarget::Replace) {
      if (::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
    } else {
      error = RenameNoReplace(temporary, path);
    }
  }
  if (error != 0) ::unlink(temporary.c_str());
  return error;
}

void RemoveStaleTemporaryFiles(const std::string& folder) {
  RemoveStaleEntries(folder, TemporaryPrefix, StaleKind::File);
}

}  // namespace mirvolt
