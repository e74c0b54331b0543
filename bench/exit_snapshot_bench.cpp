// The snapshot an exit that keeps unsaved work writes, for a film like a long animated GIF
// imported into the default film: 300 drawings of 320 x 240 fitted to 1754 x 1240 (colour bars, a
// gradient and a moving box, scaled up smoothly). First: the exit of a run whose autosave never
// wrote (autosave off). Repeat: the exit right after a snapshot of the same film, which reuses
// every drawing that snapshot encoded; RepeatOneChanged: the same after one drawing changed.
// Beside them the same film saved as the user's Save writes it. BySizeAndCores: the first write
// for films of 30, 100 and 300 of those drawings on one, two and four threads (what an exit
// that was never autosaved costs by film size and cores; VELMO_THREADS is what the program reads).
// Each of those figures carries the machine's load over the last minute ("load1", where the
// system tells it): on a shared machine pin the run to as many cores as threads (taskset -c 0-3).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/bench_film.h"
#include "io/autosave.h"
#include "io/cel_entry_cache.h"
#include "io/project_cel_entries.h"
#include "io/ordered_pipeline.h"
#include "io/project_io.h"
#include "platform/path_ops.h"

namespace velmo {
namespace {

constexpr int kDrawings = 300;
constexpr int kSourceW = 320, kSourceH = 240;

// One frame of the small source, straight RGBA.
std::vector<std::uint8_t> SourceFrame(int f) {
  static const std::uint8_t kBars[7][3] = {{192, 192, 192}, {192, 192, 0}, {0, 192, 192}, {0, 192, 0},
                                           {192, 0, 192},   {192, 0, 0},   {0, 0, 192}};
  std::vector<std::uint8_t> px(std::size_t(kSourceW) * kSourceH * 4);
  for (int y = 0; y < kSourceH; ++y)
    for (int x = 0; x < kSourceW; ++x) {
      std::uint8_t* p = &px[(std::size_t(y) * kSourceW + x) * 4];
      if (y < kSourceH * 2 / 3) {
        const std::uint8_t* c = kBars[x * 7 / kSourceW];
        p[0] = c[0], p[1] = c[1], p[2] = c[2];
      } else {
        p[0] = std::uint8_t((x + f * 3) & 255), p[1] = std::uint8_t((y * 2 + f) & 255), p[2] = std::uint8_t((x ^ y) & 255);
      }
      const int bx = (f * 4) % kSourceW, by = 40 + (f % 60);
      if (x >= bx && x < bx + 30 && y >= by && y < by + 30) p[0] = 255, p[1] = 255, p[2] = 255;
      p[3] = 255;
    }
  return px;
}

// The source fitted into the film's height, centred, scaled up bilinearly.
void FitInto(const std::vector<std::uint8_t>& src, Image& out) {
  const int h = out.height, w = kSourceW * h / kSourceH, left = (out.width - w) / 2;
  for (int y = 0; y < h; ++y) {
    const float sy = std::max(0.0f, (float(y) + 0.5f) * kSourceH / float(h) - 0.5f);
    const int y0 = std::min(int(sy), kSourceH - 1), y1 = std::min(y0 + 1, kSourceH - 1);
    const float fy = sy - float(y0);
    std::uint8_t* row = out.Row(y);
    for (int x = 0; x < w; ++x) {
      const float sx = std::max(0.0f, (float(x) + 0.5f) * kSourceW / float(w) - 0.5f);
      const int x0 = std::min(int(sx), kSourceW - 1), x1 = std::min(x0 + 1, kSourceW - 1);
      const float fx = sx - float(x0);
      for (int c = 0; c < 4; ++c) {
        const auto at = [&](int xx, int yy) { return float(src[(std::size_t(yy) * kSourceW + xx) * 4 + c]); };
        const float v = (at(x0, y0) * (1 - fx) + at(x1, y0) * fx) * (1 - fy) + (at(x0, y1) * (1 - fx) + at(x1, y1) * fx) * fy;
        row[std::size_t(left + x) * 4 + c] = std::uint8_t(v + 0.5f);
      }
    }
  }
}

struct GifFilm {
  Document doc{1754, 1240};
  explicit GifFilm(int drawings = kDrawings) {
    doc.AddLayer("gif");
    Cut* cut = doc.AddCut("01", drawings, 0);
    for (int i = 0; i < drawings; ++i) {
      Cel* cel = doc.NewCel("gif-" + std::to_string(i + 1));
      static_cast<void>(cel->raster.Resize(doc.width, doc.height));
      FitInto(SourceFrame(i), cel->raster);
      cut->Track(0)->Expose(i, cel->id);
    }
    doc.RecountFrames();
  }
};

GifFilm& TheGifFilm() {
  static GifFilm film;
  return film;
}

constexpr ExitWait kNoLimit{1e6, 1e6};

// One film of the asked size at a time (300 drawings take 2.6 GB): the next size replaces it.
const Document& FilmOfSize(int drawings) {
  static std::unique_ptr<GifFilm> film;
  static int size = 0;
  if (drawings == kDrawings) {
    film.reset();
    size = 0;
    return TheGifFilm().doc;
  }
  if (size != drawings) {
    film.reset();
    film = std::make_unique<GifFilm>(drawings);
    size = drawings;
  }
  return film->doc;
}

// The system's load over the last minute, or -1 where it does not tell it.
double LoadOverLastMinute() {
  std::ifstream loadavg("/proc/loadavg");
  double load = -1;
  if (!(loadavg >> load)) return -1;
  return load;
}

// Args: drawings, threads. Each run writes into a fresh folder, as an exit never autosaved does.
void BM_ExitSnapshotBySizeAndCores(benchmark::State& state) {
  const Document& film = FilmOfSize(int(state.range(0)));
  SetPipelineThreads(std::int32_t(state.range(1)));
  for (auto _ : state) {
    state.PauseTiming();
    const bench::BenchFolder folder("velmo-exit-snapshot-bench");
    Autosaver saver(folder.path);
    state.ResumeTiming();
    if (saver.WriteBeforeExit(film, "", kNoLimit) != kOk) state.SkipWithError("the snapshot failed");
    state.PauseTiming();
    state.counters["MB"] = double(FileSize(saver.ArchivePath())) / 1e6;
    state.counters["load1"] = LoadOverLastMinute();
    state.ResumeTiming();
  }
  SetPipelineThreads(0);
}
BENCHMARK(BM_ExitSnapshotBySizeAndCores)
    ->ArgNames({"drawings", "threads"})
    ->ArgsProduct({{30, 100, 300}, {1, 2, 4}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

void BM_ExitSnapshotFirst(benchmark::State& state) {
  GifFilm& film = TheGifFilm();
  for (auto _ : state) {
    state.PauseTiming();
    const bench::BenchFolder folder("velmo-exit-snapshot-bench");
    Autosaver saver(folder.path);
    state.ResumeTiming();
    if (saver.WriteBeforeExit(film.doc, "", kNoLimit) != kOk) state.SkipWithError("the snapshot failed");
    state.PauseTiming();
    state.counters["MB"] = double(FileSize(saver.ArchivePath())) / 1e6;
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ExitSnapshotFirst)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_ExitSnapshotRepeat(benchmark::State& state) {
  GifFilm& film = TheGifFilm();
  const bench::BenchFolder folder("velmo-exit-snapshot-bench");
  Autosaver saver(folder.path);
  if (saver.WriteBeforeExit(film.doc, "", kNoLimit) != kOk) state.SkipWithError("the first snapshot failed");
  for (auto _ : state)
    if (saver.WriteBeforeExit(film.doc, "", kNoLimit) != kOk) state.SkipWithError("the snapshot failed");
  state.counters["reused"] = saver.EntryCache().Reused();
  state.counters["encoded"] = saver.EntryCache().Missed();
}
BENCHMARK(BM_ExitSnapshotRepeat)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The repeat write after one drawing changed since the last snapshot: that one is encoded again.
void BM_ExitSnapshotRepeatOneChanged(benchmark::State& state) {
  GifFilm& film = TheGifFilm();
  const bench::BenchFolder folder("velmo-exit-snapshot-bench");
  Autosaver saver(folder.path);
  if (saver.WriteBeforeExit(film.doc, "", kNoLimit) != kOk) state.SkipWithError("the first snapshot failed");
  Image& changed = film.doc.cels[std::size_t(kDrawings / 2)]->raster;
  const std::uint32_t was = changed.GetPixel(0, 0);
  changed.SetPixel(0, 0, PackRgba(1, 2, 3, 255));
  for (auto _ : state)
    if (saver.WriteBeforeExit(film.doc, "", kNoLimit) != kOk) state.SkipWithError("the snapshot failed");
  changed.SetPixel(0, 0, was);
  state.counters["reused"] = saver.EntryCache().Reused();
  state.counters["encoded"] = saver.EntryCache().Missed();
}
BENCHMARK(BM_ExitSnapshotRepeatOneChanged)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// What a repeat snapshot pays per unchanged drawing (its key) beside what it saves (its encode),
// on one core.
void BM_OneDrawingKey(benchmark::State& state) {
  const Cel& cel = *TheGifFilm().doc.cels[0];
  std::uint64_t key = 0;
  for (auto _ : state) key ^= CelContentKey(cel, DeflateEffort::kQuick);
  benchmark::DoNotOptimize(key);
}
BENCHMARK(BM_OneDrawingKey)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OneDrawingEncode(benchmark::State& state) {
  const Cel& cel = *TheGifFilm().doc.cels[0];
  EncodedCelEntries entries;
  for (auto _ : state)
    if (EncodeCelEntries(cel, entries, DeflateEffort::kQuick) != kOk) state.SkipWithError("the encode failed");
}
BENCHMARK(BM_OneDrawingEncode)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference: the same film written as a user's Save writes it.
void BM_SaveAsTheUserSaves(benchmark::State& state) {
  GifFilm& film = TheGifFilm();
  const bench::BenchFolder folder("velmo-exit-snapshot-bench");
  const std::string path = folder.File("film.velmo");
  for (auto _ : state)
    if (SaveProject(film.doc, path, nullptr) != kOk) state.SkipWithError("the save failed");
  state.counters["MB"] = double(FileSize(path)) / 1e6;
}
BENCHMARK(BM_SaveAsTheUserSaves)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
}  // namespace velmo
