// The batch converter's entry: mirvolt-convert [OPTION]... FILE...
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <csignal>
#include <iostream>

#include "batch/batch_runner.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
#if defined(__GLIBC__)
  // Picture-sized buffers get mappings of their own, which go back to the
  // system as soon as they are freed. Left to itself glibc raises this
  // threshold at the first such free and keeps later buffers in a heap it
  // seldom trims, which held up to 1.4 MB more at the peak. The workers
  // inherit this too.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
  // A write past the file-size limit fails with EFBIG and refuses that
  // picture, as a full disk does; the workers inherit this.
  std::signal(SIGXFSZ, SIG_IGN);
  const mirvolt::BatchConsole console{std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1};
  return mirvolt::RunBatchCommand(argc, argv, console);
}
