// RenderFrame of a 1080p frame with ten layers (mixed blend modes, a clip group, index-coloured
// cels): the whole frame, a 256 x 256 dirty rectangle, and a memcpy of the same layer bytes
// measured in the same run as the bound the full frame is judged against. The Pool variants pass
// a worker pool as the canvas does; the others use RenderFrame's own threads (whole frames only).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/bench_status.h"
#include "model/document.h"
#include "paint/compositor.h"
#include "paint/compositor_pool.h"

namespace velmo {
namespace {

constexpr int kLayers = 10;

// Each layer paints bands covering about half the canvas, the rest stays transparent, as
// drawings do; every third cel is index-coloured over its painted pixels.
Document& Film() {
  static Document doc = [] {
    Document d(1920, 1080);
    Cut* cut = d.AddCut("01", 24, 0);
    const std::uint32_t swatch = d.palette.Add("ink", 0xFF3050A0u, 0);
    for (int l = 0; l < kLayers; ++l) {
      Layer* layer = d.AddLayer("L");
      layer->blend = l % 6;
      layer->opacity = l % 3 == 0 ? 1.0f : 0.8f;
      layer->clip = l == 5 || l == 6;
      Cel* cel = d.NewCel();
      const bool indexed = l % 3 == 1;
      if (indexed) (void)cel->indexPlane.Allocate(1920, 1080);
      for (int y = 0; y < 1080; ++y) {
        std::uint8_t* row = cel->raster.Row(y);
        for (int x = 0; x < 1920; ++x) {
          const bool painted = ((x / (40 + l * 7)) + (y / (30 + l * 5))) % 2 == 0;
          if (!painted) continue;
          const std::uint8_t a = std::uint8_t(l % 2 ? 255 : 160 + (x % 90));
          row[x * 4 + 0] = std::uint8_t((x * (l + 3)) % (a + 1));
          row[x * 4 + 1] = std::uint8_t((y * 5) % (a + 1));
          row[x * 4 + 2] = std::uint8_t((l * 40) % (a + 1));
          row[x * 4 + 3] = a;
          if (indexed && x % 5 != 0) cel->indexPlane.StoredRow(y)[x] = StoredSwatch(std::uint16_t(swatch));
        }
      }
      cut->Track(l)->Expose(0, cel->id);
    }
    return d;
  }();
  return doc;
}

void BM_RenderFrameFull(benchmark::State& state) {
  Document& doc = Film();
  Image target(1920, 1080);
  for (auto _ : state) {
    if (bench::Failed(state, RenderFrame(doc, 0, target), "RenderFrame")) break;
    benchmark::DoNotOptimize(target.pixels.data());
  }
}
BENCHMARK(BM_RenderFrameFull)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RenderFrameDirty256(benchmark::State& state) {
  Document& doc = Film();
  Image target(1920, 1080);
  const PixelRect rect{800, 400, 1055, 655};
  for (auto _ : state) {
    if (bench::Failed(state, RenderFrameEx(doc, 0, target, &rect), "RenderFrameEx")) break;
    benchmark::DoNotOptimize(target.pixels.data());
  }
}
BENCHMARK(BM_RenderFrameDirty256)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The canvas's way: the shell owns a pool whose workers sleep between renders.
void BM_RenderFrameFullPool(benchmark::State& state) {
  Document& doc = Film();
  Image target(1920, 1080);
  CompositorPool pool;
  for (auto _ : state) {
    if (bench::Failed(state, RenderFrameEx(doc, 0, target, nullptr, nullptr, &pool), "RenderFrameEx")) break;
    benchmark::DoNotOptimize(target.pixels.data());
  }
}
BENCHMARK(BM_RenderFrameFullPool)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RenderFrameDirty256Pool(benchmark::State& state) {
  Document& doc = Film();
  Image target(1920, 1080);
  const PixelRect rect{800, 400, 1055, 655};
  CompositorPool pool;
  for (auto _ : state) {
    if (bench::Failed(state, RenderFrameEx(doc, 0, target, &rect, nullptr, &pool), "RenderFrameEx")) break;
    benchmark::DoNotOptimize(target.pixels.data());
  }
}
BENCHMARK(BM_RenderFrameDirty256Pool)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_MemcpyLayerBytes(benchmark::State& state) {
  Document& doc = Film();
  std::vector<std::uint8_t> sink(std::size_t(1920) * 1080 * 4);
  for (auto _ : state) {
    for (int l = 0; l < kLayers; ++l) {
      const Image& src = doc.CelById(std::uint32_t(l))->raster;
      std::memcpy(sink.data(), src.pixels.data(), sink.size());
      benchmark::ClobberMemory();
    }
  }
}
BENCHMARK(BM_MemcpyLayerBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace velmo
