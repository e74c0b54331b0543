// Raster tools on full-size canvases: the gap-closing bucket fill, feather, grow and shrink of
// a selection on a 3840 x 2160 mask, and the transform tool's resampler on a 1080p cel.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "paint/bucket_fill.h"
#include "paint/image_transform.h"
#include "paint/selection_mask.h"

namespace velmo {
namespace {

constexpr std::int32_t kW = 3840;
constexpr std::int32_t kH = 2160;

// Line art over most of the canvas: a 3-pixel outline with a 4-pixel break around a field of
// ringed shapes, like a page of hand-drawn cels.
const Image& LineArt() {
  static const Image img = [] {
    Image a(kW, kH);
    auto ink = [&](std::int32_t x, std::int32_t y) { a.SetPixel(x, y, 0xFF000000u); };
    for (std::int32_t t = 0; t < 3; ++t) {
      for (std::int32_t x = 200; x <= kW - 200; ++x) {
        if (x < 1900 || x > 1903) ink(x, 200 + t);
        ink(x, kH - 200 - t);
      }
      for (std::int32_t y = 200; y <= kH - 200; ++y) {
        ink(200 + t, y);
        ink(kW - 200 - t, y);
      }
    }
    for (std::int32_t cy = 500; cy < kH - 400; cy += 450)
      for (std::int32_t cx = 600; cx < kW - 400; cx += 500)
        for (int k = 0; k < 2400; ++k) {
          const double angle = k * 2.0 * 3.14159265358979 / 2400.0;
          ink(cx + std::int32_t(std::lround(120 * std::cos(angle))), cy + std::int32_t(std::lround(120 * std::sin(angle))));
        }
    return a;
  }();
  return img;
}

void BM_GapFill(benchmark::State& state) {
  const Image& art = LineArt();
  FillOptions options;
  options.gapClose = 5;
  options.grow = std::int32_t(state.range(0));
  FillScratch scratch;
  std::vector<std::uint8_t> mask;
  PixelRect rect;
  for (auto _ : state) {
    const bool ok = FillWithGapClosing(art, 850, 725, options, mask, rect, &scratch);
    benchmark::DoNotOptimize(ok);
  }
  state.counters["region_px"] = double(std::int64_t(rect.x1 - rect.x0 + 1) * (rect.y1 - rect.y0 + 1));
}
BENCHMARK(BM_GapFill)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

// A click inside one small ring: the region is tiny, the canvas is not.
void BM_GapFillSmallRegion(benchmark::State& state) {
  const Image& art = LineArt();
  FillOptions options;
  options.gapClose = 5;
  FillScratch scratch;
  std::vector<std::uint8_t> mask;
  PixelRect rect;
  for (auto _ : state) benchmark::DoNotOptimize(FillWithGapClosing(art, 600, 500, options, mask, rect, &scratch));
}
BENCHMARK(BM_GapFillSmallRegion)->Unit(benchmark::kMillisecond);

// A disc of radius r in the middle of the canvas; r 0 selects the whole canvas.
SelectionMask DiscMask(std::int32_t r) {
  SelectionMask m;
  m.Resize(kW, kH);
  if (r == 0) {
    m.SelectAll();
    return m;
  }
  std::vector<std::uint8_t> bytes;
  const float cx = kW / 2.0f, cy = kH / 2.0f;
  std::vector<float> xy;
  for (int k = 0; k < 720; ++k) {
    const double a = k * 2.0 * 3.14159265358979 / 720.0;
    xy.push_back(cx + float(r * std::cos(a)));
    xy.push_back(cy + float(r * std::sin(a)));
  }
  SelectionMask::FillPolygon(bytes, kW, kH, xy.data(), 720);
  m.Combine(bytes.data(), kW, kH, kCombineReplace);
  return m;
}

template <typename Op>
void RunOnMask(benchmark::State& state, Op op) {
  const SelectionMask original = DiscMask(std::int32_t(state.range(0)));
  SelectionMask m = original;
  for (auto _ : state) {
    state.PauseTiming();
    m = original;
    state.ResumeTiming();
    op(m);
    benchmark::DoNotOptimize(m.coverage.data());
  }
}

void BM_Feather50(benchmark::State& state) { RunOnMask(state, [](SelectionMask& m) { m.Feather(50.0f); }); }
void BM_Grow100(benchmark::State& state) { RunOnMask(state, [](SelectionMask& m) { m.GrowShrink(100.0f); }); }
void BM_Shrink100(benchmark::State& state) { RunOnMask(state, [](SelectionMask& m) { m.GrowShrink(-100.0f); }); }
BENCHMARK(BM_Feather50)->Arg(300)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grow100)->Arg(300)->Arg(900)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Shrink100)->Arg(900)->Arg(0)->Unit(benchmark::kMillisecond);

// A 1080p cel drawn onto a 1080p target: a plain move, and a rotate-and-scale.
void BM_TransformImage1080p(benchmark::State& state) {
  static const Image cel = [] {
    Image c(1920, 1080);
    std::mt19937 rng(5);
    for (std::size_t i = 0; i < c.pixels.size(); i += 4) {
      const std::uint8_t a = std::uint8_t(rng());
      for (int k = 0; k < 3; ++k) c.pixels[i + k] = std::uint8_t(rng() % (std::uint32_t(a) + 1));
      c.pixels[i + 3] = a;
    }
    return c;
  }();
  FreeTransform t;
  t.pivotX = 960;
  t.pivotY = 540;
  t.offsetX = 13;
  t.offsetY = -7;
  if (state.range(0) == 1) {
    t.rotation = 0.3f;
    t.scaleX = 0.9f;
    t.scaleY = 1.1f;
  }
  Image target(1920, 1080);
  PixelRect written;
  for (auto _ : state) {
    TransformImage(target, cel, 0, 0, t, written);
    benchmark::DoNotOptimize(target.pixels.data());
  }
}
BENCHMARK(BM_TransformImage1080p)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmo
