// Files written whole or not at all: the bytes go to a temporary file in the
// target's own folder, are flushed to the disk, and only then take the
// target's name in one step. A failure at any point (a read-only folder, a
// full disk) leaves the folder as it was: no half-written file, no
// temporary file, an older file of that name untouched.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace mirvolt {

// What happens when the target exists already.
enum class ExistingTarget : uint8_t {
  Replace,  // the new file takes its place (and its permission bits)
  Keep,     // nothing is written and EEXIST is returned
};

// Writes `bytes` as the file `path`. Returns 0 or the system's error number.
// An existing target that the user may not write is not replaced (EACCES),
// as opening it for writing would have refused too.
int WriteFileWhole(const std::string& path, std::span<const uint8_t> bytes,
                   ExistingTarget existing);

// Removes from `folder` the temporary files that writes of killed runs left
// there. Each temporary file's name carries the id of the process writing it
// (.mirvolt-4711-XXXXXX); a file of a live process is never touched.
void RemoveStaleTemporaryFiles(const std::string& folder);

// Files written whole as a group, for a batch of outputs: each goes to a
// temporary file in its target's folder when it is added; Commit starts
// writing them all out at once, waits for each to be on the disk, and only
// then gives each its name. The disk takes the group's files together
// instead of one after the other, and after a power cut each target is what
// WriteFileWhole leaves: the new file whole, or the folder as it was.
// Temporary files not committed are removed with the group.
class WholeFileGroup {
 public:
  WholeFileGroup() = default;
  WholeFileGroup(const WholeFileGroup&) = delete;
  WholeFileGroup& operator=(const WholeFileGroup&) = delete;
  ~WholeFileGroup();

  // Writes `bytes` to a temporary file for `path`, refusing as
  // WriteFileWhole refuses (EEXIST for a kept target, EACCES, EISDIR, or
  // the system's error writing it). Returns 0 when the file joined the
  // group; on failure nothing of it is left.
  int Add(const std::string& path, std::span<const uint8_t> bytes, ExistingTarget existing);
  size_t size() const { return files_.size(); }

  // Makes every file of the group durable and gives each its name; one
  // result per file added, in order: 0 or the system's error number (EEXIST
  // when a kept target appeared meanwhile). The group is empty afterwards.
  std::vector<int> Commit();

 private:
  struct Pending {
    std::string path;
    std::string temporary;
    ExistingTarget existing = ExistingTarget::Keep;
    int fd = -1;
  };
  std::vector<Pending> files_;
};

}  // namespace mirvolt
