// PNG encode and decode of a 1080p cel: time and bytes, with and without the smaller-files pass.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "bench/bench_status.h"
#include "io/png_io.h"
#include "paint/stroke_engine.h"

namespace velmo {
namespace {

Image DrawnCel() {
  Image cel(1920, 1080);
  BrushPreset pen;
  pen.radius = 6.0f;
  for (int line = 0; line < 40; ++line) {
    std::vector<StrokeSample> s;
    for (int i = 0; i < 60; ++i) {
      StrokeSample q;
      q.x = float(100 + i * 28);
      q.y = float(40 + line * 25 + 12.0 * std::sin(i * 0.3 + line));
      q.pressure = 0.7f;
      q.time = i * 0.01;
      s.push_back(q);
    }
    pen.color = BrushColorFromRgba(0xFF000000u | std::uint32_t(line * 6000));
    if (ReplayStroke(cel, pen, s) != kOk) {
      std::fprintf(stderr, "the fixture cel's stroke failed\n");
      std::abort();
    }
  }
  return cel;
}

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
