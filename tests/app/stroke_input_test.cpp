/*
 * Plays hand-made pointer events into HandleStrokeSamples on a tiny film and checks what they
 * leave in the cel, the undo history and the canvas. An event passes through the handler to
 * app->requests.stroke, which tells whether a stroke is running, and the lift or cancel turns the
 * ink into one history step. Events must come in pen order: down, moves, then up or cancel.
 * Clipboard requests and composites are slipped in between to see what happens while the pen is
 * down. Each test builds its own app, so they share no film.
 */
#include "app/stroke_input.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/canvas_composite.h"
#include "editor/clipboards.h"
#include "model/cut.h"
#include "paint/compositor.h"
#include "platform/pen_trace.h"

namespace velmo {
namespace {

// A 64 x 48 film, one layer, one cut, canvas placed one to one at the window's origin.
std::unique_ptr<AppState> StrokeApp() {
  auto app = std::make_unique<AppState>();
  Document doc(64, 48);
  doc.AddLayer("line");
  doc.AddCut("01", 4, 0);
  doc.RecountFrames();
  app->editor.AdoptDoc(std::move(doc));
  app->pen.radius = 3.0f;
  app->pen.color = BrushColorFromRgba(0xFF2040C0u);
  return app;
}

const StrokeInputArea kWholeWindow{0.0f, 0.0f, 64.0f, 48.0f, false};

// The default pressure must stay equal to the 0.8 that the first test hands the engine directly,
// or the two cels no longer match.
PointerEvent StrokeEvent(PointerKind kind, float x, float y, double t, float pressure = 0.8f) {
  PointerEvent e;
  e.kind = kind;
  e.source = PointerSource::kPen;
  e.x = x;
  e.y = y;
  e.pressure = pressure;
  e.time = t;
  return e;
}

// A straight line in 22 events: the down at (8, 8), 20 moves 10 ms apart, and the end at (48, 38),
// where the last move already stands (8 + 2 x 20 = 48, 8 + 1.5 x 20 = 38).
std::vector<PointerEvent> Recorded(PointerKind last = PointerKind::kUp) {
  std::vector<PointerEvent> events{StrokeEvent(PointerKind::kDown, 8, 8, 0.0)};
  for (int i = 1; i <= 20; ++i)
    events.push_back(StrokeEvent(PointerKind::kMove, 8.0f + 2.0f * i, 8.0f + 1.5f * i, 0.01 * i));
  events.push_back(StrokeEvent(last, 48, 38, 0.21));
  return events;
}

TEST(StrokeInput, RecordedEventsLeaveTheSameCelAsTheEditorDirectlyInOneUndoStep) {
  auto viaInput = StrokeApp();
  for (const PointerEvent& e : Recorded()) HandleStrokeSamples(*viaInput, e, kWholeWindow);
  ASSERT_FALSE(viaInput->requests.stroke.strokeActive);
  ASSERT_EQ(viaInput->editor.history.Count(), 1);
  EXPECT_STREQ(viaInput->editor.history.At(0)->Label(), "Paint Stroke");

  // The same samples straight through the Editor.
  auto direct = StrokeApp();
  Editor& ed = direct->editor;
  Cel* cel = ed.CelForDrawing();
  ASSERT_NE(cel, nullptr);
  // Taken before Begin: the engine draws straight into this raster, so a later copy would already
  // hold ink.
  ed.beforeImage = cel->raster;
  const std::vector<PointerEvent> events = Recorded();
  ASSERT_EQ(ed.engine.Begin(cel->raster, direct->pen, {events[0].x, events[0].y, 0.8f, 0, 0, events[0].time}), kOk);
  for (std::size_t i = 1; i < events.size(); ++i)
    ed.engine.AddSample({events[i].x, events[i].y, 0.8f, 0, 0, events[i].time});
  std::int32_t r[4];
  const bool drawn = ed.engine.End(r);
  ASSERT_TRUE(drawn);
  ed.EndStroke(cel, drawn, {r[0], r[1], r[2], r[3]}, "Paint Stroke", nullptr);

  const Cel* a = viaInput->editor.document.CelById(0);
  const Cel* b = direct->editor.document.CelById(0);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->raster.pixels, b->raster.pixels);
  // Two blank cels would also compare equal, so the inked pixels are counted. Alpha is the last of
  // a pixel's four bytes, hence the start at 3.
  std::size_t inked = 0;
  for (std::size_t i = 3; i < a->raster.pixels.size(); i += 4) inked += a->raster.pixels[i] != 0;
  EXPECT_GT(inked, 100u);

