// What a viewer PRG and a disk image cost a picture once it is converted:
// the viewer made from a Koala file, and a disk filled with viewers.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "commodore/d64.h"
#include "commodore/viewer_prg.h"

namespace {

std::vector<uint8_t> KoalaBytes() {
  std::vector<uint8_t> file(10003);
  file[0] = 0x00;
  file[1] = 0x60;
  for (size_t i = 2; i < file.size(); ++i) file[i] = static_cast<uint8_t>(i * 37 + i / 256);
  return file;
}

void BM_ViewerPrgOfAKoalaFile(benchmark::State& state) {
  const std::vector<uint8_t> koala = KoalaBytes();
  for (auto _ : state) {
    mirvolt::PrgResult prg = mirvolt::MakeViewerPrg(mirvolt::ViewerKind::Koala, koala);
    benchmark::DoNotOptimize(prg.bytes.data());
  }
}
BENCHMARK(BM_ViewerPrgOfAKoalaFile)->Unit(benchmark::kMicrosecond);

// A disk of as many Koala viewers as fit, each added as the batch adds it.
void BM_DiskFilledWithKoalaViewers(benchmark::State& state) {
  const mirvolt::PrgResult prg = mirvolt::MakeViewerPrg(mirvolt::ViewerKind::Koala, KoalaBytes());
  if (!prg.ok()) {
    state.SkipWithError(prg.error.c_str());
    return;
  }
  int files = 0;
  for (auto _ : state) {
    mirvolt::D64Disk disk = mirvolt::NewD64Disk("PICTURES", "MV");
    files = 0;
    while (mirvolt::AddD64File(disk, "P" + std::to_string(files), prg.bytes).empty()) ++files;
    benchmark::DoNotOptimize(disk.image.data());
  }
  state.counters["viewers"] = files;
}
BENCHMARK(BM_DiskFilledWithKoalaViewers)->Unit(benchmark::kMicrosecond);

}  // namespace
