// One process's share of a batch: the program's own main screen, drawn on
// the headless display layer, with its application state and its private
// scratch folder. Each picture goes through the very code the program runs
// for it (the load sequence and a converter, or a viewer loader) and is
// written by the code of Save or Conv. to PC, so that the files are the
// program's, byte for byte.
#pragma once

#include <cstdint>
#include <string>

#include "batch/batch_jobs.h"
#include "batch/batch_options.h"

namespace mirvolt {

// Sets up the headless screen as the program's start-up does (the 640 x 480
// mode, the Commodore colours read back, the main screen) and makes the
// scratch folder. Returns the system's message when the folder cannot be
// made, else an empty string.
std::string OpenBatchSession();
// Deletes the scratch files and the folder.
void CloseBatchSession();

struct BatchOutcome {
  enum class Kind : uint8_t { Written, Kept, Refused };
  Kind kind = Kind::Refused;
  // Written: the output as the user named it. Kept: the existing output.
  // Refused: the reason, as the program's message box words it.
  std::string text;
};

// Converts one planned job in the open session.
BatchOutcome ConvertJob(const BatchJob& job, const BatchOptions& options);

// The line a batch prints for an outcome: a written file alone on its line
// (for scripts), a kept or refused one named with the reason.
std::string OutcomeLine(const BatchJob& job, const BatchOutcome& outcome);

}  // namespace mirvolt
