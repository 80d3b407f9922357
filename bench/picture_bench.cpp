// How long loading a PC picture takes: reading it from a file, matching its
// colours and drawing it into the original-image panel, as one load does.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_bmp.h"
#include "convert/colour_match.h"
#include "picture/bmp_reader.h"
#include "picture/original_panel.h"
#include "platform/graphics.h"
#include "state/app_state.h"

namespace {

// Writes the picture to a temporary file and returns its name without
// ".BMP", as the file selector hands names over.
std::string WritePicture(const std::string& base, const std::vector<uint8_t>& bytes) {
  const std::string name = (std::filesystem::temp_directory_path() /
                            ("mirvolt_bench_" + std::to_string(::getpid()) + "_" + base))
                               .string();
  std::ofstream out(name + ".BMP", std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return name;
}

// One load after another of the same picture; with `change_treatment` the
// treatment changes between loads, as a click on a mode button does, so that
// every true-colour match is made afresh.
void LoadPicture(benchmark::State& state, int width, int height, int bits, bool change_treatment) {
  mirvolt::InitGraph(mirvolt::DisplayMode::Colour16);
  mirvolt::SetCommodorePalette();
  mirvolt::ReadDisplayPalette();
  mirvolt::App.ConversionMode = mirvolt::ModeColour;
  const std::string name = WritePicture(std::to_string(width) + "x" + std::to_string(height),
                                        mirvolt_bench::MakeBmp(width, height, bits));
  mirvolt::App.PictureName = name;
  for (auto _ : state) {
    if (change_treatment) {
      mirvolt::App.ConversionMode = mirvolt::App.ConversionMode == mirvolt::ModeColour
                                        ? mirvolt::ModeGreyScale
                                        : mirvolt::ModeColour;
    }
    if (!mirvolt::OpenBmpPicture().ok()) state.SkipWithError("picture not opened");
    mirvolt::BuildColourMap();
    if (!mirvolt::DrawOriginalPanel().ok()) state.SkipWithError("picture not drawn");
    benchmark::DoNotOptimize(mirvolt::GetPixel(18, 243));
  }
  std::filesystem::remove(name + ".BMP");
}

constexpr bool SameTreatment = false;
constexpr bool NewTreatment = true;

void BM_LoadAndDraw320x200EightBit(benchmark::State& state) {
  LoadPicture(state, 320, 200, 8, SameTreatment);
}
BENCHMARK(BM_LoadAndDraw320x200EightBit)->Unit(benchmark::kMillisecond);

void BM_LoadAndDraw1920x1080TrueColour(benchmark::State& state) {
  LoadPicture(state, 1920, 1080, 24, SameTreatment);
}
BENCHMARK(BM_LoadAndDraw1920x1080TrueColour)->Unit(benchmark::kMillisecond);

void BM_LoadAndDraw1920x1080TrueColourNewTreatment(benchmark::State& state) {
  LoadPicture(state, 1920, 1080, 24, NewTreatment);
}
BENCHMARK(BM_LoadAndDraw1920x1080TrueColourNewTreatment)->Unit(benchmark::kMillisecond);

}  // namespace
