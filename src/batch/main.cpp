// The batch converter's entry: mirvolt-convert [OPTION]... FILE...
#include <unistd.h>

#include <csignal>
#include <iostream>

#include "batch/batch_runner.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  // A write past the file-size limit fails with EFBIG and refuses that
  // picture, as a full disk does; the workers inherit this.
  std::signal(SIGXFSZ, SIG_IGN);
  const mirvolt::BatchConsole console{std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1};
  return mirvolt::RunBatchCommand(argc, argv, console);
}
