// How long a cancel takes to end a video export whose encoder has stopped reading without ending
// (its output on a stalled network share): from the cancel, set while the export's thread waits
// in a frame's write, until the frame has given up and the exporter's abort has killed and reaped
// the encoder and swept the unfinished file. The stand-in encoder is a shell script that sleeps
// (POSIX only). Reported as cancel_to_end_ms, the longest of the runs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include "editor/plugin_exporter.h"
#include "editor/plugin_host.h"
#include "editor/plugin_options.h"
#include "platform/path_ops.h"
#include "platform/paths.h"

namespace velmo {
namespace {

// Larger than a pipe's buffer: the frame's write waits on the encoder.
constexpr std::int32_t kW = 1920, kH = 1080;
// Long enough for the export's thread to be waiting in the write when the cancel comes.
constexpr auto kWaitBeforeCancel = std::chrono::milliseconds(200);

void BM_CancelAStalledEncoder(benchmark::State& state) {
#if defined(_WIN32)
  return state.SkipWithError("the stand-in encoder is a shell script");
#else
  const PluginHostTable host = MakePluginHostTable();
  PluginRecord record;
  if (!PluginRegistry::LoadOne(VELMO_MOVIQ, kPluginExporter, &host, record)) return state.SkipWithError("no moviq");
  const std::string folder = TempFolder() + PathSeparator();
  const std::string script = folder + "velmo_bench_stalled_encoder.sh";
  std::ofstream(script) << "#!/bin/sh\nexec sleep 600\n";
  chmod(script.c_str(), 0755);
  Image frame;
  if (frame.Resize(kW, kH) != kOk) return state.SkipWithError("out of memory");
  const auto* t = static_cast<const ExporterTable*>(record.table);
  double longest = 0.0;
  for (auto _ : state) {
    std::vector<PluginOptionValue> values = BuildPluginOptionValues(t->options(), t->optionCount());
    SetOptionText(values[2], script.c_str());
    std::atomic<std::uint8_t> cancel{0};
    PluginExporter exporter(&record, std::move(values), &cancel);
    if (exporter.Begin(folder + "velmo_bench_cancel.mp4", kW, kH, 24.0) != kOk)
      return state.SkipWithError("the stand-in did not start");
    std::chrono::steady_clock::time_point cancelled;
    std::thread canceller([&] {
      std::this_thread::sleep_for(kWaitBeforeCancel);
      cancelled = std::chrono::steady_clock::now();
      cancel.store(1);
    });
    const Status s = exporter.AddFrame(frame);
    if (s != kOk) exporter.Abort();
    const auto ended = std::chrono::steady_clock::now();
    canceller.join();
    if (s != kStatusCancelled) return state.SkipWithError("the frame was not cancelled");
    longest = std::max(longest, std::chrono::duration<double, std::milli>(ended - cancelled).count());
  }
  state.counters["cancel_to_end_ms"] = longest;
  static_cast<void>(RemoveFile(script));  // the bench's own stand-in script in its scratch folder: one left over is harmless
  reinterpret_cast<VelmoPluginShutdownFn>(FindExport(record.library, kExportShutdown))();
  UnloadDynamicLibrary(record.library);
#endif
}
BENCHMARK(BM_CancelAStalledEncoder)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
}  // namespace velmo
