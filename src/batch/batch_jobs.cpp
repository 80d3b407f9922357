#include "batch/batch_jobs.h"

#include <dirent.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>

#include "commodore/picture_files.h"
#include "platform/files.h"

namespace mirvolt {
namespace {

struct KindByExtension {
  std::string_view extension;
  InputKind kind;
};

constexpr KindByExtension Kinds[] = {
    {"bmp", InputKind::PcPicture}, {"png", InputKind::PcPicture}, {"jpg", InputKind::PcPicture},
    {"jpeg", InputKind::PcPicture}, {"gif", InputKind::PcPicture},
    {"koa", InputKind::Koala},     {"kla", InputKind::Koala},
    {"pic", InputKind::ArtStudio}, {"ocp", InputKind::ArtStudio}, {"mpic", InputKind::ArtStudio},
    {"fli", InputKind::Fli},       {"hir", InputKind::Hires},     {"hbm", InputKind::Hires},
};

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

// The folder part of a path as written ("" when it has none) and its last part.
std::pair<std::string_view, std::string_view> SplitInput(std::string_view path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {"", path};
  return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

// The folder's absolute path with links resolved, or the system's message.
bool AbsoluteFolder(std::string_view folder, std::string& absolute) {
  char resolved[PATH_MAX];
  const std::string name = folder.empty() ? std::string(".") : std::string(folder);
  if (::realpath(name.c_str(), resolved) == nullptr) {
    absolute = std::strerror(errno);
    return false;
  }
  absolute = resolved;
  return true;
}

// The names in each folder, read once.
class FolderListings {
 public:
  const std::vector<std::string>& Names(const std::string& folder) {
    auto [at, fresh] = listings_.try_emplace(folder);
    if (fresh) {
      if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) at->second.emplace_back(entry->d_name);
        ::closedir(dir);
      }
    }
    return at->second;
  }
  // The entry named `name` in any letter case, the exact one first, as the
  // file services resolve names; empty when there is none.
  std::string Find(const std::string& folder, std::string_view name) {
    const auto& names = Names(folder);
    for (const auto& entry : names)
      if (entry == name) return entry;
    for (const auto& entry : names)
      if (SameNameIgnoringCase(entry, name)) return entry;
    return {};
  }

 private:
  std::map<std::string, std::vector<std::string>> listings_;
};

// Names compared as the file services compare them.
std::string Key(const std::string& folder, std::string_view name) {
  return folder + "/" + Lower(name);
}

std::string OutputExtension(const BatchJob& job, const BatchOptions& options) {
  if (options.prg) return ".PRG";
  return std::string(job.kind == InputKind::PcPicture
                         ? CommodoreExtension(options.mode, options.format)
                         : ".BMP");
}

// The output as the user named its folder: in the -o folder, or beside the
// input.
std::string ShownOutput(const BatchJob& job, const BatchOptions& options) {
  if (options.output_directory.empty()) return BesidePath(job.input, job.output_name);
  std::string shown = options.output_directory;
  if (shown.back() != '/') shown += '/';
  return shown + job.output_name;
}

}  // namespace

InputKind InputKindOf(std::string_view file_name) {
  const size_t dot = file_name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return InputKind::Unknown;
  const std::string extension = Lower(file_name.substr(dot + 1));
  for (const auto& entry : Kinds)
    if (entry.extension == extension) return entry.kind;
  return InputKind::Unknown;
}

std::string_view CommodoreExtension(uint8_t mode, uint8_t format) {
  // Named as Save names the conversion these settings make.
  return SavedExtension(SavedKindOf(mode, format).value_or(SavedKind::Koala));
}

std::string BesidePath(std::string_view path, std::string_view name) {
  return std::string(SplitInput(path).first) + std::string(name);
}

std::vector<BatchJob> PlanJobs(const BatchOptions& options) {
  std::vector<BatchJob> jobs;
  std::string output_folder;
  std::string output_folder_error;
  const bool separate_output = !options.output_directory.empty();
  if (separate_output && !AbsoluteFolder(options.output_directory, output_folder))
    output_folder_error =
        "cannot use the output folder " + options.output_directory + ": " + output_folder;

  FolderListings listings;
  for (const auto& input : options.inputs) {
    BatchJob job;
    job.input = input;
    const auto [folder, file_name] = SplitInput(input);
    job.file_name = std::string(file_name);
    job.kind = InputKindOf(file_name);
    const size_t dot = file_name.rfind('.');
    job.stem = std::string(dot == std::string_view::npos ? file_name : file_name.substr(0, dot));
    if (job.kind == InputKind::Unknown) {
      job.refusal =
          "not a picture this program reads: .BMP .PNG .JPG .JPEG .GIF, or .KOA .KLA .PIC .OCP "
          ".MPIC .FLI .HIR .HBM";
    } else if (std::string error; !AbsoluteFolder(folder, error)) {
      job.refusal = "cannot open its folder: " + error;
    } else {
      job.folder = std::move(error);
    }
    job.output_name = job.stem + OutputExtension(job, options);
    if (separate_output) {
      job.output_folder = output_folder;
      if (job.refusal.empty()) job.refusal = output_folder_error;
    } else {
      job.output_folder = job.folder;
    }
    job.output_shown = ShownOutput(job, options);
    jobs.push_back(std::move(job));
  }

  // Two jobs of one run never write one file: the first keeps the name, and
  // a later one takes the next free "-1", "-2" name in the order of the
  // inputs, as Conv. to PC numbers a BMP whose name is taken; so which of
  // them gets which name is never left to timing. And a replacing run never
  // writes over one of its own inputs, which another conversion may be
  // reading.
  std::map<std::string, const BatchJob*> inputs, outputs;
  std::map<std::string, const BatchJob*> given;  // by the exact path
  for (auto& job : jobs) {
    if (!job.refusal.empty()) continue;
    if (!given.emplace(job.folder + "/" + job.file_name, &job).second)
      job.refusal = "given more than once";
    else
      inputs.emplace(Key(job.folder, job.file_name), &job);
  }
  for (auto& job : jobs) {
    if (!job.refusal.empty()) continue;
    std::string key = Key(job.output_folder, job.output_name);
    for (int n = 1; outputs.contains(key); ++n) {
      std::string numbered = job.stem + "-" + std::to_string(n) + OutputExtension(job, options);
      std::string numbered_key = Key(job.output_folder, numbered);
      if (inputs.contains(numbered_key)) continue;  // nor the name of an input of the run
      job.output_name = std::move(numbered);
      key = std::move(numbered_key);
    }
    job.output_shown = ShownOutput(job, options);
    if (const auto source = inputs.find(key); options.force && source != inputs.end()) {
      job.refusal = job.output_shown + " would replace the input " + source->second->input;
      continue;
    }
    outputs.emplace(key, &job);
    job.existing_output = listings.Find(job.output_folder, job.output_name);
  }
  return jobs;
}

}  // namespace mirvolt
