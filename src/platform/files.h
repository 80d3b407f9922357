// File services: names resolved without regard to letter case, wildcard
// directory search, and plain byte files whose failures are values.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mirvolt {

// True when `name` matches `pattern` without regard to letter case; `*`
// stands for any run of characters, `?` for any one.
bool MatchesPattern(std::string_view pattern, std::string_view name);

// True when the two names are equal without regard to ASCII letter case.
bool SameNameIgnoringCase(std::string_view a, std::string_view b);

// The path of the entry in `directory` whose name is `name` without regard
// to letter case; an exact match wins. Nothing when no entry matches.
std::optional<std::string> FindEntry(const std::string& directory, std::string_view name);

// `name` (a plain file name, or a path whose last part is matched) resolved
// as FindEntry does; when nothing matches, the name as given, so that a new
// file is created under it.
std::string ResolvePath(std::string_view path);

struct DirectoryEntry {
  std::string name;
  bool is_regular = false;  // a regular file (after following a link)
  bool is_directory = false;
};

// Every entry of `directory` whose name matches `pattern`, in the order the
// directory gives them. Empty when the directory cannot be read.
std::vector<DirectoryEntry> FindFiles(std::string_view pattern, const std::string& directory = ".");
// Every entry of `directory` but "." and "..", in the order the directory
// gives them; `error` is 0, or the error number when it cannot be read.
std::vector<DirectoryEntry> ListFolder(const std::string& directory, int& error);

// Folders by their whole names: the current one ("" when the system cannot
// say), a change of it (0 or the error number), the folder a path lies in
// ("/" for "/" itself), and a name in a folder.
std::string CurrentFolder();
int ChangeFolder(const std::string& folder);
std::string ParentFolder(const std::string& folder);
std::string JoinPath(const std::string& folder, std::string_view name);
// A path as a whole name from the root, made from the current folder when
// it is relative, with "." and ".." resolved by the names alone (links are
// not followed) and no slash doubled or at the end.
std::string AbsolutePath(const std::string& path);
// True when `path` names a folder (after following a link).
bool IsFolder(const std::string& path);

// The error File::Open reports for a file that is neither a regular file nor
// a folder (a FIFO, a device, a socket): reading one could wait for ever or
// never end, so no reader is given one. Outside the system's error numbers.
constexpr int NotRegularFile = 200;

// The sentence for an error number of these services: the system's message,
// or "not a regular file".
std::string FileErrorMessage(int error);

// A byte file. Every operation reports the system's error number on failure
// instead of ending the program; the caller decides what a failure means.
// Only regular files are opened, and opening never waits: a FIFO without a
// writer, a device or a socket is refused with NotRegularFile, a folder with
// EISDIR.
class File {
 public:
  // CreateOverwrite creates a missing file and otherwise writes over the
  // old content from its start; Truncate then cuts off what is left beyond
  // the new end. A file replaced this way is never emptied first, which on
  // some file systems (ext4) makes the close wait for the disk.
  enum class Access { Read, ReadWrite, CreateTruncate, CreateOverwrite };
  File() = default;
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Opens `path` resolved as ResolvePath does. Returns 0 or the error number.
  int Open(std::string_view path, Access access);
  bool IsOpen() const { return fd_ >= 0; }
  // Reads up to data.size() bytes; a short read at the end is no error.
  // Returns the count read, or -1 with error() set.
  int64_t Read(std::span<uint8_t> data);
  // Writes all of data; a short write is an error (ENOSPC when the system
  // gave no reason). Returns 0 or the error number.
  int Write(std::span<const uint8_t> data);
  int Seek(int64_t offset);
  // Cuts the file to `size` bytes (or extends it with zeros). 0 or the error
  // number.
  int Truncate(int64_t size);
  // Size in bytes, or -1 with error() set.
  int64_t Size();
  // Returns 0 or the error number of the close.
  int Close();
  int error() const { return error_; }
  std::string ErrorMessage() const { return FileErrorMessage(error_); }
  const std::string& path() const { return path_; }

 private:
  int fd_ = -1;
  int error_ = 0;
  std::string path_;
};

// Removes a file; 0 or the error number.
int DeleteFile(std::string_view path);

}  // namespace mirvolt
