// Saving and opening the 200-cel 1080p film through the file jobs, driven as the interface
// drives them: the request set in a frame, then one `ServeFrameActions` per ~16.7 ms frame until
// the job has been collected. Prints each repeat, the best times and the worst stalls:
//   save: seconds from the request to the frame that collects the finished job, and the longest
//         single frame's action call while the save ran (the interface's stall);
//   open: seconds from the request to the frame that adopts the film, the first composite of the
//         adopted film (the first frame shown), and the longest frame call of the open.
// Then open and restore (the Recovered Work dialog's Restore of the same film as the crash
// snapshot) side by side with the cel pipeline at 1 and at 8 threads: seconds from the request to
// the frame that adopts the film, and the longest frame call meanwhile.
//
//   velmo_bench_file_jobs [--cels N] [--repeats R]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "app/canvas_composite.h"
#include "app/frame_actions.h"
#include "bench/bench_film.h"
#include "editor/app_state.h"
#include "editor/file_jobs.h"
#include "io/ordered_pipeline.h"

namespace velmo::bench {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kFrame = std::chrono::microseconds(16667);

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double LoadAverage() {
  double load[1] = {0.0};
  return getloadavg(load, 1) == 1 ? load[0] : -1.0;
}

struct FrameLoop {
  int frames = 0;
  double longestCall = 0.0;      // the longest ServeFrameActions call
  double longestMiddle = 0.0;    // the same, leaving out the frames that start and collect the job
  double untilCollected = 0.0;   // request to the end of the frame that collected the job
};

// Frames at ~60 per second until `running` turns false; the request is already set.
template <typename Running>
FrameLoop RunFrames(AppState& app, Running running) {
  FrameLoop loop;
  const Clock::time_point start = Clock::now();
  Clock::time_point next = start;
  for (int guard = 0; guard < 60 * 600; ++guard) {
    const Clock::time_point t0 = Clock::now();
    ServeFrameActions(app, nullptr);
    const Clock::time_point t1 = Clock::now();
    const double call = Seconds(t1 - t0);
    ++loop.frames;
    loop.longestCall = std::max(loop.longestCall, call);
    const bool still = running();
    if (loop.frames > 1 && still) loop.longestMiddle = std::max(loop.longestMiddle, call);
    if (!still && loop.frames > 1) {
      loop.untilCollected = Seconds(t1 - start);
      break;
    }
    next += kFrame;
    std::this_thread::sleep_until(next);
  }
  return loop;
}

int Run(int argc, char** argv) {
  int cels = 200, repeats = 3;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--cels" && i + 1 < argc) cels = std::max(1, std::atoi(argv[++i]));
    else if (a == "--repeats" && i + 1 < argc) repeats = std::max(1, std::atoi(argv[++i]));
    else if (a.rfind("--benchmark", 0) == 0) continue;
    else {
      std::fprintf(stderr, "usage: %s [--cels N] [--repeats R]\n", argv[0]);
      return 2;
    }
  }
  BenchFolder folder("velmo-file-jobs-bench");
  const std::string path = folder.File("film.velmo");
  auto app = std::make_unique<AppState>();
  app->recentProjectsFile = folder.File("recent.txt");
  app->autosaver.UseFolder(folder.path);
  app->autosaver.Configure(false, 8.0, 30.0);  // no autosave writes beside the timed jobs
  {
    Document doc(1920, 1080);
    FillBenchFilm(doc, cels);
    if (!ReplaceDocument(*app, std::move(doc))) return 1;
  }
  std::printf("file jobs: %d cels 1920x1080, %u cores, frames every 16.7 ms, best of %d\n", cels,
              std::thread::hardware_concurrency(), repeats);

