// What a run that was killed (SIGKILL, a power cut) leaves behind: its
// scratch folder under $TMPDIR and temporary files beside the outputs it was
// writing. Each carries the id of the process that made it, and a later run
// removes those whose process no longer exists.
//
// A process id is used again once its process is gone, so a name may name a
// live process that never made it; such a file is kept until that process
// ends too. Removing something is only ever decided on the system's word
// that no process of that id exists, so nothing a live run uses is touched.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace mirvolt {

// The random part the system's mkdtemp and mkstemp fill in.
constexpr size_t UniqueSuffixLength = 6;

// `prefix` followed by this process's id and a dash: the start of the name
// of a scratch folder or temporary file it makes ("mirvolt-4711-").
std::string OwnedNamePrefix(std::string_view prefix);

// The process id in a name made as OwnedNamePrefix(prefix) plus the six
// characters mkdtemp or mkstemp add, or nothing for any other name.
std::optional<pid_t> MakerOf(std::string_view name, std::string_view prefix);

// True when no process of this id exists. A process of another user, which
// may not be signalled, exists.
bool ProcessIsGone(pid_t pid);

// What may be removed from a folder: its own kind of entry only.
enum class StaleKind { Folder, File };

// Removes from `folder` each entry of `kind` that this user owns, whose name
// MakerOf(name, prefix) reads and whose process is gone; a folder goes with
// the files in it, and stays whole when it holds a folder. Nothing else is
// touched, and a failure is no error: the entry stays for a later run.
void RemoveStaleEntries(const std::string& folder, std::string_view prefix, StaleKind kind);

}  // namespace mirvolt
