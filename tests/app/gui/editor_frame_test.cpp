// The running frame on a real (hidden) window: what reaches the screen is the film's frame, the
// pen reaches the cel through the frame's input queue, and a screenshot run ends as it should.
#include "app/gui/run_frame.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string_view>
#include <string>
#include <thread>
#include <vector>

#include "app/bridge.h"
#include "app/bridge_commands.h"
#include "app/startup.h"
#include "editor/file_jobs.h"
#include "io/project_io.h"
#include "tests/app/held_read.h"
#include "tests/io/scratch_dir.h"
#include "app/stroke_input.h"
#include "editor/demo_film.h"
#include "io/png_io.h"
#include "paint/compositor.h"
#include "platform/interface_backend.h"
#include "platform/paths.h"
#include "platform/posix/xi2_pen_translation.h"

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

  // The pixels `events` paint through the stroke input alone, on the film, view, brush, frame
  // and layer the window's app starts from; empty when they paint no cel.
  PixelBytes DrawnDirectly(const std::vector<PointerEvent>& events) {
    AppState direct;
    EXPECT_EQ(BuildFirstDocument(direct, true), kOk);
    direct.pen = app->pen;
    direct.editor.playhead = app->editor.playhead;
    direct.editor.activeLayer = app->editor.activeLayer;
    direct.View() = app->View();
    for (const PointerEvent& e : events) HandleStrokeSamples(direct, e, StrokeInputArea{0, 0, 4000, 4000, false});
    return direct.editor.strokeCel ? direct.editor.strokeCel->raster.pixels : PixelBytes{};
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
  EXPECT_EQ(drawn->raster.pixels, DrawnDirectly(events));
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
  bool KeepsFrames() const override { return inner_.KeepsFrames(); }
  void BeginPartialFrame(float r, float g, float b, float a, const std::vector<PixelRect>& rects) override {
    calls.push_back("partial");
    inner_.BeginPartialFrame(r, g, b, a, rects);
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
  SetBridgeLogPath((std::filesystem::path(TempFolder()) / ("velmo-frame-bridge-" + velmo::testing::RunToken() + ".txt")).string());
  const std::filesystem::path png = std::filesystem::path(TempFolder()) / ("velmo-frame-bridge-shot-" + velmo::testing::RunToken() + ".png");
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

// While nothing but a selection's outline crawls, a frame redraws the outline's strips alone,
// and what it leaves in the back buffer is the very frame a whole redraw gives.
TEST_F(EditorFrameTest, ACrawlingOutlineRedrawsItsStripsAndLeavesTheWholeFramesPixels) {
  OPEN_OR_SKIP();
  RecordingRenderer recorder(*renderer);
  ctx.renderer = &recorder;
  app->requests.select.selectAllRequested = true;
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(RunFrame(ctx));
  ASSERT_GE(app->requests.select.selectionOutline.size(), 4u) << "no outline after select all";
  // The dashes move with the clock: frames until one has moved them (bounded).
  bool partial = false;
  for (int i = 0; i < 200 && !partial; ++i) {
    recorder.calls.clear();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(RunFrame(ctx));
    partial = !recorder.calls.empty() && recorder.calls.front() == "partial";
    ASSERT_TRUE(recorder.calls.empty() || partial) << "an idle frame was drawn whole";
  }
  ASSERT_TRUE(partial) << "the outline never moved";
  Image drawn, whole;
  ASSERT_EQ(renderer->ReadBackbuffer(drawn), kOk);
  renderer->BeginFrame(ctx.clearColor[0], ctx.clearColor[1], ctx.clearColor[2], ctx.clearColor[3]);
  ASSERT_EQ(renderer->DrawCanvas(app->canvas, app->View(), nullptr), kOk);
  renderer->DrawInterface();
  ASSERT_EQ(renderer->ReadBackbuffer(whole), kOk);
  std::int64_t differing = 0, firstX = -1, firstY = -1;
  for (std::int32_t y = 0; y < whole.height; ++y)
    for (std::int32_t x = 0; x < whole.width; ++x)
      if (drawn.GetPixel(x, y) != whole.GetPixel(x, y) && differing++ == 0) firstX = x, firstY = y;
  EXPECT_EQ(differing, 0) << "first at " << firstX << "," << firstY;
  ctx.renderer = renderer.get();
}

TEST_F(EditorFrameTest, AScreenshotRunEndsAfterTheThirdFrameAndAFailedWriteFails) {
  OPEN_OR_SKIP();
  const std::filesystem::path good = std::filesystem::path(TempFolder()) / ("velmo-frame-shot-" + velmo::testing::RunToken() + ".png");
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

// ---- A tablet pen through XInput2 ----

// A Wacom-style stylus as the X server describes it.
std::vector<XiDeviceInfo> RecordedStylus() {
  XiDeviceInfo stylus;
  stylus.id = 12;
  stylus.name = "Wacom Intuos Pro M Pen stylus";
  stylus.slavePointer = true;
  stylus.axes = {{"Abs X", 0, 0, 44800}, {"Abs Y", 1, 0, 29600}, {"Abs Pressure", 2, 0, 65536},
                 {"Abs Tilt X", 3, -64, 63}, {"Abs Tilt Y", 4, -64, 63}};
  return {stylus};
}

// A recorded stroke: a hover, the tip down, `moves` samples 5 ms apart from (x0, y) to (x1, y)
// with the raw pressure running from p0 to p1, and the tip up.
std::vector<XiPenEvent> RecordedStroke(double x0, double x1, double y, double p0, double p1, int moves) {
  std::vector<XiPenEvent> events;
  std::uint32_t ms = 90000;
  const auto add = [&](XiEventKind kind, double x, double pressure) {
    XiPenEvent e;
    e.kind = kind;
    e.sourceId = 12;
    e.button = kind == XiEventKind::kMotion ? 0 : 1;
    e.x = x;
    e.y = y;
    e.time = ms += 5;
    e.numbers = {2, 3};
    e.values = {pressure, 20.0};
    events.push_back(e);
  };
  add(XiEventKind::kMotion, x0, 0.0);
  add(XiEventKind::kButtonPress, x0, p0);
  for (int i = 1; i <= moves; ++i) add(XiEventKind::kMotion, x0 + (x1 - x0) * i / moves, p0 + (p1 - p0) * i / moves);
  add(XiEventKind::kButtonRelease, x1, 0.0);
  return events;
}

class PenFrameTest : public EditorFrameTest {
 protected:
  bool Start() {
    if (!Open()) return false;
    app->pen.radius = 6.0f;
    app->editor.playhead = 20;  // an empty frame of the line layer: the stroke makes a new cel
    app->editor.activeLayer = 2;
    return RunFrame(ctx);
  }

  // The recorded events through the translator into the window's pointer callback, as the
  // window delivers them: several samples a frame, each with its own time.
  std::vector<PointerEvent> FeedThroughTheFrame(const std::vector<XiPenEvent>& recorded) {
    XiPenTranslator pens;
    std::vector<PointerEvent> delivered;
    pens.SetDevices(RecordedStylus(), NowSeconds(), delivered);
    for (std::size_t i = 0; i < recorded.size(); i += 4) {
      const std::size_t before = delivered.size();
      for (std::size_t k = i; k < std::min(recorded.size(), i + 4); ++k)
        pens.Translate(recorded[k], 1.0f, NowSeconds(), delivered);
      for (std::size_t k = before; k < delivered.size(); ++k) HandlePointerEvent(ctx, delivered[k]);
      EXPECT_TRUE(RunFrame(ctx));
    }
    return delivered;
  }
};

TEST_F(PenFrameTest, ARecordedXi2StrokeThroughTheFrameDrawsWhatTheEditorDrawsFromTheSameSamples) {
  if (!Start()) GTEST_SKIP() << "no display and graphics device could be opened (run under xvfb-run)";
  const std::vector<XiPenEvent> recorded = RecordedStroke(kMargin + 200, kMargin + 700, kMargin + 300, 20000, 60000, 40);
  const std::vector<PointerEvent> delivered = FeedThroughTheFrame(recorded);
  EXPECT_FALSE(app->requests.stroke.strokeActive);
  ASSERT_EQ(app->editor.history.Count(), 1);
  const Cel* drawn = app->editor.strokeCel;
  ASSERT_NE(drawn, nullptr);

  // The same samples written out by hand, given to the Editor's stroke input directly.
  ASSERT_EQ(delivered.size(), recorded.size());
  std::vector<PointerEvent> samples;
  for (std::size_t i = 0; i < recorded.size(); ++i) {
    const XiPenEvent& r = recorded[i];
    PointerEvent e;
    e.kind = r.kind == XiEventKind::kButtonPress     ? PointerKind::kDown
             : r.kind == XiEventKind::kButtonRelease ? PointerKind::kUp
                                                     : PointerKind::kMove;
    e.source = PointerSource::kPen;
    e.id = 12;
    e.x = float(r.x);
    e.y = float(r.y);
    e.pressure = i == 0 || e.kind == PointerKind::kUp ? 0.0f : float(r.values[0] / 65536.0);
    e.tiltX = 20.0f * 3.1415927f / 180.0f;  // reported once, kept for every later sample
    e.time = delivered[i].time;  // the clock is the translator's own business, tested on its own
    samples.push_back(e);
  }
  EXPECT_EQ(drawn->raster.pixels, DrawnDirectly(samples));
}

// The painted rows of column x of the cel.
int InkHeight(const Image& cel, int x) {
  int rows = 0;
  for (int y = 0; y < cel.height; ++y) rows += (cel.GetPixel(x, y) >> 24) > 64 ? 1 : 0;
  return rows;
}

TEST_F(PenFrameTest, APressureRampThinsTheLine) {
  if (!Start()) GTEST_SKIP() << "no display and graphics device could be opened (run under xvfb-run)";
  FeedThroughTheFrame(RecordedStroke(kMargin + 200, kMargin + 800, kMargin + 300, 65536, 6554, 60));
  const Cel* drawn = app->editor.strokeCel;
  ASSERT_NE(drawn, nullptr);
  const int thick = InkHeight(drawn->raster, 230), thin = InkHeight(drawn->raster, 770);
  EXPECT_GE(thick, 10) << "full pressure: about the brush's width of 12";
  EXPECT_GE(thin, 1) << "the light end still draws";
  EXPECT_GE(thick, 3 * thin) << "a tenth of the pressure: a much thinner line";
  if (const char* shot = std::getenv("VELMO_PEN_SHOT")) {
    Image screen;
    ASSERT_EQ(renderer->ReadBackbuffer(screen), kOk);
    ASSERT_EQ(SavePng(shot, screen), kOk);
  }
}

// ---- Restoring recovered work through the frame ----

// A small crash snapshot: six cels of their own drawing exposed one a frame.
Document SnapshotFilm() {
  Document doc(64, 48);
  doc.AddLayer("line");
  Cut* cut = doc.AddCut("01", 6, 0);
  for (std::int32_t i = 0; i < 6; ++i) {
    Cel* cel = doc.NewCel("c" + std::to_string(i));
    for (std::int32_t x = 0; x < 64; ++x) cel->raster.SetPixel(x, (x + 7 * i) % 48, PackRgba(10 * i, 200, 40, 255));
    cut->Track(0)->Expose(i, cel->id);
  }
  doc.RecountFrames();
  return doc;
}

// Every frame of the film as the compositor shows it: equal films look equal frame by frame.
std::vector<PixelBytes> Frames(const Document& doc) {
  std::vector<PixelBytes> frames;
  for (std::int32_t f = 0; f < doc.frameCount; ++f) {
    Image image;
    EXPECT_EQ(RenderFrame(doc, f, image), kOk);
    frames.push_back(image.pixels);
  }
  return frames;
}

// What a restore must leave alone of the film it did not replace: its size, length and every
// cel's pixels (hashed: the demo film is too large to composite frame by frame here).
std::vector<std::size_t> Fingerprint(const Document& doc) {
  std::vector<std::size_t> print{std::size_t(doc.width), std::size_t(doc.height), std::size_t(doc.frameCount)};
  for (std::int32_t i = 0; i < doc.CelSlotCount(); ++i) {
    const Cel* cel = doc.CelAt(i);
    const auto* bytes = cel ? reinterpret_cast<const char*>(cel->raster.pixels.data()) : "";
    print.push_back(std::hash<std::string_view>{}(std::string_view(bytes, cel ? cel->raster.pixels.size() : 0)));
  }
  return print;
}

class RestoreFrameTest : public EditorFrameTest {
 protected:
  // The window open, the snapshot pending in a folder of the test's own, and the restore asked
  // for with cel 3's read held: frames run until the card shows the three cels before it read.
  bool StartHeldRestore() {
    if (!Open()) return false;
    app->autosaver.UseFolder(scratch.path());
    EXPECT_EQ(SaveProject(SnapshotFilm(), app->autosaver.PendingArchivePath(), nullptr), kOk);
    before = Fingerprint(app->editor.document);
    app->requests.file.recoverRequested = true;  // the Recovered Work dialog's Restore
    const ProgressCard& card = app->requests.file.openCard;
    RunFramesWhile([&] { return card.done < 3; }, "the restore never reported its first three cels");
    return true;
  }

  // Frames until `pending` turns false, bounded by a minute.
  template <typename Pending>
  void RunFramesWhile(Pending pending, const char* failure) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (pending() && std::chrono::steady_clock::now() < deadline) ASSERT_TRUE(RunFrame(ctx));
    ASSERT_FALSE(pending()) << failure;
  }

  // A read still held would keep the job's worker, and the app's teardown joins it.
  void TearDown() override {
    held.Release();
    EditorFrameTest::TearDown();
  }

  testing::ScratchDir scratch{"restore-frame"};
  testing::HeldRead held{"cels/0003.png"};
  std::vector<std::size_t> before;
};

TEST_F(RestoreFrameTest, RestoreReadsOnAWorkerWithProgressWhileFramesGoOn) {
  if (!StartHeldRestore()) GTEST_SKIP() << "no display and graphics device could be opened (run under xvfb-run)";
  const ProgressCard& card = app->requests.file.openCard;
  EXPECT_TRUE(card.shown && app->requests.file.openCardRestores);
  EXPECT_EQ(card.total, 6);
  // The read is held at cel 3: the window keeps drawing the film it has, and nothing changes it.
  const int frame0 = ImGui::GetFrameCount();
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(RunFrame(ctx));
  EXPECT_EQ(ImGui::GetFrameCount(), frame0 + 5);
  EXPECT_EQ(card.done, 3);
  EXPECT_TRUE(FilmBusy(*app)) << "edits wait while the restore runs";
  EXPECT_EQ(Fingerprint(app->editor.document), before);

  held.Release();
  RunFramesWhile([&] { return app->openJob != nullptr; }, "the restore never finished");
  EXPECT_FALSE(card.shown);
  EXPECT_EQ(Frames(app->editor.document), Frames(SnapshotFilm())) << "the film is the snapshot's";
  EXPECT_TRUE(app->Unsaved());
  EXPECT_FALSE(app->autosaver.PendingRecoveryExists()) << "the snapshot became this run's recovery file";
  EXPECT_FALSE(app->requests.imports.importNoticeOpen);
  app->autosaver.Clear();
}

TEST_F(RestoreFrameTest, CancelMidwayKeepsTheSnapshotOfferedAndTheFilmUntouched) {
  if (!StartHeldRestore()) GTEST_SKIP() << "no display and graphics device could be opened (run under xvfb-run)";
  app->requests.file.openCard.cancelClicked = true;  // the card's Cancel, with cel 3 still being read
  ASSERT_TRUE(RunFrame(ctx));
  held.Release();
  RunFramesWhile([&] { return app->openJob != nullptr; }, "the cancelled restore never ended");
  EXPECT_FALSE(app->requests.file.openCard.shown);
  EXPECT_EQ(Fingerprint(app->editor.document), before) << "the film is untouched";
  EXPECT_TRUE(app->autosaver.PendingRecoveryExists()) << "the snapshot is offered again next time";
  EXPECT_FALSE(app->requests.imports.importNoticeOpen) << "a cancel is no failure to explain";
  Document kept;
  EXPECT_EQ(LoadProject(app->autosaver.PendingArchivePath(), kept, nullptr), kOk);
  EXPECT_EQ(Frames(kept), Frames(SnapshotFilm()));
  EXPECT_TRUE(app->autosaver.ClearPending().ok());
}

}  // namespace
}  // namespace velmo
