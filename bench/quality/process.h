// Runs other programs for the quality benchmark: the converter under test,
// ImageMagick for the picture set, npm and node for the peer converter.
#pragma once

#include <string>
#include <vector>

namespace mirvolt_quality {

struct ProcessResult {
  int status = -1;          // the exit status; -1 when it could not start or was killed
  std::string output;       // standard output and standard error, together
  double cpu_seconds = 0;   // user and system time, of the processes it waited for too
  double wall_seconds = 0;  // from its start to its end
};

// Runs `args` (args[0] looked up on PATH) and waits for it.
ProcessResult RunProcess(const std::vector<std::string>& args);

// Runs every command, at most `parallel` at a time; the results in order.
std::vector<ProcessResult> RunProcesses(const std::vector<std::vector<std::string>>& commands,
                                        int parallel);

}  // namespace mirvolt_quality
