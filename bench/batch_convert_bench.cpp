// How long mirvolt-convert takes, measured as a user meets it: from the
// start of the process to its exit, the files written whole to the disk.
// Folders of 1,000 pictures of 320 x 200 to Koala in the classic conversion
// (8-bit BMPs, and PNGs of a photograph's many colours) with one worker and
// with one a core, one such picture alone, 100 PNGs to the best picture
// with one worker, the 1,000 BMPs to viewer PRGs (--prg) with one worker,
// whose difference from the Koala run is what a viewer costs a picture, and
// the start of the process alone (--version). Each run also gives the
// largest memory any of its processes held.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <png.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "bench_bmp.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int FolderPictures = 1000;

// A true-colour PNG of the benchmarks' photograph-like pattern.
std::vector<uint8_t> MakePng(int width, int height) {
  const std::vector<uint8_t> bmp = mirvolt_bench::MakeBmp(width, height, 24);
  const size_t stride = static_cast<size_t>((width * 24 + 31) / 32 * 4);
  std::vector<uint8_t> rgb(static_cast<size_t>(3 * width * height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // BMP rows are stored lowest first, blue first.
      const uint8_t* from = bmp.data() + 54 + stride * static_cast<size_t>(height - 1 - y) + 3 * x;
      uint8_t* to = rgb.data() + 3 * static_cast<size_t>(y * width + x);
      to[0] = from[2];
      to[1] = from[1];
      to[2] = from[0];
    }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr);
  std::vector<uint8_t> png(size);
  if (!png_image_write_to_memory(&image, png.data(), &size, 0, rgb.data(), 0, nullptr)) return {};
  png.resize(size);
  return png;
}

// The pictures, written once for all the runs.
struct PictureFolder {
  fs::path root;
  std::vector<std::string> bmps, pngs;
  PictureFolder() {
    root = fs::temp_directory_path() / ("mirvolt_batch_bench_" + std::to_string(::getpid()));
    fs::create_directories(root / "pictures");
    const std::vector<uint8_t> bmp = mirvolt_bench::MakeBmp(320, 200, 8);
    const std::vector<uint8_t> png = MakePng(320, 200);
    for (int i = 0; i < FolderPictures; ++i) {
      for (auto [bytes, list, extension] : {std::tuple{&bmp, &bmps, ".bmp"},
                                            std::tuple{&png, &pngs, ".png"}}) {
        const fs::path path = root / "pictures" / ("picture" + std::to_string(i) + extension);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes->data()),
                   static_cast<std::streamsize>(bytes->size()));
        list->push_back(path.string());
      }
    }
  }
  ~PictureFolder() { fs::remove_all(root); }
};

PictureFolder& Pictures() {
  static PictureFolder folder;
  return folder;
}

// Runs the batch converter with `args` and the first `count` of
// `pictures`; its exit status.
int RunConverter(std::vector<std::string> args, const std::vector<std::string>& pictures,
                 int count, const std::vector<std::string>& before = {}) {
  args.insert(args.begin(), MIRVOLT_CONVERT_EXE);
  args.insert(args.begin(), before.begin(), before.end());
  args.insert(args.end(), pictures.begin(), pictures.begin() + count);
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // Whatever it prints goes nowhere, so that the figures stay readable.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The largest resident size, in kB, of the converter or any of its workers
// in one run. A process started from this one would count this one's size
// from before its start, so /usr/bin/time starts it and reports it.
double PeakKilobytes(const std::vector<std::string>& args, const std::vector<std::string>& pictures,
                     int count) {
  const fs::path report = Pictures().root / "peak.txt";
  if (RunConverter(args, pictures, count, {"/usr/bin/time", "-f", "%M", "-o", report.string()}) !=
      0)
    return -1;
  std::ifstream in(report);
  double kb = -1;
  in >> kb;
  return kb;
}

void ConvertPictures(benchmark::State& state, const std::vector<std::string>& pictures, int count,
                     std::vector<std::string> options) {
  // The outputs go into a folder that is there already, as they do for a
  // user; what one run wrote is removed before the next.
  const fs::path output = Pictures().root / "koala";
  fs::create_directories(output);
  options.insert(options.end(), {"-q", "-o", output.string()});
  for (auto _ : state) {
    state.PauseTiming();
    for (const auto& entry : fs::directory_iterator(output)) fs::remove(entry.path());
    state.ResumeTiming();
    if (RunConverter(options, pictures, count) != 0) state.SkipWithError("mirvolt-convert failed");
  }
  const auto written = std::distance(fs::directory_iterator(output), fs::directory_iterator());
  if (written != count) state.SkipWithError("not every picture was written");
  state.counters["pictures"] = count;
  state.counters["pictures_per_s"] =
      benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate);
  // One more run, untimed, for the memory.
  for (const auto& entry : fs::directory_iterator(output)) fs::remove(entry.path());
  state.counters["peak_kB"] = PeakKilobytes(options, pictures, count);
}

// The classic conversion, as the window program makes it by default.
const std::vector<std::string> OneWorker = {"--classic", "-j", "1"};
const std::vector<std::string> WorkerPerCore = {"--classic"};
// The best picture, mirvolt-convert's default.
constexpr int BestPictures = 100;
const std::vector<std::string> BestOneWorker = {"-j", "1"};

void BM_BatchThousandPicturesToKoala(benchmark::State& state) {
  ConvertPictures(state, Pictures().bmps, FolderPictures, WorkerPerCore);
}
BENCHMARK(BM_BatchThousandPicturesToKoala)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BatchThousandPicturesToKoalaOneWorker(benchmark::State& state) {
  ConvertPictures(state, Pictures().bmps, FolderPictures, OneWorker);
}
BENCHMARK(BM_BatchThousandPicturesToKoalaOneWorker)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BatchThousandPicturesToViewerPrgsOneWorker(benchmark::State& state) {
  std::vector<std::string> options = OneWorker;
  options.push_back("--prg");
  ConvertPictures(state, Pictures().bmps, FolderPictures, options);
}
BENCHMARK(BM_BatchThousandPicturesToViewerPrgsOneWorker)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_BatchThousandPngsToKoala(benchmark::State& state) {
  ConvertPictures(state, Pictures().pngs, FolderPictures, WorkerPerCore);
}
BENCHMARK(BM_BatchThousandPngsToKoala)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BatchThousandPngsToKoalaOneWorker(benchmark::State& state) {
  ConvertPictures(state, Pictures().pngs, FolderPictures, OneWorker);
}
BENCHMARK(BM_BatchThousandPngsToKoalaOneWorker)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BatchOnePictureToKoala(benchmark::State& state) {
  ConvertPictures(state, Pictures().bmps, 1, WorkerPerCore);
}
BENCHMARK(BM_BatchOnePictureToKoala)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BatchOnePngToKoala(benchmark::State& state) {
  ConvertPictures(state, Pictures().pngs, 1, WorkerPerCore);
}
BENCHMARK(BM_BatchOnePngToKoala)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BatchHundredBestPngsOneWorker(benchmark::State& state) {
  ConvertPictures(state, Pictures().pngs, BestPictures, BestOneWorker);
}
BENCHMARK(BM_BatchHundredBestPngsOneWorker)->Unit(benchmark::kMillisecond)->UseRealTime();

// The process alone: start, the answer, exit.
void BM_BatchStartToExit(benchmark::State& state) {
  for (auto _ : state)
    if (RunConverter({"--version"}, {}, 0) != 0) state.SkipWithError("--version failed");
}
BENCHMARK(BM_BatchStartToExit)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
