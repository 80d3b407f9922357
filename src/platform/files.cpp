/*
 * Wraps POSIX file calls so that failures come back as error numbers or empty results. Names are
 * tried in their exact spelling first and then by a folder scan that ignores case; File::Open and
 * DeleteFile both go through that lookup. A File owns one descriptor: Open closes the previous
 * one, resolves the path, opens without blocking and keeps the descriptor only for a regular file,
 * after which reads, writes and seeks share its position. A successful Open resets error_ to 0;
 * later successful calls leave it as it is.
 */
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <vector>

namespace mirvolt {
namespace {

// tolower is undefined for negative values other than EOF, and a plain char holding a byte from
// 128 up may be negative.
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Splits a path into its folder ("." when it has none) and its last part.
std::pair<std::string, std::string> SplitPath(std::string_view path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {".", std::string(path)};
  return {slash == 0 ? "/" : std::string(path.substr(0, slash)), std::string(path.substr(slash + 1))};
}

// Drops a "." folder so that a bare name split by SplitPath comes back as it was, "a.txt" and not
// "./a.txt".
std::string Join(const std::string& directory, const std::string& name) {
  if (directory == ".") return name;
  if (!directory.empty() && directory.back() == '/') return directory + name;
  return directory + "/" + name;
}

}  // namespace

bool MatchesPattern(std::string_view pattern, std::string_view name) {
  // Iterative wildcard match with one backtrack point for the last `*`.
  size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || Lower(pattern[p]) == Lower(name[n]))) {
      ++p, ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (star != std::string_view::npos) {
      // The last star takes in one more character and matching restarts behind it. With "*.txt"
      // against "a.b.txt" the first dot matches but "t" fails on "b"; resume goes to 2, then to 3,
      // where the second dot carries the match to the end.
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

std::optional<std::string> FindEntry(const std::string& directory, std::string_view name) {
  const std::string exact = Join(directory, std::string(name));
  struct stat info {};
  // lstat does not follow links, so a link whose target is gone still counts as an existing entry.
  if (::lstat(exact.c_str(), &info) == 0) return exact;
  DIR* dir = ::opendir(directory.c_str());
  if (!dir) return std::nullopt;
  std::optional<std::string> found;
  while (const dirent* entry = ::readdir(dir)) {
    if (SameNameIgnoringCase(entry->d_name, name)) {
      found = Join(directory, entry->d_name);
      break;
    }
  }
  ::closedir(dir);
  return found;
}

std::string ResolvePath(std::string_view path) {
  const auto [directory, name] = SplitPath(path);
  if (auto found = FindEntry(directory, name)) return *found;
  return std::string(path);
}

std::vector<DirectoryEntry> FindFiles(std::string_view pattern, const std::string& directory) {
  int error = 0;
  std::vector<DirectoryEntry> entries = ListFolder(directory, error);
  std::erase_if(entries,
                [pattern](const DirectoryEntry& entry) { return !MatchesPattern(pattern, entry.name); });
  return entries;
}

std::vector<DirectoryEntry> ListFolder(const std::string& directory, int& error) {
  std::vector<DirectoryEntry> entries;
  error = 0;
  DIR* dir = ::opendir(directory.c_str());
  if (!dir) {
    error = errno;
    return entries;
  }
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    DirectoryEntry found{std::string(name)};
    struct stat info {};
    // stat fails for a link without a target; the entry is still listed, with both flags false.
    if (::stat(Join(directory, found.name).c_str(), &info) == 0) {
      found.is_regular = S_ISREG(info.st_mode);
      found.is_directory = S_ISDIR(info.st_mode);
    }
    entries.push_back(std::move(found));
  }
  ::closedir(dir);
  return entries;
}

std::string CurrentFolder() {
  std::vector<char> buffer(4096);
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size())) return buffer.data();
    // Only a buffer that is too small is worth another try. Doubling from 4096 goes on while the
    // size is at most 1 MiB, so the last try has 2 MiB.
    if (errno != ERANGE || buffer.size() > (1u << 20)) return {};
    buffer.resize(buffer.size() * 2);
  }
}

int ChangeFolder(const std::string& folder) { return ::chdir(folder.c_str()) == 0 ? 0 : errno; }

