// The private folder that holds the scratch files of one run. It is made at
// start-up under $TMPDIR (default /tmp) and removed at the end, so that a
// user's own files of the same names are never touched, a read-only picture
// folder still converts, and two runs never share scratch files.
#pragma once

#include <string>
#include <string_view>

namespace mirvolt {

// Makes the folder; raises a fatal error when it cannot be made.
void CreateScratchFolder();
// The folder itself, to name it to the user; empty before it is made.
const std::string& ScratchFolder();
// The path of a scratch file, its name resolved without regard to case.
std::string ScratchPath(std::string_view name);
// Creates or truncates the scratch file, closes it and deletes it, so that a
// missing file is no error. Raises a fatal error when that fails.
void DeleteScratchFile(std::string_view name);
// Removes the folder and anything left in it; quiet if it is already gone.
void RemoveScratchFolder();
// Removes the scratch folders under $TMPDIR of runs whose process is gone.
// Each folder's name carries the id of the process that made it
// (mirvolt-4711-XXXXXX); a folder of a live process is never touched.
void RemoveStaleScratchFolders();

}  // namespace mirvolt
