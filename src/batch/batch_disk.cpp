#include "batch/batch_disk.h"

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "commodore/viewer_loaders.h"
#include "commodore/viewer_prg.h"
#include "platform/files.h"
#include "platform/whole_file.h"

namespace mirvolt {
namespace {

// The disk's ID: two characters of the directory header.
constexpr std::string_view DiskId = "MV";

// The first `limit` bytes of a file (fewer when it is shorter), with the
// system's error number when it cannot be read.
std::vector<uint8_t> ReadUpTo(const std::string& path, size_t limit, int& error) {
  File file;
  error = file.Open(path, File::Access::Read);
  if (error != 0) return {};
  std::vector<uint8_t> bytes(limit);
  const int64_t count = file.Read(bytes);
  if (count < 0) {
    error = file.error();
    return {};
  }
  bytes.resize(static_cast<size_t>(count));
  return bytes;
}

ViewerKind ViewerKindOfInput(InputKind kind, const BatchOptions& options) {
  switch (kind) {
    case InputKind::Koala:
      return ViewerKind::Koala;
    case InputKind::ArtStudio:
      return ViewerKind::ArtStudio;
    case InputKind::Fli:
      return ViewerKind::Fli;
    case InputKind::Hires:
      return ViewerKind::Hires;
    case InputKind::PcPicture:
    case InputKind::Unknown:
      break;
  }
  return ViewerKindOf(SavedKindOf(options.mode, options.format).value_or(SavedKind::Koala));
}

// The folder of `path` made absolute, and its last part: the conversions
// change the working folder, the disk is written afterwards. Empty (and
// errno set) when the folder is not there.
std::string ResolvedDiskPath(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  char resolved[PATH_MAX];
  if (::realpath(folder.c_str(), resolved) == nullptr) return {};
  return std::string(resolved) + "/" + path.substr(slash == std::string::npos ? 0 : slash + 1);
}

std::string StemOf(const std::string& path) {
  std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
  const size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// Every picture that fits on `disk` after what is there, in order.
std::vector<std::string> AddInOrder(D64Disk& disk, const std::vector<DiskPicture>& pictures,
                                    std::vector<bool>& fitted) {
  std::vector<std::string> refusals;
  fitted.assign(pictures.size(), false);
  for (size_t i = 0; i < pictures.size(); ++i) {
    const std::string reason = AddD64File(disk, pictures[i].name, pictures[i].bytes);
    if (reason.empty()) {
      fitted[i] = true;
    } else {
      refusals.push_back(pictures[i].input + ": " + reason);
    }
  }
  return refusals;
}

// Removes the private folder of a run and what it holds.
struct FolderRemover {
  std::string folder;
  ~FolderRemover() {
    std::error_code error;
    if (!folder.empty()) std::filesystem::remove_all(folder, error);
  }
};

}  // namespace

PictureFileResult ReadCommodorePicture(const BatchJob& job) {
  int error = 0;
  std::vector<uint8_t> bytes = ReadUpTo(job.file_name, ProbeLimit, error);
  if (error != 0) return {{}, "Cannot read " + job.file_name, FileErrorMessage(error)};
  return {std::move(bytes), {}, {}};
}

PictureFileResult ViewerOfJob(const BatchJob& job, const BatchOptions& options,
                              std::span<const uint8_t> picture) {
  PrgResult prg = MakeViewerPrg(ViewerKindOfInput(job.kind, options), picture);
  if (!prg.ok()) return {{}, "Cannot make " + job.output_name, prg.error};
  return {std::move(prg.bytes), {}, {}};
}

DiskLayout LayOutDisk(std::string_view disk_name, const std::vector<DiskPicture>& pictures,
                      bool viewers, int slide_seconds) {
  DiskLayout layout;
  std::vector<bool> fitted;
  if (viewers && pictures.size() > 1) {
    // The slideshow of every picture is the largest it can be: the pictures
    // that fit beside it fit beside the smaller one of those alone.
    std::vector<std::string> names;
    for (const auto& picture : pictures) names.push_back(picture.name);
    const PrgResult largest = MakeSlideshowPrg(names, slide_seconds);
    D64Disk trial = NewD64Disk(disk_name, DiskId);
    if (largest.ok() && AddD64File(trial, SlideshowName, largest.bytes).empty()) {
      std::vector<std::string> refusals = AddInOrder(trial, pictures, fitted);
      names.clear();
      for (size_t i = 0; i < pictures.size(); ++i)
        if (fitted[i]) names.push_back(pictures[i].name);
      const PrgResult slideshow = MakeSlideshowPrg(names, slide_seconds);
      if (names.size() > 1 && slideshow.ok()) {
        layout.disk = NewD64Disk(disk_name, DiskId);
        AddD64File(layout.disk, SlideshowName, slideshow.bytes);
        for (size_t i = 0; i < pictures.size(); ++i)
          if (fitted[i]) AddD64File(layout.disk, pictures[i].name, pictures[i].bytes);
        layout.slideshow = true;
        layout.refusals = std::move(refusals);
        return layout;
      }
    }
  }
  layout.disk = NewD64Disk(disk_name, DiskId);
  layout.refusals = AddInOrder(layout.disk, pictures, fitted);
  return layout;
}

int RunDiskBatch(const BatchOptions& options, const BatchConsole& console) {
  const std::string disk_path = ResolvedDiskPath(options.d64);
  // Without a folder to write the disk into nothing is converted.
  if (disk_path.empty()) {
    console.err << "mirvolt-convert: cannot write " << options.d64 << ": " << std::strerror(errno)
                << "\n"
                << std::flush;
    return 2;
  }
  const std::string disk_folder = disk_path.substr(0, disk_path.rfind('/'));
  const std::string disk_file = disk_path.substr(disk_path.rfind('/') + 1);
  // The disk is kept or replaced under its own name, as every output is.
  std::string target = disk_path;
  const auto existing = FindEntry(disk_folder, disk_file);
  if (existing) {
    if (!options.force) {
      if (!options.quiet)
        console.err << "mirvolt-convert: " << options.d64 << " exists, kept (--force replaces it)\n"
                    << std::flush;
      return 0;
    }
    target = *existing;
  }

  const char* tmpdir = std::getenv("TMPDIR");
  std::string staging = std::string(tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp") +
                        "/mirvolt-XXXXXX";
  if (::mkdtemp(staging.data()) == nullptr) {
    console.err << "mirvolt-convert: cannot make a private folder for " << options.d64 << ": "
                << std::strerror(errno) << "\n"
                << std::flush;
    return 1;
  }
  const FolderRemover remover{staging};

  // The conversions write into the private folder, and only the disk is
  // named as written.
  BatchOptions staged = options;
  staged.output_directory = staging;
  staged.force = false;
  staged.quiet = true;
  staged.d64.clear();
  std::vector<BatchJob> jobs = PlanJobs(staged);
  const std::string staging_prefix = staging + "/";
  for (auto& job : jobs) {
    for (std::string* text : {&job.output_shown, &job.refusal})
      if (const size_t at = text->find(staging_prefix); at != std::string::npos)
        text->erase(at, staging_prefix.size());
    if (job.refusal.empty() && !options.prg && job.kind != InputKind::PcPicture)
      job.refusal = "a BMP picture has no place on a Commodore disk (--prg makes a viewer of it)";
  }
  const int status = RunJobs(jobs, staged, console);
  if (status > 1) return status;

  std::vector<DiskPicture> pictures;
  for (const auto& job : jobs) {
    if (!job.refusal.empty()) continue;
    int error = 0;
    std::vector<uint8_t> bytes = ReadUpTo(staging_prefix + job.output_name, d64::ImageSize + 1, error);
    if (error != 0) continue;  // refused by its conversion, and said so
    pictures.push_back({job.input, DiskFileName(job.file_name), std::move(bytes)});
  }
  if (pictures.empty()) return status;

  const DiskLayout layout = LayOutDisk(StemOf(disk_file), pictures, options.prg, options.slide_seconds);
  for (const auto& refusal : layout.refusals) console.err << "mirvolt-convert: " << refusal << "\n";
  const int error = WriteFileWhole(target, layout.disk.image,
                                   existing ? ExistingTarget::Replace : ExistingTarget::Keep);
  if (error != 0) {
    console.err << "mirvolt-convert: cannot write " << options.d64 << ": " << std::strerror(error)
                << "\n"
                << std::flush;
    return 1;
  }
  if (!options.quiet) console.out << options.d64 << "\n";
  console.out.flush();
  console.err.flush();
  return status != 0 || !layout.refusals.empty() ? 1 : 0;
}

}  // namespace mirvolt