std::string ParentFolder(const std::string& folder) {
  std::string path = folder;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string JoinPath(const std::string& folder, std::string_view name) {
  return Join(folder, std::string(name));
}

std::string AbsolutePath(const std::string& path) {
  std::string whole = path;
  if (!path.starts_with("/")) {
    const std::string here = CurrentFolder();
    if (here.empty()) return path;
    whole = path.empty() ? here : Join(here, path);
  }
  // "." and ".." go by the names, as a shell's cd takes them, so that the
  // text of the folder above is the folder above: the file selector's
  // "[..]" cuts the last name off.
  std::vector<std::string> names;
  // Doubled and trailing slashes yield empty names, which are dropped: "/a//../b/" leaves only "b"
  // and gives "/b". At the root ".." has nothing to remove and is ignored.
  for (size_t start = 0; start <= whole.size();) {
    const size_t slash = std::min(whole.find('/', start), whole.size());
    const std::string name = whole.substr(start, slash - start);
    if (name == "..") {
      if (!names.empty()) names.pop_back();
    } else if (!name.empty() && name != ".") {
      names.push_back(name);
    }
    start = slash + 1;
  }
  std::string result;
  for (const std::string& name : names) result += "/" + name;
  return result.empty() ? "/" : result;
}

bool IsFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string FileErrorMessage(int error) {
  if (error == NotRegularFile) return "not a regular file";
  return std::strerror(error);
}

File::~File() { Close(); }

File::File(File&& other) noexcept
    : fd_(other.fd_), error_(other.error_), path_(std::move(other.path_)) {
  // The moved-from object must give up the descriptor, or both destructors would close it.
  other.fd_ = -1;
}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    error_ = other.error_;
    path_ = std::move(other.path_);
    other.fd_ = -1;
  }
  return *this;
}

int File::Open(std::string_view path, Access access) {
  Close();
  // path_ is set even when the open fails, so path() names the file that was tried.
  path_ = ResolvePath(path);
  // Without O_NONBLOCK opening a FIFO waits for a writer, and nothing would
  // answer meanwhile, not even the window's close button.
  int flags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  switch (access) {
    case Access::Read:
      flags |= O_RDONLY;
      break;
    case Access::ReadWrite:
      flags |= O_RDWR;
      break;
    case Access::CreateTruncate:
      flags |= O_RDWR | O_CREAT | O_TRUNC;
      break;
    case Access::CreateOverwrite:
      flags |= O_RDWR | O_CREAT;
      break;
  }
  fd_ = ::open(path_.c_str(), flags, 0666);
  error_ = fd_ < 0 ? errno : 0;
  if (fd_ < 0) {
    // A socket, or a device without its driver, cannot even be opened; the
    // reason the user needs is what the file is.
    struct stat info {};
    if ((error_ == ENXIO || error_ == ENODEV || error_ == EOPNOTSUPP) &&
        ::stat(path_.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode))
      error_ = NotRegularFile;
    return error_;
  }
  // Only a regular file has an end and never makes a read wait; anything
  // else is refused here rather than on the first read.
  struct stat info {};
  // fstat asks about the descriptor, not the path, so the check holds for the very file that was
  // opened even if the name has changed hands since.
  if (::fstat(fd_, &info) != 0) {
    error_ = errno;
  } else if (S_ISDIR(info.st_mode)) {
    error_ = EISDIR;
  } else if (!S_ISREG(info.st_mode)) {
    error_ = NotRegularFile;
  } else if (const int status = ::fcntl(fd_, F_GETFL); status >= 0) {
    ::fcntl(fd_, F_SETFL, status & ~O_NONBLOCK);
  }
  // error_ already holds the reason, so closing here does not disturb it, and fd_ at -1 makes
  // IsOpen false.
  if (error_ != 0) {
    ::close(fd_);
    fd_ = -1;
  }
  return error_;
}

int64_t File::Read(std::span<uint8_t> data) {
  size_t done = 0;
  // One read may deliver less than asked, so the loop goes on until the span is full or read gives
  // 0, the end of the file.
  while (done < data.size()) {
    const ssize_t got = ::read(fd_, data.data() + done, data.size() - done);
    if (got < 0) {
      if (errno == EINTR) continue;
      error_ = errno;
      return -1;
    }
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return static_cast<int64_t>(done);
}

int File::Write(std::span<const uint8_t> data) {
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t put = ::write(fd_, data.data() + done, data.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      return error_ = errno;
    }
    // Treating 0 as a failure keeps the loop from running for ever without progress.
    if (put == 0) return error_ = ENOSPC;
    done += static_cast<size_t>(put);
  }
  return 0;
}

int File::Seek(int64_t offset) {
  if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) return error_ = errno;
  return 0;
}

int File::Truncate(int64_t size) {
  if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) return error_ = errno;
  return 0;
}

int64_t File::Size() {
  struct stat info {};
  if (::fstat(fd_, &info) != 0) {
    error_ = errno;
    return -1;
  }
  return static_cast<int64_t>(info.st_size);
}

int File::Close() {
  if (fd_ < 0) return 0;
  const int result = ::close(fd_);
  // Cleared before the result is checked, so a failed close is not repeated: the number might by
  // then belong to another file.
  fd_ = -1;
  if (result != 0) return error_ = errno;
  return 0;
}

int DeleteFile(std::string_view path) {
  // Resolving first means that a file spelled in another case is deleted when the exact name does
  // not exist; unlink removes a link itself, not its target.
  const std::string resolved = ResolvePath(path);
  return ::unlink(resolved.c_str()) == 0 ? 0 : errno;
}

}  // namespace mirvolt
