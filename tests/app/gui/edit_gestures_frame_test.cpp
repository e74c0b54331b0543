// Gestures through the running frame on a real (hidden) window, with the film checked after:
// a transform box moved and then met by an operation that changes the canvas, the layer stack
// or the whole film (the move becomes its own undo step first; before another film or the end
// of the program the question about unsaved work comes, and no box outlives its film; every cel
// keeps the canvas's size and the film saves and opens again as it was), and edits that change
// no pixel, which leave the film, the history and the unsaved flag exactly as they were.
#include "app/gui/run_frame.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/startup.h"
#include "editor/default_film.h"
#include "editor/file_jobs.h"
#include "editor/selection_actions.h"
#include "io/json.h"
#include "io/project_io.h"
#include "io/project_json.h"
#include "model/cut.h"
#include "paint/compositor.h"
#include "platform/interface_backend.h"
#include "tests/io/scratch_dir.h"

namespace velmo {
namespace {

constexpr float kMargin = 16.0f;
const std::uint32_t kInk = PackRgba(20, 60, 100, 255);

// The film's frame `frame` is inked at (x, y).
bool InkedAt(const Document& doc, std::int32_t frame, std::int32_t x, std::int32_t y) {
  Image shown;
  if (RenderFrame(doc, frame, shown) != kOk) return false;
  return (shown.GetPixel(x, y) >> 24) > 128;
}

class GestureFrameTest : public ::testing::Test {
 protected:
  // The demo film at zoom 1 in a canvas hole of exactly its size; drawing "A1" (frames 1 to 6 of
  // the "line" layer) holds a 100-pixel block at (200, 200). The window is made once; each call
  // starts a fresh app and frame state in it.
  bool Open() {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (!window) {
      WindowCallbacks callbacks;
      callbacks.pointer = [this](const PointerEvent& e) { HandlePointerEvent(ctx, e); };
      callbacks.raw = [](const RawMessage& m) { return ForwardToInterface(m); };
      if (CreatePlatformWindow("velmo gesture test", 1600, 1000, callbacks, window) != kOk) return false;
      renderer = CreatePlatformRenderer();
      if (renderer->Init(window->NativeHandle(), window->Width(), window->Height()) != kOk) return false;
      ImGui::CreateContext();
      ImGui::GetIO().IniFilename = nullptr;
      if (InitInterfaceBackends(*window, *renderer) != kOk) return false;
    }
    ctx = FrameContext{};
    app = std::make_unique<AppState>();
    if (BuildFirstDocument(*app, true) != kOk) return false;
    ctx.app = app.get();
    ctx.window = window.get();
    ctx.renderer = renderer.get();
    ctx.pixelWidth = -1;
    ctx.chrome = [this](FrameContext& c) { c.app->requests.view.canvasRect = hole; };
    const Document& doc = app->editor.document;
    hole = {kMargin, kMargin, float(doc.width), float(doc.height)};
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

  void Frame() { ASSERT_TRUE(RunFrame(ctx)); }
  // Frames until `done` holds (a job's worker may take a while on a busy machine), bounded by a
  // minute so a hang fails; false when it never did.
  bool FramesUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done() && std::chrono::steady_clock::now() < deadline)
      if (!RunFrame(ctx)) return false;
    return done();
  }

