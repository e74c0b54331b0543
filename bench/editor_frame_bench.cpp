// The running editor's frame while a pen stroke is drawn: a 1920 x 1080 film of ten layers, a
// 400-sample stroke fed four samples a frame, each frame timed whole (input, composite, upload,
// drawing, present) on a hidden window. Run under a display (xvfb-run); without one it skips.
// Reported per stroke: the median and 99th-percentile frame time and the bytes uploaded to the
// GPU per frame next to what a whole-canvas upload would cost.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/frame_context.h"
#include "app/gui/run_frame.h"
#include "model/cut.h"
#include "platform/interface_backend.h"

namespace velmo {
namespace {

constexpr std::int32_t kW = 1920, kH = 1080, kLayers = 10, kSamples = 400, kPerFrame = 4;

// Ten layers of half-transparent shapes, so the composite has real work on every pixel.
Document TenLayerFilm() {
  Document doc(kW, kH);
  Cut* cut = nullptr;
  for (int l = 0; l < kLayers; ++l) doc.AddLayer("layer " + std::to_string(l));
  cut = doc.AddCut("01", 24, 0);
  for (int l = 0; l < kLayers; ++l) {
    Cel* cel = doc.NewCel();
    for (std::int32_t y = 0; y < kH; ++y)
      for (std::int32_t x = (l * 97) % 300; x < kW; x += 3)
        cel->raster.SetPixel(x, y, PackRgba(std::uint8_t(l * 20), 90, 140, std::uint8_t(40 + l * 10)));
    cut->Track(l)->Expose(0, cel->id);
  }
  doc.RecountFrames();
  return doc;
}

struct Session {
  std::unique_ptr<AppState> app;
  std::unique_ptr<Window> window;
  std::unique_ptr<Renderer> renderer;
  FrameContext ctx;

  bool Open() {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    app = std::make_unique<AppState>();
    app->editor.AdoptDoc(TenLayerFilm());
    app->editor.activeLayer = kLayers - 1;
    app->pen.radius = 12.0f;
    WindowCallbacks callbacks;
    if (CreatePlatformWindow("velmo bench", 1600, 1000, callbacks, window) != kOk) return false;
    renderer = CreatePlatformRenderer();
    if (renderer->Init(window->NativeHandle(), window->Width(), window->Height()) != kOk) return false;
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    if (InitInterfaceBackends(*window, *renderer) != kOk) return false;
    ctx.app = app.get();
    ctx.window = window.get();
    ctx.renderer = renderer.get();
    ctx.pixelWidth = -1;
    ctx.pool = std::make_unique<CompositorPool>();
    ctx.chrome = [](FrameContext& c) { c.app->requests.view.canvasRect = {0, 0, float(c.logicalWidth), float(c.logicalHeight)}; };
    return true;
  }
  ~Session() {
    if (ImGui::GetCurrentContext()) {
      ShutdownInterfaceBackends();
      ImGui::DestroyContext();
    }
    renderer.reset();
    window.reset();
  }
};

void BM_FrameWhileDrawing(benchmark::State& state) {
  Session s;
  if (!s.Open()) {
    state.SkipWithError("no display and graphics device (run under xvfb-run)");
    return;
  }
  for (int i = 0; i < 3; ++i) static_cast<void>(RunFrame(s.ctx));  // first full composite and upload
  std::vector<double> frameMs;
  double uploaded = 0.0;
  std::int64_t frames = 0;
  for (auto _ : state) {
    for (int i = 0; i < kSamples; i += kPerFrame) {
      for (int k = i; k < std::min(kSamples, i + kPerFrame); ++k) {
        PointerEvent e;
        e.kind = k == 0 ? PointerKind::kDown : k == kSamples - 1 ? PointerKind::kUp : PointerKind::kMove;
        e.source = PointerSource::kPen;
        const float u = float(k) / float(kSamples - 1);
        e.x = 200.0f + 1100.0f * u;
        e.y = 450.0f + 250.0f * float(std::sin(u * 9.0f));
        e.pressure = 0.4f + 0.5f * u;
        e.time = 0.004 * k;
        s.ctx.pointerQueue.push_back(e);
      }
      const auto t0 = std::chrono::steady_clock::now();
      static_cast<void>(RunFrame(s.ctx));
      frameMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
      uploaded += double(s.renderer->UploadedBytes());
      ++frames;
    }
  }
  if (std::getenv("VELMO_BENCH_TRACE")) {
    for (std::size_t i = 0; i < frameMs.size(); ++i)
      if (frameMs[i] > 12.0) std::fprintf(stderr, "frame %zu of stroke %zu: %.1f ms\n", i % (kSamples / kPerFrame), i / (kSamples / kPerFrame), frameMs[i]);
  }
  std::sort(frameMs.begin(), frameMs.end());
  state.counters["median_ms"] = frameMs[frameMs.size() / 2];
  state.counters["p99_ms"] = frameMs[std::min(frameMs.size() - 1, frameMs.size() * 99 / 100)];
  state.counters["upload_KB_per_frame"] = uploaded / double(frames) / 1024.0;
  state.counters["whole_canvas_KB"] = double(kW) * kH * 4 / 1024.0;
}
BENCHMARK(BM_FrameWhileDrawing)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace velmo
