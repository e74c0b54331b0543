// Export of a 240-frame 1920 x 1080 film with 4 layers through the frame driver: to a PNG
// sequence and, through the video plug-in and ffmpeg, to an MP4. Reports frames per second and
// where the time went: compositing (summed over the threads) against the exporter's own calls,
// and how long the exporter sat waiting for a frame. The PNG sequence runs on one thread (the
// reference) and on eight.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "editor/export_frames.h"
#include "editor/plugin_exporter.h"
#include "editor/plugin_host.h"
#include "editor/plugin_options.h"
#include "io/png_sequence_exporter.h"
#include "platform/path_ops.h"
#include "platform/paths.h"

namespace velmo {
namespace {

constexpr std::int32_t kW = 1920, kH = 1080, kFrames = 240, kLayers = 4, kDrawings = 12;

// Four layers, each cycling through drawings of soft discs and bars over part of the canvas,
// with a moving camera; the background layer is opaque.
Document BuildFilm() {
  Document doc(kW, kH);
  doc.fps = 24.0f;
  for (std::int32_t l = 0; l < kLayers; ++l) doc.AddLayer("layer " + std::to_string(l));
  doc.AddScene("SCENE 1");
  Cut* cut = doc.AddCut("01", kFrames, 0);
  for (std::int32_t l = 0; l < kLayers; ++l)
    for (std::int32_t d = 0; d < kDrawings; ++d) {
      Cel* cel = doc.NewCel();
      Image& img = cel->raster;
      const std::int32_t cx = 200 + (d * 131 + l * 397) % (kW - 400), cy = 150 + (d * 71 + l * 211) % (kH - 300);
      for (std::int32_t y = 0; y < kH; ++y) {
        std::uint8_t* row = img.Row(y);
        for (std::int32_t x = 0; x < kW; ++x) {
          std::uint8_t* p = row + 4 * x;
          if (l == 0) {
            p[0] = std::uint8_t(x * 255 / kW), p[1] = std::uint8_t(y * 255 / kH), p[2] = std::uint8_t(90 + d * 8), p[3] = 255;
            continue;
          }
          const std::int32_t dx = x - cx, dy = y - cy;
          const std::int32_t r2 = dx * dx + dy * dy;
          if (r2 < 180 * 180 || ((x / 40 + y / 40 + d) % 9 == 0 && y > kH / 2)) {
            const std::uint8_t a = r2 < 170 * 170 ? 230 : 120;
            p[0] = std::uint8_t(a * (40 + 60 * l) / 255), p[1] = std::uint8_t(a * 90 / 255),
            p[2] = std::uint8_t(a * (200 - 40 * l) / 255), p[3] = a;
          }
        }
      }
      for (std::int32_t f = d * 2; f < kFrames; f += kDrawings * 2) {
        cut->Track(l)->Expose(f, cel->id);
        cut->Track(l)->Expose(f + 1, cel->id);
      }
    }
  doc.RecountFrames();
  return doc;
}

const Document& Film() {
  static const Document film = BuildFilm();
  return film;
}

void Report(benchmark::State& state, const ExportStats& s, double seconds) {
  const double work = s.composeSeconds + s.encodeSeconds;
  state.counters["fps"] = s.framesWritten / seconds;
  state.counters["compose_share"] = work > 0 ? s.composeSeconds / work : 0;
  state.counters["encode_share"] = work > 0 ? s.encodeSeconds / work : 0;
  state.counters["encoder_idle_s"] = s.encoderIdleSeconds;
  state.counters["compose_s"] = s.composeSeconds;
  state.counters["encode_s"] = s.encodeSeconds;
}

void BM_ExportPngSequence(benchmark::State& state) {
  const Document& doc = Film();
  setenv("VELMO_THREADS", std::to_string(state.range(0)).c_str(), 1);
  const std::string dir = TempFolder() + PathSeparator() + "velmo_bench_export_seq";
  for (auto _ : state) {
    static_cast<void>(RemoveTree(dir));
    PngSequenceExporter png;
    ExportStats stats;
    const auto t0 = std::chrono::steady_clock::now();
    if (ExportFrames(doc, png, dir, {}, nullptr, 100, 0, -1, &stats) != kOk) return state.SkipWithError("export failed");
    Report(state, stats, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  static_cast<void>(RemoveTree(dir));
  unsetenv("VELMO_THREADS");
}
BENCHMARK(BM_ExportPngSequence)->Arg(1)->Arg(8)->ArgName("threads")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_ExportMp4(benchmark::State& state) {
  const Document& doc = Film();
  const PluginHostTable host = MakePluginHostTable();
  PluginRecord record;
  if (!PluginRegistry::LoadOne(VELMO_MOVIQ, kPluginExporter, &host, record)) return state.SkipWithError("no moviq");
  const std::string mp4 = TempFolder() + PathSeparator() + "velmo_bench_export.mp4";
  for (auto _ : state) {
    const auto* t = static_cast<const ExporterTable*>(record.table);
    PluginExporter exporter(&record, BuildPluginOptionValues(t->options(), t->optionCount()));
    ExportStats stats;
    const auto t0 = std::chrono::steady_clock::now();
    const Status s = ExportFrames(doc, exporter, mp4, {}, nullptr, 100, 0, -1, &stats);
    if (s == kStatusNotFound) return state.SkipWithError("ffmpeg is not installed");
    if (s != kOk) return state.SkipWithError("export failed");
    Report(state, stats, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  static_cast<void>(RemoveFile(mp4));
  reinterpret_cast<VelmoPluginShutdownFn>(FindExport(record.library, kExportShutdown))();
  UnloadDynamicLibrary(record.library);
}
BENCHMARK(BM_ExportMp4)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
}  // namespace velmo
