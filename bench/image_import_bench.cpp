// The picture imports that run on a job behind the progress card, through the import action as
// the editor drives it (one call per 60 Hz interface frame until the job has landed): a 300-frame
// 320 x 240 animated GIF, and a 300-picture sequence of the same frames as PNG files, each decoded
// and fitted onto the default 1754 x 1240 film. Reports the whole import's wall time, the GIF's
// decode alone, the longest interface frame spent in the action (the landing one) and the
// frames fitted per second; with 1 thread and with every core (`threads` 0).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "editor/app_state.h"
#include "editor/default_film.h"
#include "editor/floating_pixels.h"
#include "editor/import_actions.h"
#include "io/gif_exporter.h"
#include "io/gif_io.h"
#include "io/ordered_pipeline.h"
#include "io/png_io.h"
#include "platform/path_ops.h"
#include "platform/paths.h"

namespace velmo {
namespace {

constexpr std::int32_t kFrames = 300, kGifW = 320, kGifH = 240;
constexpr std::int32_t kFilmW = 1754, kFilmH = 1240;

// A moving pattern: bars that drift with the frame number over a gradient, so every frame differs.
Image PatternFrame(std::int32_t n) {
  Image frame(kGifW, kGifH);
  for (std::int32_t y = 0; y < kGifH; ++y)
    for (std::int32_t x = 0; x < kGifW; ++x) {
      const std::uint32_t r = std::uint32_t(((x + n * 3) / 40) % 2 ? 230 : 30);
      const std::uint32_t g = std::uint32_t(y * 255 / kGifH);
      const std::uint32_t b = std::uint32_t((x + y + n) & 255);
      frame.SetPixel(x, y, 0xFF000000u | b << 16 | g << 8 | r);
    }
  return frame;
}

std::string Scratch(const char* name) { return TempFolder() + PathSeparator() + name; }

const std::string& Gif() {
  static const std::string path = [] {
    const std::string p = Scratch("velmo_image_import_bench.gif");
    GifExporter gif;
    if (gif.Begin(p, kGifW, kGifH, 24.0) != kOk) return std::string();
    for (std::int32_t i = 0; i < kFrames; ++i)
      if (gif.AddFrame(PatternFrame(i)) != kOk) return std::string();
    return gif.Finish() == kOk ? p : std::string();
  }();
  return path;
}

const std::string& Sequence() {
  static const std::string folder = [] {
    const std::string f = Scratch("velmo_image_import_bench_seq");
    static_cast<void>(MakeFolder(f));
    for (std::int32_t i = 0; i < kFrames; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "%cframe_%04d.png", PathSeparator(), i + 1);
      if (SavePng(f + name, PatternFrame(i)) != kOk) return std::string();
    }
    return f;
  }();
  return folder;
}

std::unique_ptr<AppState> DefaultFilm() {
  auto app = std::make_unique<AppState>();
  Document doc;
  if (BuildDefaultDocument(doc, kFilmW, kFilmH, 24.0f) != kOk) return nullptr;
  app->editor.AdoptDoc(std::move(doc));
  app->editor.activeLayer = 0;
  return app;
}

// One import through the action, called once per interface frame until the job has landed.
void RunImport(benchmark::State& state, bool gif) {
  const std::string& path = gif ? Gif() : Sequence();
  if (path.empty()) {
    state.SkipWithError("the file to import could not be made");
    return;
  }
  SetPipelineThreads(std::int32_t(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<AppState> app = DefaultFilm();
    if (!app) {
      state.SkipWithError("no default film");
      break;
    }
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    (gif ? app->requests.imports.importGifRequested : app->requests.imports.importSequenceRequested) = true;
    app->requests.imports.importPath = path;
    double longestMs = 0.0;
    do {
      const auto t0 = std::chrono::steady_clock::now();
      HandleImportRequests(*app, nullptr);
      const auto t1 = std::chrono::steady_clock::now();
      longestMs = std::max(longestMs, std::chrono::duration<double, std::milli>(t1 - t0).count());
      std::this_thread::sleep_until(t0 + std::chrono::microseconds(16667));  // a 60 Hz interface
    } while (app->sequenceJob);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    if (app->requests.floating.floatActive) CommitFloat(*app);
    MemoryStats cels;
    app->editor.document.CountCels(cels);
    state.counters["seconds"] = seconds;
    state.counters["frames_per_s"] = kFrames / seconds;
    state.counters["longest_ui_ms"] = longestMs;
    state.counters["cels_MB"] = double(cels.rasters) / 1048576.0;
    if (cels.liveCels < kFrames) {
      std::fprintf(stderr, "%d of %d frames landed: %s\n", cels.liveCels, kFrames,
                   app->requests.imports.importMessage.c_str());
      state.SkipWithError("not every frame landed");
      break;
    }
    app.reset();
    state.ResumeTiming();
  }
  SetPipelineThreads(0);
}

void BM_GifImportDefaultFilm(benchmark::State& state) { RunImport(state, true); }
void BM_SequenceImportDefaultFilm(benchmark::State& state) { RunImport(state, false); }

// The GIF's decode alone, on one thread as the job does it.
void BM_GifDecode(benchmark::State& state) {
  if (Gif().empty()) {
    state.SkipWithError("the GIF could not be made");
    return;
  }
  for (auto _ : state) {
    GifInfo info;
    std::vector<Image> frames;
    std::vector<std::int32_t> delays;
    if (LoadGifFrames(Gif(), info, frames, delays) != kOk || std::int32_t(frames.size()) != kFrames) {
      state.SkipWithError("the GIF did not decode");
      break;
    }
  }
}

BENCHMARK(BM_GifDecode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GifImportDefaultFilm)->Arg(1)->Arg(0)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SequenceImportDefaultFilm)->Arg(1)->Arg(0)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace velmo