  ASSERT_EQ(viaInput->editor.history.Undo(viaInput->editor.document), kOk);
  // Undo may drop the cel or leave it blank: a null pointer skips the loop, and both outcomes
  // pass.
  const Cel* undone = viaInput->editor.document.CelById(0);
  for (std::size_t i = 3; undone && i < undone->raster.pixels.size(); i += 4) ASSERT_EQ(undone->raster.pixels[i], 0);
}

// A lift at (500, -40) must count although no press could start there, or the stroke would stay
// active with no pen down. A cancel ends the stroke but does not take the ink back.
TEST(StrokeInput, EveryUpOrCancelEndsTheStrokeWhereverThePointerIs) {
  struct Case {
    const char* name;
    PointerKind last;
    float x, y;
  } cases[] = {
      {"up over the canvas", PointerKind::kUp, 30, 30},
      {"up far outside the canvas hole", PointerKind::kUp, 500, -40},
      {"cancelled by the system", PointerKind::kCancel, 30, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto app = StrokeApp();
    HandleStrokeSamples(*app, StrokeEvent(PointerKind::kDown, 10, 10, 0.0), kWholeWindow);
    HandleStrokeSamples(*app, StrokeEvent(PointerKind::kMove, 20, 20, 0.05), kWholeWindow);
    ASSERT_TRUE(app->requests.stroke.strokeActive);
    HandleStrokeSamples(*app, StrokeEvent(c.last, c.x, c.y, 0.1), kWholeWindow);
    EXPECT_FALSE(app->requests.stroke.strokeActive);
    EXPECT_FALSE(app->editor.engine.Active());
    EXPECT_EQ(app->editor.history.Count(), 1) << "what was drawn is kept as one step";
  }
}

// A finished stroke's trace line tells the device and how densely it reported; a cancelled
// stroke has none.
TEST(StrokeInput, AFinishedStrokeLeavesOnePenTraceLine) {
  // The 22 recorded events count as 21 samples, and moves 0.01 s apart give the 100 per second.
  struct Case {
    PointerSource source;
    PointerKind last;
    std::vector<std::string> lines;
  } cases[] = {
      {PointerSource::kPen, PointerKind::kUp, {"stroke: pen 21 samples, 100/sec"}},
      {PointerSource::kMouse, PointerKind::kUp, {"stroke: mouse 21 samples, 100/sec"}},
      {PointerSource::kPen, PointerKind::kCancel, {}},
  };
  for (const Case& c : cases) {
    auto app = StrokeApp();
    std::vector<std::string> lines;
    CapturePenTrace(&lines);
    for (PointerEvent e : Recorded(c.last)) {
      e.source = c.source;
      HandleStrokeSamples(*app, e, kWholeWindow);
    }
    // The capture points at this pass's local vector, so it is switched off before the vector is
    // destroyed.
    CapturePenTrace(nullptr);
    EXPECT_EQ(lines, c.lines);
  }
}

// Each press has a single reason to be refused: (5, 5) is on the paper but outside the hole that
// begins at (20, 20), the second meets a widget that wants the mouse, and the third has only the
// lock against it. The final history count covers all three.
TEST(StrokeInput, ADownOutsideTheCanvasHoleOrOverAWidgetStartsNothing) {
  auto app = StrokeApp();
  const StrokeInputArea hole{20.0f, 20.0f, 20.0f, 20.0f, false};
  HandleStrokeSamples(*app, StrokeEvent(PointerKind::kDown, 5, 5, 0.0), hole);
  EXPECT_FALSE(app->requests.stroke.strokeActive);
  StrokeInputArea busy = kWholeWindow;
  busy.interfaceWantsMouse = true;
  HandleStrokeSamples(*app, StrokeEvent(PointerKind::kDown, 30, 30, 0.0), busy);
  EXPECT_FALSE(app->requests.stroke.strokeActive);
  app->editor.document.LayerAt(0)->locked = true;
  HandleStrokeSamples(*app, StrokeEvent(PointerKind::kDown, 30, 30, 0.0), kWholeWindow);
  EXPECT_FALSE(app->requests.stroke.strokeActive) << "a locked layer takes no stroke";
  EXPECT_EQ(app->editor.history.Count(), 0);
}

TEST(StrokeInput, APressOffThePaperLeavesTheFilmExactlyAsItWas) {
  // The canvas hole is larger than the paper: a click beside the paper lays no ink.
  const StrokeInputArea hole{0.0f, 0.0f, 200.0f, 200.0f, false};
  // The presses at (150, 120) are inside the hole but past the 64 x 48 paper. Three rounds per
  // tool would also show a cel, an exposure or a step left behind by a repeated press.
  for (const Tool tool : {Tool::kBrush, Tool::kEraser}) {
    SCOPED_TRACE(int(tool));
    auto app = StrokeApp();
    app->requests.tool.activeTool = tool;
    const std::vector<std::uint32_t> track = app->editor.document.CutAt(0)->Track(0)->cels;
    for (int i = 0; i < 3; ++i) {
      HandleStrokeSamples(*app, StrokeEvent(PointerKind::kDown, 150, 120, 0.1 * i), hole);
      HandleStrokeSamples(*app, StrokeEvent(PointerKind::kMove, 160, 130, 0.1 * i + 0.02), hole);
      HandleStrokeSamples(*app, StrokeEvent(PointerKind::kUp, 160, 130, 0.1 * i + 0.05), hole);
    }
    EXPECT_FALSE(app->requests.stroke.strokeActive);
    EXPECT_EQ(app->editor.history.Count(), 0);
    EXPECT_EQ(app->editor.document.CelSlotCount(), 0) << "no blank cel is kept";
    EXPECT_EQ(app->editor.document.CutAt(0)->Track(0)->cels, track);
    EXPECT_EQ(app->editor.changeCount, 0u);
  }
}

// Served in mid-stroke, either request would change the exposure of the very frame whose cel is
// being drawn on, so it must stay pending.
TEST(StrokeInput, FrameClipboardRequestsWaitForThePenToLift) {
  struct Case {
    const char* name;
    void (*ask)(AppState&);
    const char* servedLabel;
  };
  const Case cases[] = {
      {"cut frames 1-2",
       [](AppState& a) {
         a.requests.timeline.sheetBlock = SheetBlock{0, 1, 1, 3};
         a.requests.clipboard.cutFramesRequested = true;
       },
       "Cut Frames"},
      {"paste an empty frame over the playhead",
       [](AppState& a) {
         // Cutting frame 3, which is empty, gives the paste its empty frame and records no step:
         // the history count is still expected to be 0 afterwards.
         a.editor.CutFrames(FrameBlock{0, 1, 3, 4}, false);
         a.requests.clipboard.pasteFramesRequested = true;
       },
       "Paste Frames"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto app = StrokeApp();
    // The stroke's cel goes on frame 1 and both requests act there, so the frame shows which of
    // the two came last.
    app->editor.playhead = 1;
    const std::vector<PointerEvent> events = Recorded();
    for (std::size_t i = 0; i < 5; ++i) HandleStrokeSamples(*app, events[i], kWholeWindow);
    ASSERT_TRUE(app->requests.stroke.strokeActive);
    c.ask(*app);
    ProcessClipboardRequests(*app);  // the frame's actions, with the pen still down
    EXPECT_EQ(app->editor.history.Count(), 0) << "served under the pen";
    for (std::size_t i = 5; i < events.size(); ++i) HandleStrokeSamples(*app, events[i], kWholeWindow);
    ProcessClipboardRequests(*app);  // the next frame's actions
    ASSERT_EQ(app->editor.history.Count(), 2);
    EXPECT_STREQ(app->editor.history.At(0)->Label(), "Paint Stroke");
    EXPECT_STREQ(app->editor.history.At(1)->Label(), c.servedLabel);
    // Held by reference, so the checks after each undo read the film as it then stands. -1 is an
    // empty frame, 0 the id of the stroke's cel.
    const ExposureTrack& track = *app->editor.document.CutAt(0)->Track(0);
    EXPECT_EQ(track.At(1), -1) << "served over the finished stroke";
    // Undoing both steps gives back the empty film: no drawing is left exposed anywhere.
    ASSERT_EQ(app->editor.history.Undo(app->editor.document), kOk);
    EXPECT_EQ(track.At(1), 0) << "the stroke comes back on its frame";
    ASSERT_EQ(app->editor.history.Undo(app->editor.document), kOk);
    for (std::int32_t f = 0; f < 4; ++f) EXPECT_EQ(track.At(f), -1) << f;
  }
}

TEST(StrokeInput, TheEraserEndErasesAndIsLabelledSo) {
  auto app = StrokeApp();
  for (const PointerEvent& e : Recorded()) HandleStrokeSamples(*app, e, kWholeWindow);
  std::vector<PointerEvent> erase = Recorded();
  for (PointerEvent& e : erase) e.eraser = true;
  for (const PointerEvent& e : erase) HandleStrokeSamples(*app, e, kWholeWindow);
  ASSERT_EQ(app->editor.history.Count(), 2);
  EXPECT_STREQ(app->editor.history.At(1)->Label(), "Erase");
  const Cel* cel = app->editor.document.CelById(0);
  ASSERT_NE(cel, nullptr);
  // (28, 23) is the tenth move's point, 8 + 2 x 10 and 8 + 1.5 x 10, which both strokes pass
  // through.
  EXPECT_EQ(cel->raster.GetPixel(28, 23) >> 24, 0u) << "the middle of the line is erased";
}

TEST(StrokeInput, TheLivePreviewShowsTheStrokeBeforePenUp) {
  auto app = StrokeApp();
  CompositeMemory memory;
  // A first dab makes the cel (a change of exposure: the whole canvas is redrawn once).
  HandleStrokeSamples(*app, StrokeEvent(PointerKind::kDown, 60, 4, 0.0), kWholeWindow);
  HandleStrokeSamples(*app, StrokeEvent(PointerKind::kUp, 60, 4, 0.01), kWholeWindow);
  EXPECT_TRUE(CompositeCanvas(*app, memory, nullptr).full);
  const std::vector<PointerEvent> events = Recorded();
  // Stops one short of the end to leave out the up event, so the pen is still down at the next
  // composite.
  for (std::size_t i = 0; i + 1 < events.size(); ++i) HandleStrokeSamples(*app, events[i], kWholeWindow);
  ASSERT_TRUE(app->requests.stroke.strokeActive);
  const CompositeResult partial = CompositeCanvas(*app, memory, nullptr);
  EXPECT_FALSE(partial.full) << "only the stroke's area is recomposited";
  EXPECT_FALSE(partial.rect.Empty());
  // (20, 17) is the sixth move's point, far from the first dab at (60, 4).
  EXPECT_NE(app->canvas.GetPixel(20, 17) >> 24, 0u) << "ink shows while the pen is down";
  HandleStrokeSamples(*app, events.back(), kWholeWindow);
  // The lift is composited before comparing: the partial redraws must add up to what RenderFrame
  // draws into a fresh image.
  static_cast<void>(CompositeCanvas(*app, memory, nullptr));
  Image reference;
  ASSERT_EQ(RenderFrame(app->editor.document, 0, reference), kOk);
  EXPECT_EQ(app->canvas.pixels, reference.pixels) << "after pen-up the canvas is the film's frame";
}

}  // namespace
}  // namespace velmo
