// The batch converter from command line to exit status: plans the jobs,
// shares them among worker processes (each with its own program state and
// scratch folder, so that conversions never meet), and reports every
// outcome in the order the pictures were given.
#pragma once

#include <ostream>
#include <vector>

#include "batch/batch_jobs.h"
#include "batch/batch_options.h"

namespace mirvolt {

struct BatchConsole {
  std::ostream& out;  // one line per written file
  std::ostream& err;  // kept and refused files, the progress line
  // Whether the progress line may be shown: standard error is a terminal.
  bool progress = false;
};

// Converts every input and returns the exit status: 0 when each was
// converted or kept, 1 when any was refused or failed, 128 plus the signal's
// number after a stop (129 hang-up, 130 interrupt, 131 quit, 143 terminate):
// the conversions under way are finished, no new one starts.
int RunBatch(const BatchOptions& options, const BatchConsole& console);
// The same for jobs planned already.
int RunJobs(const std::vector<BatchJob>& jobs, const BatchOptions& options,
            const BatchConsole& console);

// The whole command line, usage errors (status 2), --help and --version
// included.
int RunBatchCommand(int argc, const char* const* argv, const BatchConsole& console);

}  // namespace mirvolt
