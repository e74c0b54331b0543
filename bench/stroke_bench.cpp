// Per-sample cost of drawing: a recorded ~400-sample scribble replayed with every brush mode at
// 1080p and 4K, each sample followed by the live preview's composite. Two preview strategies:
// the whole dirty box recomposited onto a restored copy, and only the dabs since the last frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "bench/bench_status.h"
#include "model/image.h"
#include "paint/brush_tip.h"
#include "paint/stroke_engine.h"

namespace velmo {
namespace {

// A looping scribble over about half the canvas, sampled at 200 Hz.
std::vector<StrokeSample> Scribble(std::int32_t w, std::int32_t h) {
  std::vector<StrokeSample> s;
  for (int i = 0; i < 400; ++i) {
    const double t = i / 200.0;
    StrokeSample q;
    q.x = float(w * (0.5 + 0.25 * std::sin(t * 5.1)) + 30.0 * std::sin(t * 37.0));
    q.y = float(h * (0.5 + 0.25 * std::sin(t * 3.7 + 1.0)) + 30.0 * std::cos(t * 41.0));
    q.pressure = float(0.6 + 0.4 * std::sin(t * 9.0));
    q.tiltX = 0.3f;
    q.time = t;
    s.push_back(q);
  }
  return s;
}

void CopyRect(const Image& from, Image& to, const PixelRect& r) {
  if (r.Empty()) return;
  const std::size_t bytes = std::size_t(r.x1 - r.x0 + 1) * 4;
  for (std::int32_t y = r.y0; y <= r.y1; ++y)
    std::memcpy(to.Row(y) + std::size_t(r.x0) * 4, from.Row(y) + std::size_t(r.x0) * 4, bytes);
}

void BM_ReplayStrokeWithPreview(benchmark::State& state) {
  const std::int32_t w = std::int32_t(state.range(0)), h = std::int32_t(state.range(1));
  const std::int32_t mode = std::int32_t(state.range(2));
  const bool incremental = state.range(3) != 0;
  Image cel(w, h);
  for (std::int32_t y = 0; y < h; ++y)  // half the cel painted, so marker and smudge have paint
    std::memset(cel.Row(y), y % 64 < 32 ? 0xC0 : 0x00, std::size_t(w / 2) * 4);
  static const BrushTip paper = MakeNoiseTip(256, 782069);
  BrushPreset brush;
  brush.mode = mode;
  brush.radius = 16.0f;
  brush.flow = 0.6f;
  brush.textureImage = &paper;
  brush.textureStrength = 0.3f;
  const std::vector<StrokeSample> samples = Scribble(w, h);
  Image target = cel;
  Image preview = cel;
  StrokeEngine engine;
  for (auto _ : state) {
    if (bench::Failed(state, engine.Begin(target, brush, samples[0]), "StrokeEngine::Begin")) break;
    for (std::size_t i = 1; i < samples.size(); ++i) {
      engine.AddSample(samples[i]);
      if (incremental) {
        const PixelRect r = engine.TakeRecentRect();
        CopyRect(cel, preview, r);
        engine.CompositeRect(preview, r);
      } else {
        std::int32_t d[4];
        engine.DirtyRect(d);
        CopyRect(cel, preview, PixelRect{d[0], d[1], d[2], d[3]});
        engine.Composite(preview);
      }
    }
    engine.Reset();
    benchmark::DoNotOptimize(preview.pixels.data());
  }
  state.counters["per_sample"] = benchmark::Counter(double(samples.size() - 1),
                                                       benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}

void Args(benchmark::internal::Benchmark* b) {
  for (int incremental : {0, 1})
    for (auto size : {std::pair{1920, 1080}, std::pair{3840, 2160}})
      for (int mode = 0; mode <= 4; ++mode) b->Args({size.first, size.second, mode, incremental});
  b->ArgNames({"w", "h", "mode", "incremental"})->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_ReplayStrokeWithPreview)->Apply(Args);

}  // namespace
}  // namespace velmo
