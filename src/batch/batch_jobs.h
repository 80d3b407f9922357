// What the batch converter will do with each picture it is given: which
// kind of file it is, where its output goes and under which name, planned
// before anything is converted so that two inputs of one run never write
// the same file and no output replaces an input of the same run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "batch/batch_options.h"

namespace mirvolt {

// A PC picture goes through the main screen's load sequence and a converter; the
// Commodore kinds through the viewer's loaders, as the SHOW COMMODORE
// entries show them.
enum class InputKind : uint8_t { PcPicture, Koala, ArtStudio, Fli, Hires, Unknown };

// The kind a file name says, by its extension in any letter case: .BMP,
// .PNG, .JPG, .JPEG and .GIF; .KOA and .KLA; .PIC, .OCP and .MPIC; .FLI;
// .HIR and .HBM.
InputKind InputKindOf(std::string_view file_name);

struct BatchJob {
  std::string input;      // as given on the command line
  std::string folder;     // the input's folder, absolute
  std::string file_name;  // the input's last part
  std::string stem;       // file_name without its extension
  InputKind kind = InputKind::Unknown;
  std::string output_folder;  // absolute
  std::string output_name;    // stem + ".KOA", ".FLI", ".HIR" or ".BMP"
  std::string output_shown;   // the output as the user named its folder
  // The name of a file that already holds the output's name in some letter
  // case; empty when there is none.
  std::string existing_output;
  // When not empty, the job is refused before it starts, for this reason.
  std::string refusal;
};

// The extension of the file a PC picture becomes under the settings: hires for
// "Black & White" whatever the format, as the program converts.
std::string_view CommodoreExtension(uint8_t mode, uint8_t format);

// One job per input, in the order given. Each folder is listed once, so
// that a large folder is not read again for every picture in it.
std::vector<BatchJob> PlanJobs(const BatchOptions& options);

// `path` with its last part replaced by `name`, as the user wrote it.
std::string BesidePath(std::string_view path, std::string_view name);

}  // namespace mirvolt
