// One process's share of a batch: the program's own main screen, drawn on
// the headless display layer, with its application state and its private
// scratch folder. Each picture goes through the very code the program runs
// for it (the load sequence and a converter, or a viewer loader) and is
// written by the code of Save or Conv. to PC, so that the files are the
// program's, byte for byte.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "batch/batch_jobs.h"
#include "batch/batch_options.h"
#include "platform/whole_file.h"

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

// The outputs of one process, converted one after the other in the open
// session and written as groups (platform/whole_file.h), which the disk
// takes together instead of one file after the other. An outcome is known
// only once its group is written, so outcomes come out of Flush.
class BatchWriter {
 public:
  // Converts one planned job; its file waits in the group.
  void Convert(size_t index, const BatchJob& job, const BatchOptions& options);
  // True when the group should be written now: it is full, or its first
  // file has waited long enough to be worth a line on the terminal.
  bool Due() const;
  // Writes the waiting files; the outcome of every job converted since the
  // last Flush, in the order they were converted.
  std::vector<std::pair<size_t, BatchOutcome>> Flush();

 private:
  struct Waiting {
    size_t index = 0;
    BatchOutcome outcome;   // final unless `written` holds the file
    bool written = false;   // the file is in the group
    bool replacing = false;
    std::string target_name;
    std::string target;  // the path written
    std::string shown;   // the output as the user named it
  };
  std::vector<Waiting> waiting_;
  WholeFileGroup group_;
  std::chrono::steady_clock::time_point first_{};
};

// The line a batch prints for an outcome: a written file alone on its line
// (for scripts), a kept or refused one named with the reason.
std::string OutcomeLine(const BatchJob& job, const BatchOutcome& outcome);

}  // namespace mirvolt
