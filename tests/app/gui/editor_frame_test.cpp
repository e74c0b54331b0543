// The running frame on a real (hidden) window: what reaches the screen is the film's frame, the
// pen reaches the cel through the frame's input queue, and a screenshot run ends as it should.
#include "app/gui/run_frame.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/bridge.h"
#include "app/bridge_commands.h"
#include "app/startup.h"
#include "app/stroke_input.h"
#include "editor/demo_film.h"
#include "io/png_io.h"
#include "paint/compositor.h"
#include "platform/interface_backend.h"
#include "platform/paths.h"

namespace velmo {
namespace {

constexpr float kMargin = 16.0f;  // where the canvas hole starts in the window

class EditorFrameTest : public ::testing::Test {
 protected:
  // A hidden window with the demo film fitted at zoom 1: the chrome stand-in makes the canvas
  // hole exactly the film's size, a margin in from the window's corner.
  bool Open() {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    app = std::make_unique<AppState>();
    if (BuildFirstDocument(*app, true) != kOk) return false;
    WindowCallbacks callbacks;
    callbacks.pointer = [this](const PointerEvent& e) { HandlePointerEvent(ctx, e); };
    callbacks.raw = [](const RawMessage& m) { return ForwardToInterface(m); };
    if (CreatePlatformWindow("velmo frame test", 1600, 1000, callbacks, window) != kOk) return false;
    renderer = CreatePlatformRenderer();
    if (renderer->Init(window->NativeHandle(), window->Width(), window->Height()) != kOk) return false;
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    if (InitInterfaceBackends(*window, *renderer) != kOk) return false;
    ctx.app = app.get();
    ctx.window = window.get();
    ctx.renderer = renderer.get();
    ctx.pixelWidth = -1;
    const Document& doc = app->editor.document;
    ctx.chrome = [w = float(doc.width), h = float(doc.height)](FrameContext& c) {
      c.app->requests.view.canvasRect = {kMargin, kMargin, w, h};
    };
    return true;
  }

  void TearDown() override {
    if (ImGui::GetCurrentContext()) {
      ShutdownInterfaceBackends();
      ImGui::DestroyContext();
    }
    renderer.reset();
    window.reset();
    app.reset();
  }

  std::unique_ptr<AppState> app;
  std::unique_ptr<Window> window;
  std::unique_ptr<Renderer> renderer;
  FrameContext ctx;
};

#define OPEN_OR_SKIP() \
  if (!Open()) GTEST_SKIP() << "no display and graphics device could be opened (run under xvfb-run)"

std::uint32_t OverWhite(std::uint32_t rgba) {
  const std::uint32_t a = rgba >> 24;
  const auto channel = [&](int shift) { return std::uint8_t(((rgba >> shift) & 0xFF) + 255 - a); };
  return PackRgba(channel(0), channel(8), channel(16), 255);
}

TEST_F(EditorFrameTest, TheScreenShowsTheCompositedFrameWhereTheViewPutsIt) {
  OPEN_OR_SKIP();
  PaintDemoStrokes(app->editor, app->brushes);  // the library is empty here: the film stays plain
  Cel* a1 = app->editor.document.CelById(0);
  ASSERT_NE(a1, nullptr);
  for (std::int32_t y = 200; y < 600; ++y)
    for (std::int32_t x = 300 + y / 3; x < 500 + y / 2; ++x) a1->raster.SetPixel(x, y, PackRgba(20, 60, 100, 200));
  app->editor.MarkRedraw();
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(RunFrame(ctx));
  EXPECT_FLOAT_EQ(app->View().zoom, 1.0f);

  Image shot;
  ASSERT_EQ(renderer->ReadBackbuffer(shot), kOk);
  Image frame;
  ASSERT_EQ(RenderFrame(app->editor.document, 0, frame), kOk);
  // At zoom 1 on whole pixels every canvas pixel lands on one screen pixel: the only allowed
  // difference is a unit of rounding in the texture path.
  std::int64_t worst = 0, compared = 0;
  const std::int32_t ox = std::int32_t(kMargin), oy = std::int32_t(kMargin);
  for (std::int32_t y = 0; y < frame.height; ++y) {
    for (std::int32_t x = 0; x < frame.width; ++x) {
      const std::uint32_t want = OverWhite(frame.GetPixel(x, y)), got = shot.GetPixel(x + ox, y + oy);
      for (int s = 0; s < 32; s += 8)
        worst = std::max<std::int64_t>(worst, std::abs(int((want >> s) & 0xFF) - int((got >> s) & 0xFF)));
      ++compared;
    }
  }
  EXPECT_EQ(compared, std::int64_t(frame.width) * frame.height);
  EXPECT_LE(worst, 1);
  EXPECT_EQ(shot.GetPixel(ox - 4, oy - 4), PackRgba(0x16, 0x16, 0x1B, 0xFF)) << "the background around the paper";
}

TEST_F(EditorFrameTest, PenEventsThroughTheFrameDrawTheSameCelAsTheEditorInOneStep) {
  OPEN_OR_SKIP();
  app->pen.radius = 6.0f;
  app->editor.playhead = 20;  // an empty frame of the line layer: the stroke makes a new cel
  app->editor.activeLayer = 2;
  ASSERT_TRUE(RunFrame(ctx));
  std::vector<PointerEvent> events;
  for (int i = 0; i <= 30; ++i) {
    PointerEvent e;
    e.kind = i == 0 ? PointerKind::kDown : i == 30 ? PointerKind::kUp : PointerKind::kMove;
    e.source = PointerSource::kPen;
    e.x = kMargin + 200.0f + 20.0f * float(i);
    e.y = kMargin + 300.0f + 5.0f * float(i);
    e.pressure = 0.3f + 0.02f * float(i);
    e.time = 0.01 * i;
    events.push_back(e);
  }
  // A few events a frame, as the window would deliver them.
  for (std::size_t i = 0; i < events.size(); i += 4) {
    for (std::size_t k = i; k < std::min(events.size(), i + 4); ++k) ctx.pointerQueue.push_back(events[k]);
    ASSERT_TRUE(RunFrame(ctx));
  }
  EXPECT_FALSE(app->requests.stroke.strokeActive);
  ASSERT_EQ(app->editor.history.Count(), 1);
  const Cel* drawn = app->editor.strokeCel;
  ASSERT_NE(drawn, nullptr);

  // The same stroke through the Editor alone, on the same film.
  AppState direct;
  ASSERT_EQ(BuildFirstDocument(direct, true), kOk);
  direct.pen = app->pen;
  direct.editor.playhead = 20;
  direct.editor.activeLayer = 2;
  const StrokeInputArea everywhere{0, 0, 4000, 4000, false};
  direct.View() = app->View();
  for (const PointerEvent& e : events) HandleStrokeSamples(direct, e, everywhere);
  const Cel* expected = direct.editor.strokeCel;
  ASSERT_NE(expected, nullptr);
  EXPECT_EQ(drawn->raster.pixels, expected->raster.pixels);
}

// The real renderer, with every call that shapes or reads the back buffer written down in order.
class RecordingRenderer final : public Renderer {
 public:
  explicit RecordingRenderer(Renderer& inner) : inner_(inner) {}
  Status Init(void* w, std::int32_t width, std::int32_t height) override { return inner_.Init(w, width, height); }
  void Resize(std::int32_t width, std::int32_t height) override { inner_.Resize(width, height); }
  void BeginFrame(float r, float g, float b, float a) override {
    calls.push_back("begin");
    inner_.BeginFrame(r, g, b, a);
  }
  Status DrawCanvas(const Image& canvas, const CanvasView& view, const PixelRect* dirty) override {
    return inner_.DrawCanvas(canvas, view, dirty);
  }
  void DrawInterface() override {
    calls.push_back("interface");
    inner_.DrawInterface();
  }
  void Present(bool vsync) override {
    calls.push_back("present");
    inner_.Present(vsync);
  }
  TextureHandle CreateTexture(const Image& image) override { return inner_.CreateTexture(image); }
  void UpdateTexture(TextureHandle t, const Image& image) override { inner_.UpdateTexture(t, image); }
  void ReleaseTexture(TextureHandle t) override { inner_.ReleaseTexture(t); }
  const char* Name() const override { return inner_.Name(); }
  Status ReadBackbuffer(Image& out) override {
    calls.push_back("read");
    return inner_.ReadBackbuffer(out);
  }
  void SetScale(float scale) override { inner_.SetScale(scale); }
  std::size_t UploadedBytes() const override { return inner_.UploadedBytes(); }
  const char* LastError() const override { return inner_.LastError(); }

