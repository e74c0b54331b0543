// Video import of a 10-second 1920 x 1080 film at 24 fps (ffmpeg's test pattern, made when the
// benchmark starts) through the ffmpeg importer plug-in and the import action, drained once per
// "frame" of a 60 Hz UI loop. Reports frames landed per second; the longest UI frame spent in the
// action while frames land (the UI never waits for the decoder) and in the closing frame, which
// also lifts the landed block for placing; the most frames ever waiting in the queue; and peak
// memory beside what the landed cels themselves hold, which stays bounded by the queue whatever
// the length of the video.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "editor/app_state.h"
#include "editor/floating_pixels.h"
#include "editor/import_actions.h"
#include "editor/video_import.h"
#include "platform/paths.h"

namespace velmo {
namespace {

constexpr std::int32_t kW = 1920, kH = 1080, kSeconds = 10, kFps = 24;

// Resident set size now and at its peak, from /proc (0 where it does not exist).
std::uint64_t ProcBytes(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field, 0) == 0) return std::strtoull(line.c_str() + std::string(field).size(), nullptr, 10) * 1024;
  return 0;
}

std::string MakeClip() {
  const std::string path = TempFolder() + PathSeparator() + "velmo_video_import_bench.mp4";
  const std::string command = "ffmpeg -y -loglevel error -f lavfi -i testsrc=size=1920x1080:rate=24 -t " +
                              std::to_string(kSeconds) + " -pix_fmt yuv420p '" + path + "' >/dev/null 2>&1";
  return std::system(command.c_str()) == 0 ? path : std::string();
}

void BM_VideoImport1080p(benchmark::State& state) {
  static const std::string clip = MakeClip();
  if (clip.empty()) {
    state.SkipWithError("ffmpeg is not installed: no footage to import");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    auto app = std::make_unique<AppState>();
    app->pluginHostTable = MakePluginHostTable();
    PluginRecord record;
    if (!PluginRegistry::LoadOne(VELMO_VIDIN, kPluginImporter, &app->pluginHostTable, record)) {
      state.SkipWithError("the importer plug-in did not load");
      return;
    }
    app->pluginMenus.importerTable = static_cast<const ImporterTable*>(record.table);
    app->pluginMenus.importerLastError = record.lastError;
    Document doc(kW, kH);
    doc.fps = float(kFps);
    doc.AddLayer("video");
    doc.AddScene("SCENE 1");
    doc.AddCut("01", 1, 0);
    doc.RecountFrames();
    app->editor.AdoptDoc(std::move(doc));
    app->requests.videoImport.videoFrameCap = kSeconds * kFps;  // the whole clip, and no more than it holds
    const std::uint64_t rssBefore = ProcBytes("VmRSS:");
    state.ResumeTiming();

    const auto start = std::chrono::steady_clock::now();
    app->requests.imports.importVideoRequested = true;
    app->requests.imports.importPath = clip;
    double longestMs = 0.0;
    double closingMs = 0.0;
    std::size_t mostWaiting = 0;
    std::uint64_t peakOverhead = 0;
    do {
      const auto t0 = std::chrono::steady_clock::now();
      if (app->videoJob) mostWaiting = std::max(mostWaiting, app->videoJob->Waiting());
      HandleImportRequests(*app, nullptr);
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      // The last call also closes the job and lifts the landed block for placing.
      (app->videoJob ? longestMs : closingMs) = std::max(app->videoJob ? longestMs : closingMs, ms);
      MemoryStats cels;
      app->editor.document.CountCels(cels);
      const std::uint64_t rss = ProcBytes("VmRSS:");
      if (rss > rssBefore + cels.rasters) peakOverhead = std::max(peakOverhead, rss - rssBefore - cels.rasters);
      std::this_thread::sleep_until(t0 + std::chrono::microseconds(16667));  // a 60 Hz interface
    } while (app->videoJob);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    state.PauseTiming();
    if (app->requests.floating.floatActive) CommitFloat(*app);
    MemoryStats cels;
    app->editor.document.CountCels(cels);
    const std::int32_t landed = cels.liveCels;
    state.counters["frames"] = landed;
    state.counters["frames_per_s"] = landed / seconds;
    state.counters["longest_ui_ms"] = longestMs;
    state.counters["closing_ms"] = closingMs;
    state.counters["most_waiting"] = double(mostWaiting);
    state.counters["cels_MB"] = double(cels.rasters) / 1048576.0;
    state.counters["beyond_cels_MB"] = double(peakOverhead) / 1048576.0;
    state.counters["queue_cap_MB"] = double(kVideoQueueFrames + 1) * kW * kH * 4 / 1048576.0;
    if (landed != kSeconds * kFps) {
      std::fprintf(stderr, "%d of %d frames landed: %s\n", landed, kSeconds * kFps,
                   app->requests.videoImport.videoMessage.c_str());
      state.SkipWithError("not every frame landed");
      break;  // an errored run may not resume timing
    }
    app.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_VideoImport1080p)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace velmo
