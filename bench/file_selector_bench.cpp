// How long the file selector takes to sort a large folder's names.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "ui/file_selector.h"

namespace {

// Names of 1 to 24 characters drawn from letters of both cases, digits and
// a few punctuation marks, many sharing their first characters, as the
// pictures of one folder often do.
std::vector<std::string> MakeNames(size_t count) {
  static constexpr char characters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-";
  std::mt19937 random(1984);
  std::uniform_int_distribution<size_t> pick(0, sizeof characters - 2);
  std::uniform_int_distribution<size_t> length(1, 24);
  static const std::string prefixes[] = {"", "IMG_", "koala_", "PIC"};
  std::vector<std::string> names;
  names.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    std::string name = prefixes[i % 4];
    for (size_t n = length(random); n > 0; --n) name += characters[pick(random)];
    names.push_back(std::move(name));
  }
  return names;
}

void BM_SortFileList(benchmark::State& state) {
  const auto unsorted = MakeNames(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    auto names = unsorted;
    state.ResumeTiming();
    mirvolt::SortFileList(names);
    benchmark::DoNotOptimize(names.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SortFileList)->Arg(1200)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
