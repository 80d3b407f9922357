// The command line of mirvolt-convert, the batch converter: which pictures,
// under which settings, to where. Parsing never ends the process; a bad
// command line is a value with a sentence saying what is wrong.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "convert/dither.h"
#include "state/app_state.h"

namespace mirvolt {

struct BatchOptions {
  // The settings of the main screen's buttons, as ConversionMode,
  // TargetFormat and FliOffset hold them.
  uint8_t mode = ModeColour;
  uint8_t format = FormatMultiColour;
  uint8_t fli_offset = 0;
  // The best picture unless asked otherwise: fitted, best quality, the
  // Pepto palette and error dithering. --classic sets the window program's
  // defaults instead.
  bool fit = true;  // scale each picture to fill the panel, as "Fit picture: Yes"
  ConversionQuality quality = ConversionQuality::Best;
  PaletteName palette = PaletteName::Pepto;
  DitherMethod dither = DitherMethod::Error;
  std::string output_directory;  // empty: each output beside its input
  bool force = false;            // replace existing outputs
  bool quiet = false;            // no lines for written or kept files, no progress
  int jobs = 0;                  // worker processes; 0: one per core
  std::vector<std::string> inputs;
};

struct CommandLine {
  enum class Action { Convert, Help, Version, UsageError };
  Action action = Action::Convert;
  BatchOptions options;
  std::string error;  // for UsageError: "unknown treatment 'sepia'"
};

// Reads the arguments after the program's name. Options and file names may
// come in any order; "--" ends the options. Short options take their value
// in the same word or the next ("-tgrey", "-t grey"), long ones after "="
// or in the next word.
CommandLine ParseCommandLine(std::span<const std::string> args);

// The text of --help.
std::string UsageText();
// The line of --version.
std::string VersionText();

}  // namespace mirvolt
