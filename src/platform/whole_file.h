// Files written whole or not at all: the bytes go to a temporary file in the
// target's own folder, are flushed to the disk, and only then take the
// target's name in one step. A failure at any point (a read-only folder, a
// full disk) leaves the folder as it was: no half-written file, no
// temporary file, an older file of that name untouched.
#pragma once

#include <cstdint>
#include <span>
#include <string>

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

}  // namespace mirvolt
