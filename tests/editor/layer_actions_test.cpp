/*
 * Drives layer edits by setting request fields in AppState, running ProcessLayerRequests, and then
 * checking the layer stack, the active layer and the undo history. A table covers the single-layer
 * requests, each of which must leave exactly one undo step or none. Separate tests cover naming,
 * group moves, the right-click target, and requests made during a save or a stroke. The trace
 * tests go through the same call: they draw a small scan on layer 0 and check the layer that
 * tracing adds above it.
 */
#include "editor/layer_actions.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "editor/app_state.h"
#include "editor/file_jobs.h"
#include "editor/trace_layer.h"
#include "tests/editor/editor_film.h"

namespace velmo {
namespace {

std::unique_ptr<AppState> LayerApp(std::initializer_list<const char*> layers, std::initializer_list<int> cuts = {6}) {
  auto app = std::make_unique<AppState>();
  test::BuildFilm(app->editor, layers, cuts);
  return app;
}

// Gives "-" when there is no layer at the index, so a wrong stack fails a name comparison instead
// of dereferencing null.
std::string NameAt(const AppState& app, std::int32_t i) {
  const Layer* l = app.editor.document.LayerAt(i);
  return l ? l->name : std::string("-");
}

struct LayerCase {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  std::int32_t layers;      // "a", "b", "c"... built
  std::int32_t active;
  std::int32_t lockedLayer;  // -1 none
  std::function<void(LayerRequests&)> ask;
  std::int32_t wantLayers;
  const char* wantLabel;    // null: nothing pushed
  std::int32_t wantActive;
};

class LayerRequestTable : public ::testing::TestWithParam<LayerCase> {};

TEST_P(LayerRequestTable, ServesOneStepOrNothing) {
  const LayerCase& c = GetParam();
  auto app = std::make_unique<AppState>();
  Document doc(test::kFilmW, test::kFilmH);
  for (std::int32_t i = 0; i < c.layers; ++i) doc.AddLayer(std::string(1, char('a' + i)));
  doc.AddCut("01", 4, 0);
  doc.RecountFrames();
  app->editor.AdoptDoc(std::move(doc));
  // Each layer gets its own drawing on frame 0, so duplicate and merge have art to work on. The
  // lock and the active layer are set afterwards, just before the request.
  for (std::int32_t i = 0; i < c.layers; ++i) test::PutCel(app->editor, 0, i, {0});
  if (c.lockedLayer >= 0) app->editor.document.LayerAt(c.lockedLayer)->locked = true;
  app->editor.activeLayer = c.active;
  c.ask(app->requests.layers);
  ProcessLayerRequests(*app);
  EXPECT_EQ(app->editor.document.LayerCount(), c.wantLayers);
  if (c.wantLabel) {
    // Building the film leaves the history empty, so the one step counted here is the request
    // itself.
    ASSERT_EQ(app->editor.history.Count(), 1);
    EXPECT_STREQ(app->editor.history.UndoLabel(), c.wantLabel);
    ASSERT_EQ(app->editor.history.Undo(app->editor.document), kOk);
    EXPECT_EQ(app->editor.document.LayerCount(), c.layers);
    ASSERT_EQ(app->editor.history.Redo(app->editor.document), kOk);
    EXPECT_EQ(app->editor.document.LayerCount(), c.wantLayers);
  } else {
    EXPECT_EQ(app->editor.history.Count(), 0);
  }
  // Checked after the undo and redo above, so the expected index must still hold once both have
  // run.
  EXPECT_EQ(app->editor.activeLayer, c.wantActive);
  // A move is used up even when it changes nothing, as in MoveOntoItself; -1 means no move is
  // asked for.
  EXPECT_EQ(app->requests.layers.moveLayerFrom, -1);
}

// The last number in each row shows where the cursor goes. A new layer lands on top (index 2 of 3)
// and a copy lands just above its source (0 to 1). Deleting index 1 of 3 keeps the cursor at 1,
// now on the layer that was above, while deleting the top one pulls it from 2 to 1. Rows with a
// null label are refusals: the only layer can't be deleted, the bottom one has nothing to merge
// into, and a lock on either layer stops a merge.
INSTANTIATE_TEST_SUITE_P(
    Requests, LayerRequestTable,
    ::testing::Values(
        LayerCase{"NewLayer", 2, 0, -1, [](LayerRequests& r) { r.newLayerRequested = true; }, 3, "New Layer", 2},
        LayerCase{"Delete", 3, 1, -1, [](LayerRequests& r) { r.deleteLayerRequested = true; }, 2, "Delete Layer", 1},
        LayerCase{"DeleteTop", 3, 2, -1, [](LayerRequests& r) { r.deleteLayerRequested = true; }, 2, "Delete Layer", 1},
        LayerCase{"DeleteTheOnlyLayer", 1, 0, -1, [](LayerRequests& r) { r.deleteLayerRequested = true; }, 1, nullptr, 0},
        LayerCase{"Duplicate", 2, 0, -1, [](LayerRequests& r) { r.duplicateLayerRequested = true; }, 3, "Duplicate Layer", 1},
        LayerCase{"DuplicateLocked", 2, 0, 0, [](LayerRequests& r) { r.duplicateLayerRequested = true; }, 2, nullptr, 0},
        LayerCase{"MergeDown", 2, 1, -1, [](LayerRequests& r) { r.mergeDownRequested = true; }, 1, "Merge Down", 0},
        LayerCase{"MergeDownBottom", 2, 0, -1, [](LayerRequests& r) { r.mergeDownRequested = true; }, 2, nullptr, 0},
        LayerCase{"MergeDownLockedLower", 2, 1, 0, [](LayerRequests& r) { r.mergeDownRequested = true; }, 2, nullptr, 1},
        LayerCase{"MergeDownLockedUpper", 2, 1, 1, [](LayerRequests& r) { r.mergeDownRequested = true; }, 2, nullptr, 1},
        LayerCase{"Move", 3, 0, -1,
                  [](LayerRequests& r) {
                    r.moveLayerFrom = 0;
                    r.moveLayerTo = 2;
                  },
                  3, "Move Layer", 2},
        LayerCase{"MoveOntoItself", 3, 0, -1,
                  [](LayerRequests& r) {
                    // The active layer is 0, so this also shows that a refused move of another
                    // layer leaves the cursor alone.
                    r.moveLayerFrom = 1;
                    r.moveLayerTo = 1;
                  },
                  3, nullptr, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LayerActions, NewLayerIsNamedByCount) {
  auto app = LayerApp({"a", "b"});
  app->requests.layers.newLayerRequested = true;
  ProcessLayerRequests(*app);
  // The number is the layer count after adding: two exist, so the third is "layer 3" at index 2.
  EXPECT_EQ(NameAt(*app, 2), "layer 3");
}

TEST(LayerActions, GroupMoveIsOneStep) {
  auto app = LayerApp({"L0", "L1", "L2", "L3"});
  Document& doc = app->editor.document;
  const std::uint32_t group = doc.AddLayerGroup("g")->id;
  doc.LayerAt(0)->group = group;
  doc.LayerAt(1)->group = group;
  app->editor.activeLayer = 0;
  app->requests.layers.groupMoveGroup = std::int32_t(group);
  // The target is where the group's top member ends up. L0 L1 L2 L3 becomes L2 L3 L0 L1, the
  // members keep their order, and the cursor follows L0 from 0 to 2.
  app->requests.layers.groupMoveTarget = 3;
  ProcessLayerRequests(*app);
  EXPECT_EQ(NameAt(*app, 2), "L0");
  EXPECT_EQ(NameAt(*app, 3), "L1");
  EXPECT_EQ(app->editor.activeLayer, 2);
  EXPECT_STREQ(app->editor.history.UndoLabel(), "Move Layer Group");
  EXPECT_EQ(app->requests.layers.groupMoveGroup, -1);
}

// The popup's items act on the layer that was right-clicked, not on the one active before.
TEST(LayerActions, PopupActsOnTheRightClickedLayer) {
  auto app = LayerApp({"a", "b", "c"});
  app->editor.activeLayer = 0;
  RightClickLayer(*app, 2);
  EXPECT_EQ(app->editor.activeLayer, 2);
  app->requests.layers.deleteLayerRequested = true;
  ProcessLayerRequests(*app);
  // The cursor began on "a", so losing "c" shows that the click chose the target. The delete then
  // leaves the cursor at 1, the value the click off the list must not change.
  ASSERT_EQ(app->editor.document.LayerCount(), 2);
  EXPECT_EQ(NameAt(*app, 0), "a");
  EXPECT_EQ(NameAt(*app, 1), "b");
  RightClickLayer(*app, 7);  // off the list: the cursor stays
  EXPECT_EQ(app->editor.activeLayer, 1);
}

// A save reads the film: layer changes wait until it is done.
TEST(LayerActions, RequestsWaitWhileASaveReadsTheFilm) {
  auto app = LayerApp({"a"});
  // The job is never started; its mere presence in saveJob holds requests back.
  app->saveJob = std::make_unique<SaveJob>();
  app->requests.layers.newLayerRequested = true;
  ProcessLayerRequests(*app);
  EXPECT_EQ(app->editor.document.LayerCount(), 1);
  // The request is kept rather than dropped, so the next call serves it once the job is gone.
  EXPECT_TRUE(app->requests.layers.newLayerRequested);
  app->saveJob.reset();
  ProcessLayerRequests(*app);
  EXPECT_EQ(app->editor.document.LayerCount(), 2);
}

TEST(LayerActions, NothingHappensDuringAStroke) {
  auto app = LayerApp({"a"});
  app->requests.stroke.strokeActive = true;
  app->requests.layers.newLayerRequested = true;
  ProcessLayerRequests(*app);
  EXPECT_EQ(app->editor.document.LayerCount(), 1);
}

// A scan: white paper with a dark line down column 10.
std::int32_t ScanCel(AppState& app, std::initializer_list<int> frames, const char* name) {
  // Pixels are written straight into the raster, which adds no undo step. Line and paper are both
  // fully opaque, so a trace has to tell them apart by colour, not alpha.
  const std::int32_t id = test::PutCel(app.editor, 0, 0, frames, name);
  Image& r = app.editor.document.CelAt(id)->raster;
  for (std::int32_t y = 0; y < r.height; ++y)
    for (std::int32_t x = 0; x < r.width; ++x) r.SetPixel(x, y, x == 10 ? 0xFF101010u : 0xFFFFFFFFu);
  return id;
}

TEST(TraceLayer, AHeldDrawingTracesOnceOverItsHold) {
  auto app = LayerApp({"scan"});
  ScanCel(*app, {0, 1, 2, 3, 4, 5}, "A");
  app->requests.trace.traceAllCuts = true;
  app->requests.trace.traceRequested = true;
  ProcessLayerRequests(*app);
  ASSERT_EQ(app->editor.document.LayerCount(), 2);
  EXPECT_EQ(NameAt(*app, 1), "scan trace");
  EXPECT_EQ(app->editor.activeLayer, 1);
  const std::int32_t traced = test::Shown(app->editor, 0, 1, 0);
  ASSERT_GE(traced, 0);
  EXPECT_EQ(app->editor.document.CelAt(traced)->name, "A'");
  // The same cel id on all six frames means the hold was traced once and exposed again, not traced
  // six times.
  for (int f = 1; f <= 5; ++f) EXPECT_EQ(test::Shown(app->editor, 0, 1, f), traced);
  const Image& art = app->editor.document.CelAt(traced)->raster;
  // The top byte is alpha: the line at column 10 comes out solid and the white paper fully clear.
  EXPECT_EQ(art.GetPixel(10, 3) >> 24, 255u);
  EXPECT_EQ(art.GetPixel(3, 3) >> 24, 0u);
  EXPECT_EQ(app->requests.trace.traceMessage, "traced 1 drawing onto \"scan trace\"");
  EXPECT_STREQ(app->editor.history.UndoLabel(), "New Layer");
  // One undo takes away the layer along with its traced drawings, so the whole trace is a single
  // step.
  ASSERT_EQ(app->editor.history.Undo(app->editor.document), kOk);
  EXPECT_EQ(app->editor.document.LayerCount(), 1);
}

TEST(TraceLayer, WithoutAllCutsOnlyThePlayheadFrame) {
  auto app = LayerApp({"scan"});
  ScanCel(*app, {0}, "A");
  ScanCel(*app, {3}, "B");
  // "A" on frame 0 is off the playhead, so the new layer stays empty there (-1) and only "B" on
  // frame 3 is traced.
  app->editor.playhead = 3;
  app->requests.trace.traceHideSource = true;
  app->requests.trace.traceRequested = true;
  ProcessLayerRequests(*app);
  EXPECT_EQ(test::Shown(app->editor, 0, 1, 0), -1);
  ASSERT_GE(test::Shown(app->editor, 0, 1, 3), 0);
  EXPECT_FALSE(app->editor.document.LayerAt(0)->visible);
}

TEST(TraceLayer, NothingToTraceStillAddsTheLayer) {
  auto app = LayerApp({"scan"});
  app->requests.trace.traceRequested = true;
  ProcessLayerRequests(*app);
  EXPECT_EQ(app->editor.document.LayerCount(), 2);
  EXPECT_EQ(app->requests.trace.traceMessage, "nothing to trace - that layer has no cels here");
  // The empty layer still counts as an edit and can be undone.
  EXPECT_EQ(app->editor.history.Count(), 1);
}

TEST(TraceLayer, PaperFractionsBecomeBytes) {
  // 0.5 * 255 is 127.5, which rounds up to 128; values outside 0..1 clamp to 0 or 255.
  EXPECT_EQ(PaperByte(0.5f), 128);
  EXPECT_EQ(PaperByte(-1.0f), 0);
  EXPECT_EQ(PaperByte(1.5f), 255);
  // The first component goes in the lowest byte: 1.0 gives FF, 0.5 gives 80 and 0.0 gives 00,
  // under an alpha of FF.
  EXPECT_EQ(TraceParams({1.0f, 0.5f, 0.0f}, 40).paper, 0xFF0080FFu);
}

TEST(TraceLayer, AutoPaperSamplesTheDrawing) {
  auto app = LayerApp({"scan"});
  ScanCel(*app, {0}, "A");
  // Starts at black, so a value above 0.9 can only come from sampling the scan's white paper. No
  // trace is requested: sampling is served on its own.
  app->requests.trace.tracePaper = {0.0f, 0.0f, 0.0f};
  app->requests.trace.autoPaperRequested = true;
  ProcessLayerRequests(*app);
  EXPECT_GT(app->requests.trace.tracePaper[0], 0.9f);
}

}  // namespace
}  // namespace velmo