  ViewPoint Screen(float x, float y) const { return app->View().CanvasToScreen({x, y}); }
  // One mouse change a frame, as the interface library sees them.
  void MouseTo(float canvasX, float canvasY) {
    const ViewPoint s = Screen(canvasX, canvasY);
    ImGui::GetIO().AddMousePosEvent(s.x, s.y);
    Frame();
  }
  void Button(bool down) {
    ImGui::GetIO().AddMouseButtonEvent(0, down);
    Frame();
  }
  // A press at (x, y), a move by (dx, 0) in two steps and the release.
  void DragBy(float x, float y, float dx) {
    MouseTo(x, y);
    Button(true);
    MouseTo(x + dx * 0.5f, y);
    MouseTo(x + dx, y);
    Button(false);
  }
  // A pen stroke of `n` samples from (x0, y0) to (x1, y1), in canvas pixels.
  void PenStroke(float x0, float y0, float x1, float y1, int n = 12) {
    for (int i = 0; i <= n; ++i) {
      const float t = float(i) / float(n);
      const ViewPoint s = Screen(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t);
      PointerEvent e;
      e.kind = i == 0 ? PointerKind::kDown : i == n ? PointerKind::kUp : PointerKind::kMove;
      e.source = PointerSource::kPen;
      e.x = s.x;
      e.y = s.y;
      e.pressure = 0.6f;
      e.time = 0.01 * i;
      ctx.pointerQueue.push_back(e);
      if (i % 4 == 3 || i == n) Frame();
    }
  }

  void PaintBlock() {
    Cel* a1 = app->editor.document.CelById(0);
    ASSERT_NE(a1, nullptr);
    for (std::int32_t y = 200; y < 300; ++y)
      for (std::int32_t x = 200; x < 300; ++x) a1->raster.SetPixel(x, y, kInk);
    app->editor.MarkRedraw();
  }

