// How long loading a PC picture takes: reading it from a file, matching its
// colours and drawing it into the original-image panel, as one load does.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "state/app_state.h"
#include "convert/colour_match.h"
#include "picture/bmp_reader.h"
#include "picture/original_panel.h"
#include "platform/graphics.h"

namespace {

void Put(std::vector<uint8_t>& out, size_t at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i)
    out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

// An uncompressed bottom-up BMP with a 40-byte header.
std::vector<uint8_t> MakeBmp(int width, int height, int bits) {
  const size_t table = bits == 8 ? 1024 : 0;
  const size_t stride = static_cast<size_t>((width * bits + 31) / 32 * 4);
  const size_t offset = 14 + 40 + table;
  std::vector<uint8_t> file(offset + stride * static_cast<size_t>(height), 0);
  file[0] = 'B';
  file[1] = 'M';
  Put(file, 2, static_cast<uint32_t>(file.size()), 4);
  Put(file, 10, static_cast<uint32_t>(offset), 4);
  Put(file, 14, 40, 4);
  Put(file, 18, static_cast<uint32_t>(width), 4);
  Put(file, 22, static_cast<uint32_t>(height), 4);
  Put(file, 26, 1, 2);
  Put(file, 28, static_cast<uint32_t>(bits), 2);
  for (size_t i = 0; i < table / 4; ++i) {
    file[54 + 4 * i] = static_cast<uint8_t>(i);
    file[55 + 4 * i] = static_cast<uint8_t>(255 - i);
    file[56 + 4 * i] = static_cast<uint8_t>(i * 7);
  }
  for (int y = 0; y < height; ++y) {
    uint8_t* row = file.data() + offset + stride * static_cast<size_t>(y);
    for (int x = 0; x < width; ++x) {
      if (bits == 8) {
        row[x] = static_cast<uint8_t>(x + 3 * y);
      } else {
        // Smooth gradients with a fine texture: many distinct colours, as
        // in a photograph.
        uint8_t* pixel = row + 3 * x;
        pixel[0] = static_cast<uint8_t>((x * y) % 256);
        pixel[1] = static_cast<uint8_t>(y * 255 / (height - 1));
        pixel[2] = static_cast<uint8_t>(x * 255 / (width - 1));
      }
    }
  }
  return file;
}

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
                                        MakeBmp(width, height, bits));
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
