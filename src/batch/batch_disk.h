// Runnable outputs of a batch: with --prg each output is a viewer PRG of the
// picture, and with --d64 the outputs of the whole run go into one D64 disk
// image instead of files, led by the slideshow when it holds several
// viewers.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "batch/batch_jobs.h"
#include "batch/batch_options.h"
#include "batch/batch_runner.h"
#include "commodore/d64.h"
#include "commodore/picture_files.h"

namespace mirvolt {

// A Commodore picture file's bytes as they are (at most ProbeLimit), for its
// viewer; a file that cannot be read is refused with the system's message.
PictureFileResult ReadCommodorePicture(const BatchJob& job);
// The viewer PRG of `picture`, the file the job's conversion made or the
// Commodore picture it was given.
PictureFileResult ViewerOfJob(const BatchJob& job, const BatchOptions& options,
                              std::span<const uint8_t> picture);

// One output for the disk, in the order of the inputs.
struct DiskPicture {
  std::string input;  // as given on the command line, for the refusal
  std::string name;   // as the disk keeps it
  std::vector<uint8_t> bytes;
};
struct DiskLayout {
  D64Disk disk;
  bool slideshow = false;
  // "INPUT: NAME does not fit on the disk: ..." for each picture left off.
  std::vector<std::string> refusals;
};
// The name of the slideshow on a disk.
inline constexpr std::string_view SlideshowName = "SLIDESHOW";
// Fills a disk named `disk_name` with the pictures in their order. When
// they are viewers and more than one fits beside it, the slideshow showing
// those that fit comes first, so that LOAD "*",8,1 starts it. A picture that
// does not fit is left off and named with the reason.
DiskLayout LayOutDisk(std::string_view disk_name, const std::vector<DiskPicture>& pictures,
                      bool viewers, int slide_seconds);

// The whole run with --d64: the conversions as RunBatch does them, into a
// private folder, then the disk image written whole. The disk is an output
// like any other: kept when it exists, unless --force.
int RunDiskBatch(const BatchOptions& options, const BatchConsole& console);

}  // namespace mirvolt
