// How long drawing a Commodore picture takes in the viewer: up to 64,000
// pixels plotted one at a time by each renderer, and a Koala file read,
// probed and drawn as SHOW COMMODORE does it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <vector>

#include "commodore/viewer_display.h"
#include "commodore/viewer_loaders.h"
#include "commodore/viewer_renderers.h"
#include "platform/graphics.h"
#include "state/app_state.h"

namespace {

using namespace mirvolt;

std::vector<uint8_t> RandomBytes(size_t count, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> bytes(count);
  for (auto& b : bytes) b = static_cast<uint8_t>(random());
  return bytes;
}

void StartViewer() {
  InitGraph(DisplayMode::Colour16);
  EnterViewer();
  App.ConvToPcFlag = 1;  // no closing wait
}

void BM_RenderMulticolour(benchmark::State& state) {
  StartViewer();
  const auto bytes = RandomBytes(koala::Size, 1);
  LoadKoalaBytes(bytes);
  for (auto _ : state) RenderMulticolour();
}
BENCHMARK(BM_RenderMulticolour);

void BM_RenderFli(benchmark::State& state) {
  StartViewer();
  auto picture = std::make_unique<FliPicture>();
  LoadFliBytes(RandomBytes(fli::Size, 2), *picture);
  for (auto _ : state) RenderFli(*picture);
}
BENCHMARK(BM_RenderFli);

void BM_RenderHires(benchmark::State& state) {
  StartViewer();
  auto bitmap = std::make_unique<HiresPicture>();
  LoadHiresBytes(RandomBytes(hires::Size, 3), *bitmap);
  for (auto _ : state) RenderHires(*bitmap);
}
BENCHMARK(BM_RenderHires);

// The whole Koala loader from a file, the mode switches included.
void BM_ShowKoalaFile(benchmark::State& state) {
  char pattern[] = "/tmp/mirvolt-viewer-bench-XXXXXX";
  if (!::mkdtemp(pattern)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::filesystem::path file = std::filesystem::path(pattern) / "PIC.KOA";
  const auto bytes = RandomBytes(LoadAddressSize + koala::Size, 4);
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  App.ConvToPcFlag = 1;
  for (auto _ : state) {
    InitGraph(DisplayMode::Colour16);
    benchmark::DoNotOptimize(ShowKoalaFile(file.string()));
    InitGraph(DisplayMode::Colour16);
    RestoreScreenStrips();
  }
  std::filesystem::remove_all(pattern);
}
BENCHMARK(BM_ShowKoalaFile);

}  // namespace