  std::unique_ptr<AppState> app;
  std::unique_ptr<Window> window;
  std::unique_ptr<Renderer> renderer;
  FrameContext ctx;
  FloatRect hole;
};

#define OPEN_OR_SKIP() \
  if (!Open()) GTEST_SKIP() << "no display and graphics device could be opened (run under xvfb-run)"

std::string FilmJson(const Document& doc) {
  JsonValue root;
  return BuildProjectJson(doc, nullptr, root) == kOk ? root.Dump() : std::string("(no json)");
}

// The film as bytes: its project text and every cel's pixels and swatch ids.
std::string FilmBytes(const Document& doc) {
  std::string out = FilmJson(doc);
  for (const auto& cel : doc.cels) {
    out += cel ? "|cel " + std::to_string(cel->raster.width) + "x" + std::to_string(cel->raster.height) : "|none";
    if (!cel) continue;
    out.append(reinterpret_cast<const char*>(cel->raster.pixels.data()), cel->raster.pixels.size());
    out.append(reinterpret_cast<const char*>(cel->indexPlane.stored.data()), cel->indexPlane.stored.size() * 2);
  }
  return out;
}

void ExpectCelsCanvasSized(const Document& doc) {
  for (const auto& cel : doc.cels) {
    if (!cel) continue;
    EXPECT_TRUE(cel->raster.width == doc.width && cel->raster.height == doc.height)
          << "cel " << cel->name << " is " << cel->raster.width << "x" << cel->raster.height << " in a " << doc.width
          << "x" << doc.height << " film";
  }
}

// ---- A moved box met by an operation that changes the film ----

struct FilmChangeCase {
  const char* name;
  bool fromSelection;  // lift a selected rectangle rather than the whole cel
  std::function<void(AppState&, const std::string& other)> ask;
  // What the question asked (kNone: no question), and how it is answered.
  SaveFollowUp question;
  bool answerSave;
  std::function<bool(const AppState&)> done;                          // the operation has run
  std::function<void(GestureFrameTest&, const Document&)> check;       // the film after it
};

class FloatFilmChangeTest : public GestureFrameTest {};

TEST_F(FloatFilmChangeTest, AMovedBoxIsCommittedOrAskedAboutBeforeTheFilmChanges) {
  // The moved block: (200, 200) to (299, 299) by 300 pixels right.
  const auto movedAtFrame0 = [](GestureFrameTest&, const Document& doc) {
    EXPECT_TRUE(InkedAt(doc, 0, 550, 250)) << "the moved drawing is not where it was moved";
    EXPECT_FALSE(InkedAt(doc, 0, 250, 250)) << "the drawing is still where it was lifted from";
  };
  const FilmChangeCase cases[] = {
      {"Canvas Size", false,
       [](AppState& a, const std::string&) {
         a.requests.canvasSize.canvasNewWidth = 800;
         a.requests.canvasSize.canvasNewHeight = 400;
         a.requests.canvasSize.canvasAnchor = 0;
         a.requests.canvasSize.canvasSizeRequested = true;
       },
       SaveFollowUp::kNone, false, [](const AppState& a) { return a.editor.document.width == 800; }, movedAtFrame0},
      {"Crop to Selection", true,
       [](AppState& a, const std::string&) { a.requests.canvasSize.cropToSelectionRequested = true; },
       SaveFollowUp::kNone, false, [](const AppState& a) { return a.editor.document.width < 1536; },
       [](GestureFrameTest&, const Document& doc) {
         // The committed box is the selection, as after Enter: the moved block's 100 pixels.
         EXPECT_EQ(doc.width, 100);
         EXPECT_EQ(doc.height, 100);
         EXPECT_TRUE(InkedAt(doc, 0, 50, 50));
       }},
      {"Merge Down", false, [](AppState& a, const std::string&) { a.requests.layers.mergeDownRequested = true; },
       SaveFollowUp::kNone, false, [](const AppState& a) { return a.editor.document.LayerCount() == 2; },
       movedAtFrame0},
      {"Delete Layer", false, [](AppState& a, const std::string&) { a.requests.layers.deleteLayerRequested = true; },
       SaveFollowUp::kNone, false, [](const AppState& a) { return a.editor.document.LayerCount() == 2; },
       [](GestureFrameTest&, const Document& doc) { EXPECT_EQ(doc.LayerCount(), 2); }},
      {"Open", false, [](AppState& a, const std::string& other) { a.requests.file.openPath = other; },
       SaveFollowUp::kOpenPath, false, [](const AppState& a) { return a.editor.document.width == 64 && !a.openJob; },
       [](GestureFrameTest&, const Document& doc) { EXPECT_EQ(doc.width, 64); }},
      {"New", false,
       [](AppState& a, const std::string&) {
         a.requests.newProject.newDocWidth = 320;
         a.requests.newProject.newDocHeight = 240;
         a.requests.file.newRequested = true;
       },
       SaveFollowUp::kNewDocument, false, [](const AppState& a) { return a.editor.document.width == 320; },
       [](GestureFrameTest&, const Document& doc) { EXPECT_EQ(doc.height, 240); }},
      {"Exit", false, [](AppState& a, const std::string&) { a.requests.file.quitRequested = true; },
       SaveFollowUp::kQuit, true, [](const AppState& a) { return a.requests.file.quitConfirmed; }, movedAtFrame0},
  };
  for (const FilmChangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    OPEN_OR_SKIP();
    velmo::testing::ScratchDir scratch("float-film-change");
    const std::string other = scratch.File("other.velmo");
    {
      Document small;
      ASSERT_EQ(BuildDefaultDocument(small, 64, 48, 24.0f), kOk);
      ASSERT_EQ(SaveProject(small, other, nullptr), kOk);
    }
    PaintBlock();
    app->projectPath = scratch.File("film.velmo");
    Frame();
    if (c.fromSelection) {
      SelectionState& s = app->requests.select;
      const Document& doc = app->editor.document;
      s.selection.Resize(doc.width, doc.height);
      SelectionMask::FillRect(s.shapeMask, doc.width, doc.height, 150.0f, 150.0f, 450.0f, 350.0f);
      s.selection.Combine(s.shapeMask.data(), doc.width, doc.height, kCombineReplace);
      RefreshSelection(*app);
    }
    app->requests.tool.activeTool = Tool::kTransform;
    Frame();
    ASSERT_TRUE(app->requests.floating.floatActive) << "the transform tool lifted nothing";
    EXPECT_FALSE(app->Unsaved()) << "a box only lifted changes nothing";
    DragBy(250.0f, 250.0f, 300.0f);
    ASSERT_NEAR(app->requests.floating.floatTransform.offsetX, 300.0f, 0.01f) << "the box did not follow the drag";
    EXPECT_TRUE(app->Unsaved()) << "a moved box is a change the film does not hold yet";
    const std::int32_t stepsBefore = app->editor.history.Count();

    c.ask(*app, other);
    Frame();
    UnsavedPrompt& prompt = app->requests.unsavedPrompt;
    if (c.question == SaveFollowUp::kNone) {
      EXPECT_FALSE(app->requests.floating.floatActive) << "the box outlived the operation";
    } else {
      // The box stays up while the question is asked, and Cancel leaves it as it was.
      ASSERT_TRUE(prompt.unsavedPromptOpen) << "no question about the moved drawing";
      EXPECT_EQ(prompt.followUp, c.question);
      EXPECT_FALSE(app->requests.file.quitConfirmed);
      EXPECT_TRUE(app->requests.floating.floatActive);
      prompt.unsavedPromptOpen = false;  // Cancel, as the dialog's button answers
      prompt.followUp = SaveFollowUp::kNone;
      prompt.followUpPath.clear();
      for (int i = 0; i < 2; ++i) Frame();
      EXPECT_TRUE(app->requests.floating.floatActive) << "Cancel dropped the box";
      EXPECT_NEAR(app->requests.floating.floatTransform.offsetX, 300.0f, 0.01f);
      EXPECT_EQ(app->editor.history.Count(), stepsBefore);
      EXPECT_FALSE(app->requests.file.quitConfirmed);
      EXPECT_EQ(app->editor.document.width, 1536);
      c.ask(*app, other);
      Frame();
      ASSERT_TRUE(prompt.unsavedPromptOpen) << "no question the second time";
      prompt.unsavedPromptOpen = false;
      if (c.answerSave) {
        prompt.promptSave = true;
        app->requests.file.saveRequested = true;
      } else {
        prompt.promptDiscard = true;
      }
    }
    ASSERT_TRUE(FramesUntil([&] { return c.done(*app); })) << "the operation never ran";
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_FALSE(app->requests.floating.floatActive) << "a box was lifted again by itself";
    const Document& doc = app->editor.document;
    ExpectCelsCanvasSized(doc);
    c.check(*this, doc);
    if (c.question == SaveFollowUp::kNone) {
      // One step for the move, one for the operation; undoing the operation shows the move.
      EXPECT_EQ(app->editor.history.Count(), stepsBefore + 2);
      app->requests.film.undoRequested = true;
      Frame();
      EXPECT_STREQ(app->editor.history.UndoLabel(), "Transform");
      ExpectCelsCanvasSized(app->editor.document);
      if (!c.fromSelection) movedAtFrame0(*this, app->editor.document);
      app->requests.film.redoRequested = true;
      Frame();
    }
    if (c.answerSave) {
      // The question's Save wrote the moved drawing before the program ended.
      Document saved;
      ASSERT_EQ(LoadProject(app->projectPath, saved, nullptr), kOk);
      c.check(*this, saved);
    }

    // Save, then open what was saved: the same film.
    const std::string path = scratch.File("round.velmo");
    app->projectPath = path;
    app->requests.file.saveRequested = true;
    ASSERT_TRUE(FramesUntil([&] { return !app->requests.file.saveRequested && !app->saveJob; }));
    EXPECT_FALSE(app->Unsaved()) << "the save did not finish";
    Document back;
    ASSERT_EQ(LoadProject(path, back, nullptr), kOk) << "the saved film does not open";
    EXPECT_EQ(FilmBytes(back), FilmBytes(app->editor.document)) << "the film did not round-trip";
  }
}

// ---- Edits that change nothing ----

struct NoChangeCase {
  const char* name;
  Tool tool;
  std::int32_t playhead;  // 0: the blank drawing "A1"; 20: an empty frame after "A2"'s hold
  bool onPaper;
};

TEST_F(GestureFrameTest, EditsThatChangeNoPixelLeaveFilmHistoryAndUnsavedFlagAsTheyWere) {
  const NoChangeCase cases[] = {
      {"brush off the paper", Tool::kBrush, 20, false},
      {"brush off the paper over a drawing", Tool::kBrush, 0, false},
      {"eraser on an empty frame", Tool::kEraser, 20, true},
      {"eraser on a blank drawing", Tool::kEraser, 0, true},
      {"line off the paper", Tool::kLine, 20, false},
      {"fill outside the paper", Tool::kFill, 20, false},
  };
  for (const NoChangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    OPEN_OR_SKIP();
    // A hole larger than the paper at half size, so there is room off the paper to press on.
    hole = {0.0f, 0.0f, 1600.0f, 1000.0f};
    Frame();
    app->requests.view.viewManual = true;
    app->View() = CanvasView{};
    app->View().zoom = 0.5f;
    app->View().panX = app->View().panY = -200.0f;
    app->pen.radius = 4.0f;
    app->eraser.radius = 4.0f;
    app->editor.playhead = c.playhead;
    app->editor.activeLayer = 2;
    app->requests.tool.activeTool = c.tool;
    Frame();
    const ViewPoint corner = Screen(0.0f, 0.0f);
    ASSERT_GT(corner.x, 40.0f) << "no room off the paper";
    ASSERT_EQ(app->View().zoom, 0.5f);
    const std::string before = FilmBytes(app->editor.document);
    const std::int32_t steps = app->editor.history.Count();
    const std::uint32_t pushes = app->editor.history.PushCount();
    app->requests.document.unsavedChanges = 0;  // as just saved

    // Off the paper: left of it by 60 canvas pixels, beyond any brush's reach.
    const float x0 = c.onPaper ? 400.0f : -60.0f, y0 = 300.0f;
    const float x1 = c.onPaper ? 700.0f : -70.0f, y1 = c.onPaper ? 500.0f : 600.0f;
    PenStroke(x0, y0, x1, y1);
    for (int i = 0; i < 2; ++i) Frame();
    EXPECT_FALSE(app->requests.stroke.strokeActive);
    EXPECT_EQ(app->editor.history.Count(), steps) << "a step was pushed: " << app->editor.history.UndoLabel();
    EXPECT_EQ(app->editor.history.PushCount(), pushes);
    EXPECT_FALSE(app->Unsaved()) << "nothing changed, yet the film reads as unsaved";
    EXPECT_TRUE(FilmBytes(app->editor.document) == before) << "the film changed";
  }
}

// With the transform tool chosen its box lifts by itself, and Undo and Redo still reach the
// history: a box only lifted is put down and the step is undone or redone; undo of a moved box
// takes back the move alone, and redo leaves a moved box be. The box stays down afterwards, so
// the next undo goes on, and undoing everything gives back the film the strokes began from.
TEST_F(GestureFrameTest, UndoAndRedoWithTheTransformToolChosenReachTheHistory) {
  struct Case {
    const char* name;
    bool moveBox;
    bool redo;
  };
  const Case cases[] = {
      {"undo, the box only lifted", false, false},
      {"undo, the box moved", true, false},
      {"redo, the box only lifted", false, true},
      {"redo, the box moved", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OPEN_OR_SKIP();
    PaintBlock();
    app->editor.playhead = 0;
    app->requests.tool.activeTool = Tool::kBrush;
    Frame();
    const std::string start = FilmBytes(app->editor.document);
    const std::int32_t base = app->editor.history.Cursor();
    PenStroke(220.0f, 150.0f, 280.0f, 170.0f);
    for (int i = 0; i < 2; ++i) Frame();
    const std::string stroked = FilmBytes(app->editor.document);
    ASSERT_TRUE(stroked != start) << "the stroke drew nothing";
    ASSERT_EQ(app->editor.history.Cursor(), base + 1);
    if (c.redo) {
      app->requests.film.undoRequested = true;
      Frame();
      ASSERT_TRUE(FilmBytes(app->editor.document) == start);
    }
    app->requests.tool.activeTool = Tool::kTransform;
    Frame();
    ASSERT_TRUE(app->requests.floating.floatActive) << "the transform tool lifted nothing";
    if (c.moveBox) {
      DragBy(250.0f, 250.0f, 100.0f);
      ASSERT_NEAR(app->requests.floating.floatTransform.offsetX, 100.0f, 0.01f);
    }
    (c.redo ? app->requests.film.redoRequested : app->requests.film.undoRequested) = true;
    for (int i = 0; i < 3; ++i) Frame();
    if (c.redo && c.moveBox) {
      EXPECT_TRUE(app->requests.floating.floatActive) << "redo dropped the moved box";
      EXPECT_NEAR(app->requests.floating.floatTransform.offsetX, 100.0f, 0.01f);
      EXPECT_EQ(app->editor.history.Cursor(), base);
      continue;
    }
    EXPECT_FALSE(app->requests.floating.floatActive) << "the box lifted again by itself";
    if (c.redo) {
      EXPECT_EQ(app->editor.history.Cursor(), base + 1) << "redo did not bring the stroke back";
      EXPECT_TRUE(FilmBytes(app->editor.document) == stroked);
    } else if (c.moveBox) {
      EXPECT_EQ(app->editor.history.Cursor(), base + 1) << "the move and the stroke went in one undo";
      EXPECT_TRUE(FilmBytes(app->editor.document) == stroked) << "the move is not undone";
      app->requests.film.undoRequested = true;
      for (int i = 0; i < 3; ++i) Frame();
      EXPECT_EQ(app->editor.history.Cursor(), base) << "the second undo did not take back the stroke";
      EXPECT_TRUE(FilmBytes(app->editor.document) == start);
    } else {
      EXPECT_EQ(app->editor.history.Cursor(), base) << "undo did not take back the stroke";
      EXPECT_TRUE(FilmBytes(app->editor.document) == start);
    }
    EXPECT_FALSE(app->requests.floating.floatActive) << "the box lifted again by itself";
    // Everything undone is the film the strokes began from; everything redone, the film after them.
    for (int i = 0; i < 4 && app->editor.history.Cursor() > base; ++i) {
      app->requests.film.undoRequested = true;
      Frame();
    }
    EXPECT_TRUE(FilmBytes(app->editor.document) == start);
    app->requests.film.redoRequested = true;
    Frame();
    EXPECT_TRUE(FilmBytes(app->editor.document) == stroked);
  }
}

// Ctrl+S while a handle of the transform box is held waits for the release, then records the box
// and saves the drawing where it was let go, rather than putting the box down under the pointer.
TEST_F(GestureFrameTest, CtrlSWhileTheBoxIsDraggedWaitsForTheReleaseAndSavesTheMove) {
  OPEN_OR_SKIP();
  velmo::testing::ScratchDir scratch("box-drag-save");
  PaintBlock();
  app->projectPath = scratch.File("film.velmo");
  Frame();
  app->requests.tool.activeTool = Tool::kTransform;
  Frame();
  ASSERT_TRUE(app->requests.floating.floatActive) << "the transform tool lifted nothing";
  MouseTo(250.0f, 250.0f);
  Button(true);
  MouseTo(300.0f, 250.0f);
  app->requests.file.saveRequested = true;  // Ctrl+S, as the shortcut asks
  MouseTo(350.0f, 250.0f);
  MouseTo(400.0f, 250.0f);
  EXPECT_EQ(app->saveJob, nullptr) << "a save started under the box drag";
  EXPECT_TRUE(app->requests.floating.floatActive) << "the box was put down under the pointer";
  Button(false);
  ASSERT_TRUE(FramesUntil([&] { return !app->requests.file.saveRequested && !app->saveJob; })) << "the save never ran";
  EXPECT_FALSE(app->requests.floating.floatActive);
  EXPECT_STREQ(app->editor.history.UndoLabel(), "Transform");
  Document saved;
  ASSERT_EQ(LoadProject(app->projectPath, saved, nullptr), kOk);
  EXPECT_TRUE(InkedAt(saved, 0, 420, 250)) << "the file does not hold the drawing where it was let go";
  EXPECT_FALSE(InkedAt(saved, 0, 220, 250));
}

}  // namespace
}  // namespace velmo
