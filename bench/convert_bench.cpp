// How long each conversion of a full panel takes: reading the panel back,
// choosing the colours, drawing the converted panel, and then with the
// writing of its scratch files.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "convert/fli.h"
#include "convert/hires.h"
#include "convert/multicolour.h"
#include "picture/original_panel.h"
#include "platform/graphics.h"
#include "platform/scratch.h"
#include "state/app_state.h"

namespace {

using namespace mirvolt;

// A picture with the variety of a photograph: smooth gradients through all
// 16 colours with a fine texture, so that most cells hold four or more
// colours. Multicolour pictures are drawn as pairs of equal screen pixels,
// the black-and-white one as single pixels of colour 0 or 1.
void DrawPanel(bool black_and_white) {
  InitGraph(DisplayMode::Colour16);
  SetCommodorePalette();
  uint32_t noise = 12345;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; x += black_and_white ? 1 : 2) {
      noise = noise * 1103515245u + 12345u;
      const int texture = static_cast<int>((noise >> 16) % 3);
      if (black_and_white) {
        PutPixel(PanelLeft + x, 44 + y, (x * y / 7 + texture) % 3 == 0 ? 1 : 0);
      } else {
        const int colour = (x / 24 + y / 20 + texture) % 16;
        PutPixel(PanelLeft + x, 44 + y, colour);
        PutPixel(PanelLeft + x + 1, 44 + y, colour);
      }
    }
}

// The scratch folder of one benchmark run.
struct ScratchFolder {
  ScratchFolder() { CreateScratchFolder(); }
  ~ScratchFolder() { RemoveScratchFolder(); }
};

void Multicolour(benchmark::State& state) {
  DrawPanel(false);
  MulticolourPicture picture;
  for (auto _ : state) {
    ConvertMulticolourPanel(picture);
    benchmark::DoNotOptimize(picture);
  }
}
BENCHMARK(Multicolour)->Unit(benchmark::kMicrosecond);

void MulticolourWithFiles(benchmark::State& state) {
  DrawPanel(false);
  ScratchFolder folder;
  for (auto _ : state)
    if (!ConvertMulticolour().ok()) state.SkipWithError("scratch files not written");
}
BENCHMARK(MulticolourWithFiles)->Unit(benchmark::kMicrosecond);

void Fli(benchmark::State& state) {
  DrawPanel(false);
  FliFileImage image;
  for (auto _ : state) {
    ConvertFliPanel(12, image);
    benchmark::DoNotOptimize(image);
  }
}
BENCHMARK(Fli)->Unit(benchmark::kMicrosecond);

void FliWithFiles(benchmark::State& state) {
  DrawPanel(false);
  ScratchFolder folder;
  App.FliOffset = 12;
  for (auto _ : state)
    if (!ConvertFli().ok()) state.SkipWithError("scratch file not written");
}
BENCHMARK(FliWithFiles)->Unit(benchmark::kMicrosecond);

void Hires(benchmark::State& state) {
  DrawPanel(true);
  CommodoreBitmap bitmap;
  for (auto _ : state) {
    ConvertHiresPanel(bitmap);
    benchmark::DoNotOptimize(bitmap);
  }
}
BENCHMARK(Hires)->Unit(benchmark::kMicrosecond);

void HiresWithFiles(benchmark::State& state) {
  DrawPanel(true);
  ScratchFolder folder;
  for (auto _ : state)
    if (!ConvertHires().ok()) state.SkipWithError("scratch file not written");
}
BENCHMARK(HiresWithFiles)->Unit(benchmark::kMicrosecond);

}  // namespace
