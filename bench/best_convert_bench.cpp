// The best conversion: each format's conversion alone, on a photo-like
// picture held as data, and mirvolt-convert's whole process at its
// defaults (fitted, best, Pepto, error dithering) for one picture of
// 320 x 200, beside the same run with --classic.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_bmp.h"
#include "convert/best.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace mirvolt;

// Smooth colour with some grain, as a photograph has, over the whole panel.
PanelPicture PhotoLike() {
  // All three vectors end up with `count` entries: two are filled at once, and `colours` grows by
  // one a pixel, row by row from the top.
  PanelPicture panel;
  const auto count = static_cast<size_t>(PanelPictureWidth * PanelPictureHeight);
  panel.shown.assign(count, 0);
  panel.covered.assign(count, 1);
  uint32_t noise = 1;
  for (int y = 0; y < PanelPictureHeight; ++y)
    for (int x = 0; x < PanelPictureWidth; ++x) {
      // The fixed seed and the wrapping unsigned arithmetic give the same grain in every run, so
      // timings compare like with like.
      noise = noise * 1103515245u + 12345u;
      // Grain runs from -12 to 11 and is shared by a pixel's three channels. It can push a value
      // out of range, 250 + 11 = 261 for instance, hence the clamp to 0..255 before narrowing.
      const int grain = static_cast<int>((noise >> 16) % 24) - 12;
      auto channel = [&](double v) {
        return static_cast<uint8_t>(std::clamp(static_cast<int>(v) + grain, 0, 255));
      };
      // Pairs of screen pixels agree, as the panel draws a picture pixel.
      const double u = (x / 2 * 2) / 320.0, v = y / 200.0;
      panel.colours.push_back(Rgb8{channel(255 * u), channel(128 + 100 * std::sin(6 * v + 3 * u)),
                                   channel(255 * (1 - v))});
    }
  return panel;
}

// Sets the palette, mode and dithering; any other field keeps the default BestOptions gives it.
BestOptions Options(uint8_t mode, DitherMethod dither) {
  BestOptions options;
  options.palette = CommodoreColours(PaletteName::Pepto);
  options.mode = mode;
  options.dither = dither;
  return options;
}

void BM_BestKoala(benchmark::State& state) {
  const PanelPicture panel = PhotoLike();
  // The benchmark argument is a DitherMethod carried as an integer, so each Arg registered below
  // must be a valid enum value. Panel and options are built ahead of the loop and stay out of the
  // timing.
  const BestOptions options = Options(ModeColour, static_cast<DitherMethod>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(BestMulticolour(panel, options));
}
BENCHMARK(BM_BestKoala)
    ->Arg(static_cast<int>(DitherMethod::None))
    ->Arg(static_cast<int>(DitherMethod::Ordered))
    ->Arg(static_cast<int>(DitherMethod::Error))
    ->Unit(benchmark::kMillisecond);

void BM_BestFli(benchmark::State& state) {
  const PanelPicture panel = PhotoLike();
  const BestOptions options = Options(ModeColour, DitherMethod::Error);
  for (auto _ : state) benchmark::DoNotOptimize(BestFli(panel, 0, options));
}
BENCHMARK(BM_BestFli)->Unit(benchmark::kMillisecond);

void BM_BestHires(benchmark::State& state) {
  const PanelPicture panel = PhotoLike();
  const BestOptions options = Options(ModeBlackWhite, DitherMethod::Error);
  for (auto _ : state) benchmark::DoNotOptimize(BestHires(panel, options));
}
BENCHMARK(BM_BestHires)->Unit(benchmark::kMillisecond);

// One true-colour picture of 320 x 200, converted by the whole process.
struct OnePicture {
  fs::path root, picture;
  OnePicture() {
    // The process id keeps benchmark processes running at the same time out of each other's
    // folders.
    root = fs::temp_directory_path() / ("mirvolt_best_bench_" + std::to_string(::getpid()));
    fs::create_directories(root);
    picture = root / "picture.bmp";
    const std::vector<uint8_t> bmp = mirvolt_bench::MakeBmp(320, 200, 24);
    std::ofstream(picture, std::ios::binary)
        .write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
  }
  ~OnePicture() { fs::remove_all(root); }
};

void RunConverter(benchmark::State& state, std::vector<std::string> options) {
  // Made on the first call, shared by both whole-process benchmarks, and removed with its folder
  // when the program exits.
  static OnePicture one;
  // The output folder is the picture's own, and nothing is cleared between iterations, so each run
  // meets the files of the one before; --force is passed every time.
  std::vector<std::string> args = {MIRVOLT_CONVERT_EXE, "-q", "--force", "-o", one.root.string()};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back(one.picture.string());
  std::vector<char*> argv;
  // These pointers lead into the strings of `args`, which must not change or grow until the last
  // spawn. The closing null marks the end of the list for posix_spawn.
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  for (auto _ : state) {
    pid_t pid = 0;
    int status = 0;
    // The order of the tests matters: waitpid needs the pid of a successful spawn, and the exit
    // status means something only after WIFEXITED holds.
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0 ||
        ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
      state.SkipWithError("mirvolt-convert failed");
  }
}

void BM_BatchOnePictureBest(benchmark::State& state) { RunConverter(state, {}); }
// Real time is measured because the work happens in a child process, whose processor time the
// benchmark's own thread does not show.
BENCHMARK(BM_BatchOnePictureBest)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BatchOnePictureClassic(benchmark::State& state) { RunConverter(state, {"--classic"}); }
BENCHMARK(BM_BatchOnePictureClassic)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
