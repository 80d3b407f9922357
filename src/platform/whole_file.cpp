#include "platform/whole_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

// What WriteFileWhole and the group share: the checks on an existing target
// and the temporary file holding the bytes, open, with the target's
// permission bits. 0 or the system's error number; on failure nothing is
// left.
int WriteTemporary(const std::string& path, std::span<const uint8_t> bytes,
                   ExistingTarget existing, std::string& temporary, int& fd) {
  mode_t mode = NewFileMode();
  struct stat old {};
  if (::stat(path.c_str(), &old) == 0) {
    if (existing == ExistingTarget::Keep) return EEXIST;
    if (S_ISDIR(old.st_mode)) return EISDIR;
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return errno;
    mode = old.st_mode & 07777;
  }

  temporary = FolderOf(path) + "/" + OwnedNamePrefix(TemporaryPrefix) + "XXXXXX";
  std::vector<char> name(temporary.begin(), temporary.end());
  name.push_back('\0');
  fd = ::mkstemp(name.data());
  if (fd < 0) return errno;
  temporary = name.data();

  int error = WriteAll(fd, bytes);
  if (error == 0 && ::fchmod(fd, mode) != 0) error = errno;
  if (error != 0) {
    ::close(fd);
    fd = -1;
    ::unlink(temporary.c_str());
  }
  return error;
}

// Gives the durable temporary file its target's name; on failure the
// temporary file goes.
int NameTemporary(const std::string& temporary, const std::string& path, ExistingTarget existing) {
  int error = 0;
  if (existing == ExistingTarget::Replace) {
    if (::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
  } else {
    error = RenameNoReplace(temporary, path);
  }
  if (error != 0) ::unlink(temporary.c_str());
  return error;
}

}  // namespace

int WriteFileWhole(const std::string& path, std::span<const uint8_t> bytes,
                   ExistingTarget existing) {
  std::string temporary;
  int fd = -1;
  if (const int error = WriteTemporary(path, bytes, existing, temporary, fd); error != 0)
    return error;
  int error = ::fsync(fd) != 0 ? errno : 0;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    return error;
  }
  return NameTemporary(temporary, path, existing);
}

WholeFileGroup::~WholeFileGroup() {
  for (const Pending& file : files_) {
    ::close(file.fd);
    ::unlink(file.temporary.c_str());
  }
}

int WholeFileGroup::Add(const std::string& path, std::span<const uint8_t> bytes,
                        ExistingTarget existing) {
  Pending file{path, {}, existing, -1};
  if (const int error = WriteTemporary(path, bytes, existing, file.temporary, file.fd); error != 0)
    return error;
  files_.push_back(std::move(file));
  return 0;
}

std::vector<int> WholeFileGroup::Commit() {
  std::vector<int> results(files_.size(), 0);
  // Each file system the group writes to is flushed once, in one journal
  // commit, instead of one commit a file; the flush of each file after it
  // then finds it on the disk already and only reports what went wrong with
  // that file. A flush of the whole file system also waits for other
  // programs' unwritten data there, which on a busy disk can cost more than
  // it saves; the group's files are still made durable, either way.
  std::vector<dev_t> flushed;
  for (const Pending& file : files_) {
    struct stat status {};
    if (::fstat(file.fd, &status) != 0) continue;
    if (std::find(flushed.begin(), flushed.end(), status.st_dev) != flushed.end()) continue;
    flushed.push_back(status.st_dev);
    (void)::syncfs(file.fd);
  }
  for (size_t i = 0; i < files_.size(); ++i)
    if (::fsync(files_[i].fd) != 0) results[i] = errno;
  for (size_t i = 0; i < files_.size(); ++i) {
    Pending& file = files_[i];
    if (::close(file.fd) != 0 && results[i] == 0) results[i] = errno;
    if (results[i] == 0) {
      results[i] = NameTemporary(file.temporary, file.path, file.existing);
    } else {
      ::unlink(file.temporary.c_str());
    }
  }
  files_.clear();
  return results;
}

void RemoveStaleTemporaryFiles(const std::string& folder) {
  RemoveStaleEntries(folder, TemporaryPrefix, StaleKind::File);
}

}  // namespace mirvolt
