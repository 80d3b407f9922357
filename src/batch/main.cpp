// The batch converter's entry: mirvolt-convert [OPTION]... FILE...
#include <unistd.h>

#include <iostream>

#include "batch/batch_runner.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  const mirvolt::BatchConsole console{std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1};
  return mirvolt::RunBatchCommand(argc, argv, console);
}
