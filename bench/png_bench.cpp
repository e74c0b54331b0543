// PNG encode and decode of a 1080p cel: time and bytes, with and without the smaller-files pass.
#include <benchmark/benchmark.h>

#include "bench/bench_status.h"
#include "bench/drawn_cel.h"
#include "io/png_io.h"

namespace velmo {
namespace {

using bench::DrawnCel;

void BM_EncodePng(benchmark::State& state) {
  const Image cel = DrawnCel();
  SetSmallerPngFiles(state.range(0) != 0);
  std::vector<std::uint8_t> png;
  for (auto _ : state)
    if (bench::Failed(state, EncodePng(cel, png), "EncodePng")) break;
  state.counters["bytes"] = double(png.size());
  SetSmallerPngFiles(true);
}
BENCHMARK(BM_EncodePng)->Arg(0)->Arg(1)->ArgName("smaller")->Unit(benchmark::kMillisecond);

void BM_DecodePng(benchmark::State& state) {
  std::vector<std::uint8_t> png;
  if (bench::Failed(state, EncodePng(DrawnCel(), png), "EncodePng")) return;
  Image out;
  for (auto _ : state)
    if (bench::Failed(state, DecodePng(png.data(), png.size(), out), "DecodePng")) break;
  state.counters["bytes"] = double(png.size());
}
BENCHMARK(BM_DecodePng)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmo
