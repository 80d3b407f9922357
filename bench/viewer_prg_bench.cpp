// What making a viewer PRG costs a batch run: the program's bytes and the
// picture's data copied behind them, for each kind from a file as Save
// writes it.
#include <benchmark/benchmark.h>

#include <vector>

#include "commodore/picture_files.h"
#include "commodore/viewer_prg.h"

namespace {

void BM_MulticolourViewerPrg(benchmark::State& state) {
  const std::vector<uint8_t> koala =
      mirvolt::KoalaFile(mirvolt::CommodoreBitmap{}, mirvolt::ScreenMemory{},
                         mirvolt::ColourMemory{}, 0);
  for (auto _ : state) benchmark::DoNotOptimize(mirvolt::MakeMulticolourViewerPrg(koala));
}
BENCHMARK(BM_MulticolourViewerPrg);

void BM_FliViewerPrg(benchmark::State& state) {
  const std::vector<uint8_t> fli = mirvolt::FliFile(std::vector<uint8_t>(mirvolt::fli::Size));
  for (auto _ : state) benchmark::DoNotOptimize(mirvolt::MakeFliViewerPrg(fli));
}
BENCHMARK(BM_FliViewerPrg);

}  // namespace