  std::vector<std::string> calls;

 private:
  Renderer& inner_;
};

// A service that asks for one "shot" at every poll and keeps the reply.
std::string g_shotRequest, g_shotReply;
void PollOneShot(void* user) {
  auto* bridge = static_cast<Bridge*>(user);
  char out[1024];
  if (bridge->host.dispatch(bridge->host.user, g_shotRequest.c_str(), out, sizeof out) >= 0) g_shotReply = out;
}
void StopNothing(void*) {}

TEST_F(EditorFrameTest, TheBridgeIsServedInTheFrameAndAShotIsTheFrameJustDrawn) {
  OPEN_OR_SKIP();
  SetBridgeLogPath((std::filesystem::path(TempFolder()) / "velmo-frame-bridge.txt").string());
  const std::filesystem::path png = std::filesystem::path(TempFolder()) / "velmo-frame-bridge-shot.png";
  std::filesystem::remove(png);
  RecordingRenderer recorder(*renderer);
  BridgeContext commands;
  commands.app = app.get();
  commands.renderer = &recorder;
  static const BridgeServiceTable service{32, 0, nullptr, PollOneShot, StopNothing};
  Bridge bridge;
  bridge.table = &service;
  bridge.host.user = &bridge;
  bridge.host.dispatch = BridgeDispatch;
  bridge.handler = [&commands](const std::string& request) { return HandleBridgeCommand(commands, request); };
  bridge.running = true;
  ctx.renderer = &recorder;
  ctx.bridge = &bridge;
  g_shotRequest = "shot " + png.string();
  g_shotReply.clear();
  ctx.clearColor[0] = 1.0f;  // a red backdrop: the frame drawn, not a cleared or stale buffer
  ctx.clearColor[1] = ctx.clearColor[2] = 0.0f;

  ASSERT_TRUE(RunFrame(ctx));
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"begin", "interface", "read", "present"}))
      << "the shot is read between drawing and presenting";
  EXPECT_EQ(g_shotReply, png.string() + " " + std::to_string(window->Width()) + "x" +
                             std::to_string(window->Height()) + "\n");
  Image shot;
  ASSERT_EQ(LoadPng(png.string(), shot), kOk);
  EXPECT_EQ(shot.GetPixel(std::int32_t(kMargin) - 4, std::int32_t(kMargin) - 4), PackRgba(255, 0, 0, 255));
  std::filesystem::remove(png);
  ctx.bridge = nullptr;
  ctx.renderer = renderer.get();
}

TEST_F(EditorFrameTest, AScreenshotRunEndsAfterTheThirdFrameAndAFailedWriteFails) {
  OPEN_OR_SKIP();
  const std::filesystem::path good = std::filesystem::path(TempFolder()) / "velmo-frame-shot.png";
  std::filesystem::remove(good);
  ctx.screenshot = true;
  ctx.screenshotPath = good.string();
  EXPECT_TRUE(RunFrame(ctx));
  EXPECT_TRUE(RunFrame(ctx));
  EXPECT_FALSE(RunFrame(ctx));
  EXPECT_EQ(ctx.exitCode, 0);
  Image png;
  ASSERT_EQ(LoadPng(good.string(), png), kOk);
  EXPECT_EQ(png.width, window->Width());
  std::filesystem::remove(good);

  ctx.frameCounter = 0;
  ctx.screenshotPath = (std::filesystem::path(TempFolder()) / "no-such-folder" / "shot.png").string();
  while (RunFrame(ctx)) {
  }
  EXPECT_EQ(ctx.exitCode, 1) << "a screenshot that was not written fails the run";
}

}  // namespace
}  // namespace velmo