  FrameLoop bestSave, bestOpen;
  double bestFirstFrame = 1e300, bestShown = 1e300;
  double worstSaveStall = 0.0, worstSaveFrame = 0.0, worstOpenFrame = 0.0;  // over every repeat
  for (int r = 0; r < repeats; ++r) {
    app->projectPath = path;  // a known path: Save asks no dialog
    app->requests.file.saveRequested = true;
    const double load = LoadAverage();
    const FrameLoop save = RunFrames(*app, [&] { return app->saveJob != nullptr; });
    if (app->projectPath != path || app->Unsaved()) {
      std::fprintf(stderr, "the save failed\n");
      return 1;
    }
    std::printf("save: %6.2f s over %4d frames; longest frame call %7.3f ms (while running %7.3f ms); load %.2f\n",
                save.untilCollected, save.frames, save.longestCall * 1e3, save.longestMiddle * 1e3, load);
    if (r == 0 || save.untilCollected < bestSave.untilCollected) bestSave = save;
    worstSaveStall = std::max(worstSaveStall, save.longestMiddle);
    worstSaveFrame = std::max(worstSaveFrame, save.longestCall);

    app->requests.file.openPath = path;
    const double openLoad = LoadAverage();
    const Clock::time_point asked = Clock::now();
    const FrameLoop open = RunFrames(*app, [&] { return app->openJob != nullptr; });
    if (app->editor.document.CelSlotCount() < cels) {
      std::fprintf(stderr, "the open failed\n");
      return 1;
    }
    // The first frame shown: the adopted film's current frame composited whole.
    CompositeMemory memory;
    const Clock::time_point c0 = Clock::now();
    CompositeCanvas(*app, memory, nullptr);
    const Clock::time_point c1 = Clock::now();
    const double firstFrame = Seconds(c1 - c0);
    const double shown = Seconds(c1 - asked);
    std::printf("open: %6.2f s over %4d frames; first composite %7.3f ms; first frame shown %6.2f s after the "
                "request; longest frame call %7.3f ms (while running %7.3f ms); load %.2f\n",
                open.untilCollected, open.frames, firstFrame * 1e3, shown, open.longestCall * 1e3,
                open.longestMiddle * 1e3, openLoad);
    if (r == 0 || open.untilCollected < bestOpen.untilCollected) bestOpen = open;
    worstOpenFrame = std::max(worstOpenFrame, open.longestCall);
    bestFirstFrame = std::min(bestFirstFrame, firstFrame);
    bestShown = std::min(bestShown, shown);
  }
  std::printf("best: save %.2f s, open %.2f s, first frame shown %.2f s after the open request (composite %.3f ms)\n",
              bestSave.untilCollected, bestOpen.untilCollected, bestShown, bestFirstFrame * 1e3);
  std::printf("worst over the repeats: frame call while a save ran %.3f ms (%.3f ms with the frames that start and "
              "collect it); any frame of an open %.3f ms\n",
              worstSaveStall * 1e3, worstSaveFrame * 1e3, worstOpenFrame * 1e3);

  // Open beside restore, both read by the same file job, at a fixed number of pipeline threads.
  for (const int threads : {1, 8}) {
    SetPipelineThreads(threads);
    FrameLoop best[2];
    for (int r = 0; r < repeats; ++r) {
      for (int restore = 0; restore < 2; ++restore) {
        if (restore) {
          std::error_code ec;
          std::filesystem::copy_file(path, app->autosaver.PendingArchivePath(),
                                     std::filesystem::copy_options::overwrite_existing, ec);
          if (ec) return 1;
          app->requests.file.recoverRequested = true;
        } else {
          app->requests.file.skipUnsavedPrompt = true;  // the restored film is unsaved: no question
          app->requests.file.openPath = path;
        }
        const FrameLoop loop = RunFrames(*app, [&] { return app->openJob != nullptr; });
        if (app->editor.document.CelSlotCount() < cels || (restore && app->autosaver.PendingRecoveryExists())) {
          std::fprintf(stderr, "the %s failed\n", restore ? "restore" : "open");
          return 1;
        }
        if (r == 0 || loop.untilCollected < best[restore].untilCollected) best[restore] = loop;
      }
    }
    std::printf("%d thread%s: open %.2f s (longest frame call %.3f ms), restore %.2f s (longest frame call %.3f ms)\n",
                threads, threads == 1 ? " " : "s", best[0].untilCollected, best[0].longestCall * 1e3,
                best[1].untilCollected, best[1].longestCall * 1e3);
  }
  SetPipelineThreads(0);
  app->autosaver.Clear();
  return 0;
}

}  // namespace
}  // namespace velmo::bench

int main(int argc, char** argv) { return velmo::bench::Run(argc, argv); }
