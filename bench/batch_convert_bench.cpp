// How long mirvolt-convert takes, measured as a user meets it: from the
// start of the process to its exit, the files written whole to the disk.
// A folder of 1,000 pictures of 320 x 200 at 8 bits per pixel to Koala, and
// one such picture alone; and the 1,000 to viewer PRGs (--prg), whose
// difference from the Koala run is what a viewer costs a picture.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_bmp.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int FolderPictures = 1000;

// The pictures, written once for all the runs.
struct PictureFolder {
  fs::path root;
  std::vector<std::string> pictures;
  PictureFolder() {
    root = fs::temp_directory_path() / ("mirvolt_batch_bench_" + std::to_string(::getpid()));
    fs::create_directories(root / "pictures");
    const std::vector<uint8_t> bmp = mirvolt_bench::MakeBmp(320, 200, 8);
    for (int i = 0; i < FolderPictures; ++i) {
      const fs::path path = root / "pictures" / ("picture" + std::to_string(i) + ".bmp");
      std::ofstream(path, std::ios::binary)
          .write(reinterpret_cast<const char*>(bmp.data()),
                 static_cast<std::streamsize>(bmp.size()));
      pictures.push_back(path.string());
    }
  }
  ~PictureFolder() { fs::remove_all(root); }
};

PictureFolder& Pictures() {
  static PictureFolder folder;
  return folder;
}

// Runs the batch converter on the first `count` pictures into a fresh
// output folder; the exit status.
int RunConverter(const fs::path& output, int count, const std::vector<std::string>& options) {
  std::vector<std::string> args = {MIRVOLT_CONVERT_EXE, "-q", "-o", output.string()};
  args.insert(args.end(), options.begin(), options.end());
  const auto& pictures = Pictures().pictures;
  args.insert(args.end(), pictures.begin(), pictures.begin() + count);
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void ConvertPictures(benchmark::State& state, int count,
                     const std::vector<std::string>& options = {}) {
  // The outputs go into a folder that is there already, as they do for a
  // user; what one run wrote is removed before the next.
  const fs::path output = Pictures().root / "koala";
  fs::create_directories(output);
  for (auto _ : state) {
    state.PauseTiming();
    for (const auto& entry : fs::directory_iterator(output)) fs::remove(entry.path());
    state.ResumeTiming();
    if (RunConverter(output, count, options) != 0) state.SkipWithError("mirvolt-convert failed");
  }
  const auto written = std::distance(fs::directory_iterator(output), fs::directory_iterator());
  if (written != count) state.SkipWithError("not every picture was written");
  state.counters["pictures"] = count;
}

void BM_BatchThousandPicturesToKoala(benchmark::State& state) {
  ConvertPictures(state, FolderPictures);
}
BENCHMARK(BM_BatchThousandPicturesToKoala)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BatchThousandPicturesToViewerPrgs(benchmark::State& state) {
  ConvertPictures(state, FolderPictures, {"--prg"});
}
BENCHMARK(BM_BatchThousandPicturesToViewerPrgs)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same two in one process, where the difference is the time a viewer
// adds to each picture, not shared among the cores.
void BM_BatchThousandPicturesToKoalaOneJob(benchmark::State& state) {
  ConvertPictures(state, FolderPictures, {"-j", "1"});
}
BENCHMARK(BM_BatchThousandPicturesToKoalaOneJob)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BatchThousandPicturesToViewerPrgsOneJob(benchmark::State& state) {
  ConvertPictures(state, FolderPictures, {"-j", "1", "--prg"});
}
BENCHMARK(BM_BatchThousandPicturesToViewerPrgsOneJob)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BatchOnePictureToKoala(benchmark::State& state) { ConvertPictures(state, 1); }
BENCHMARK(BM_BatchOnePictureToKoala)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
