// The timeline panel's pass on a private interface context without a window (the draw data is
// built and thrown away): a film of 20 layers at 3000 and at 300 frames, so the cost can be seen
// to follow the visible columns rather than the film's length; then the animatic band with its
// thumbnails, both warm (every picture cached) and cold (each pass renders the frame's budget of
// new pictures on the processor).
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <memory>
#include <string>

#include "app/thumbnail_cache.h"
#include "editor/app_state.h"
#include "tests/app/fake_renderer.h"
#include "ui/dock_settings.h"
#include "ui/theme.h"
#include "ui/timeline.h"
#include "ui/timeline_layout.h"

namespace velmo {
namespace {

class Context {
 public:
  Context() : context_(ImGui::CreateContext()) {
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(1920, 1080);
    io.DeltaTime = 1.0f / 60.0f;
    io.IniFilename = nullptr;
    io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
    io.Fonts->AddFontDefault();
    ApplyTheme(kThemeDark);
  }
  ~Context() { ImGui::DestroyContext(context_); }

 private:
  ImGuiContext* context_;
};

// 20 layers; cuts of 100 frames; every layer exposes a drawing every few frames with holds of
// 1 to 6 frames, groups of four layers.
std::unique_ptr<AppState> Film(std::int32_t frames) {
  auto app = std::make_unique<AppState>();
  Document doc(320, 180);
  for (int l = 0; l < 20; ++l) doc.AddLayer("layer " + std::to_string(l + 1));
  for (int g = 0; g < 3; ++g) {
    const std::uint32_t id = doc.AddLayerGroup("Group " + std::to_string(g + 1))->id;
    for (int l = 0; l < 4; ++l) doc.LayerAt(4 + g * 5 + l)->group = id;
  }
  for (int c = 0; c * 100 < frames; ++c) {
    Cut* cut = doc.AddCut(std::to_string(c + 1), 100, 0);
    for (int l = 0; l < 20; ++l) {
      int f = (l * 3) % 5;
      while (f < 100) {
        Cel* cel = doc.NewCel();
        cel->raster.SetPixel(1 + l, 1 + c % 100, 0xFF2040C0u);
        const int hold = 1 + (f + l) % 6;
        for (int k = 0; k < hold && f + k < 100; ++k) cut->Track(l)->Expose(f + k, cel->id);
        f += hold + (l % 3);
      }
    }
  }
  doc.RecountFrames();
  app->editor.AdoptDoc(std::move(doc));
  app->editor.playhead = frames / 2;
  return app;
}

void Pass(AppState& app) {
  ImGui::NewFrame();
  DrawTimeline(app, 0, 700, 1920, 380);
  ImGui::Render();  // the vertices are built; nobody draws them
  benchmark::DoNotOptimize(ImGui::GetDrawData()->TotalVtxCount);
}

void Prepare(std::int32_t frames, bool animatic, std::unique_ptr<AppState>& app) {
  app = Film(frames);
  Dock().timelineFolded = false;
  TimelineView& view = TimelineViewState();
  view = TimelineView{};
  view.animatic = animatic;
  // Scrolled to the middle of the film, where the playhead is.
  view.scroll = float(frames / 2) * view.cellWidth - 800.0f;
}

void BM_TimelinePass(benchmark::State& state) {
  Context context;
  std::unique_ptr<AppState> app;
  Prepare(std::int32_t(state.range(0)), false, app);
  SetTimelineThumbnails(nullptr);
  for (int i = 0; i < 3; ++i) Pass(*app);
  for (auto _ : state) Pass(*app);
  state.counters["vertices"] = double(ImGui::GetDrawData()->TotalVtxCount);
}
BENCHMARK(BM_TimelinePass)->Arg(300)->Arg(3000)->Unit(benchmark::kMicrosecond);

// Animatic band: thumbnails of every visible cut; `cold` drops the cache before every pass.
void BM_TimelineAnimatic(benchmark::State& state) {
  Context context;
  std::unique_ptr<AppState> app;
  Prepare(std::int32_t(state.range(0)), true, app);
  const bool cold = state.range(1) != 0;
  test::FakeRenderer renderer;
  ThumbnailCache cache(&app->editor.document, &renderer);
  SetTimelineThumbnails(&cache);
  for (int i = 0; i < 60; ++i) {  // warm: every visible picture rendered
    cache.BeginFrame();
    Pass(*app);
    cache.EndFrame();
  }
  for (auto _ : state) {
    if (cold) cache.InvalidateAll();
    cache.BeginFrame();
    Pass(*app);
    cache.EndFrame();
  }
  SetTimelineThumbnails(nullptr);
  state.counters["cached"] = double(cache.CachedCount());
}
BENCHMARK(BM_TimelineAnimatic)->Args({300, 0})->Args({3000, 0})->Args({3000, 1})->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmo
