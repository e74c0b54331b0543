// A full pen stroke through the editor on a 1920 x 1080 cel: from the first sample to the
// pushed command, with the copy-on-write of a shared cel and the capture of the undo patch.

#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/bench_status.h"
#include "editor/editor.h"
#include "model/document.h"
#include "paint/brush_preset.h"
#include "paint/stroke_engine.h"

namespace velmo {
namespace {

constexpr std::int32_t kW = 1920;
constexpr std::int32_t kH = 1080;

// One layer, one cut; a drawn cel on frames 0-1 and, when shared, again on frames 4-5.
void FreshFilm(Editor& ed, bool shared) {
  Document doc(kW, kH);
  doc.AddLayer("ink");
  doc.AddCut("01", 8, 0);
  Cel* cel = doc.NewCel("A1");
  cel->raster.Fill(0x80402010u);
  for (int f : {0, 1}) doc.CutAt(0)->Track(0)->Expose(f, cel->id);
  if (shared)
    for (int f : {4, 5}) doc.CutAt(0)->Track(0)->Expose(f, cel->id);
  ed.AdoptDoc(std::move(doc));
  ed.playhead = 0;
}

// What stroke input does from pen-down to pen-up: 120 samples over a 400 px curve.
Status PenStroke(Editor& ed, const BrushPreset& pen) {
  Cel* cel = ed.CelForDrawing();
  ed.beforeImage = cel->raster;
  StrokeSample s{600, 400, 0.4f, 0, 0, 0.0};
  if (const Status begun = ed.engine.Begin(cel->raster, pen, s); begun != kOk) return begun;
  for (int i = 1; i <= 120; ++i) {
    const float t = float(i) / 120.0f;
    s = {600 + 400 * t, 400 + 80 * std::sin(t * 6.0f), 0.4f + 0.6f * t, 0, 0, i * 0.008};
    ed.engine.AddSample(s);
  }
  std::int32_t r[4];
  const bool changed = ed.engine.End(r);
  ed.EndStroke(cel, changed, {r[0], r[1], r[2], r[3]}, "Paint Stroke", nullptr);
  return kOk;
}

void StrokeBench(benchmark::State& state, bool shared) {
  Editor ed;
  BrushPreset pen;
  pen.radius = 6.0f;
  std::uint64_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    FreshFilm(ed, shared);
    state.ResumeTiming();
    if (bench::Failed(state, PenStroke(ed, pen), "PenStroke")) break;
    benchmark::DoNotOptimize(ed.history.Count());
    bytes = ed.history.Held();
  }
  state.counters["undo_bytes_per_stroke"] = double(bytes);
  state.counters["whole_cel_bytes"] = double(std::uint64_t(kW) * kH * 4);
}

void BM_PenStrokeOnSharedCel(benchmark::State& state) { StrokeBench(state, true); }
void BM_PenStrokeOnOwnCel(benchmark::State& state) { StrokeBench(state, false); }

BENCHMARK(BM_PenStrokeOnSharedCel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PenStrokeOnOwnCel)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmo
