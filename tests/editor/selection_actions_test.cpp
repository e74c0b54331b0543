/*
 * Exercises the canvas selection through the request state that the editor itself reads. A test
 * fills in fields of app.requests, calls FinishSelectionDrag for a finished drag or
 * ProcessSelectionRequests for a flagged command, then reads back the mask, its outline and the
 * hasSelection flag, which have to agree. SelApp must come first, because its first processing
 * call gives the mask the size of the canvas. The clearing tests also need a cel on the current
 * frame, and check the pixels and the undo history as well as the selection. The dash test at the
 * end needs no app.
 */
#include "editor/selection_actions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "editor/app_state.h"
#include "tests/editor/editor_film.h"

namespace velmo {
namespace {

// A 32 x 24 film with one layer and the view at zoom 1, so screen and canvas pixels agree.
std::unique_ptr<AppState> SelApp() {
  auto app = std::make_unique<AppState>();
  test::BuildFilm(app->editor, {"ink"}, {4});
  app->View() = CanvasView{};
  // Tests that write coverage by index count on the mask being 32 wide from here on.
  ProcessSelectionRequests(*app);  // fits the selection to the canvas
  return app;
}

// Plays a finished marquee drag. The corners are in canvas pixels and the far edge is left out, so
// 0 to 16 selects columns 0 to 15. The tool is set each time because FinishSelectionDrag also
// serves the lasso.
void Marquee(AppState& app, float x0, float y0, float x1, float y1, std::int32_t mode) {
  app.requests.tool.activeTool = Tool::kMarquee;
  app.requests.select.selectMode = mode;
  app.requests.select.marqueeRect = {x0, y0, x1, y1};
  FinishSelectionDrag(app);
}

// A pixel counts as inside from coverage 128 up, the same threshold the outline uses. HasSelection
// is asked first, so with no selection every probe is outside, whatever the coverage holds.
bool In(const AppState& app, std::int32_t x, std::int32_t y) {
  const SelectionMask& s = app.requests.select.selection;
  return s.HasSelection() && s.Get(x, y) >= 128;
}

TEST(SelectionActions, ModeFromModifiers) {
  EXPECT_EQ(SelectionModeFromModifiers(false, false), kCombineReplace);
  EXPECT_EQ(SelectionModeFromModifiers(true, false), kCombineAdd);
  EXPECT_EQ(SelectionModeFromModifiers(false, true), kCombineSubtract);
  EXPECT_EQ(SelectionModeFromModifiers(true, true), kCombineIntersect);
}

// The existing selection covers x 0..15, the new marquee x 10..25 (rows 0..9 both); the probes
// lie in the old only (5), both (12), the new only (20) and neither (28).
struct CombineCase {
  std::int32_t mode;
  bool oldOnly, both, newOnly, neither;
};

class SelectionCombine : public ::testing::TestWithParam<CombineCase> {};

// The first marquee always replaces, so the four probes depend on the second one's mode alone.
TEST_P(SelectionCombine, MarqueeMergesWithTheMode) {
  const CombineCase c = GetParam();
  auto app = SelApp();
  Marquee(*app, 0, 0, 16, 10, kCombineReplace);
  Marquee(*app, 10, 0, 26, 10, c.mode);
  EXPECT_EQ(In(*app, 5, 5), c.oldOnly);
  EXPECT_EQ(In(*app, 12, 5), c.both);
  EXPECT_EQ(In(*app, 20, 5), c.newOnly);
  EXPECT_EQ(In(*app, 28, 5), c.neither);
  EXPECT_EQ(app->requests.select.hasSelection, app->requests.select.selection.HasSelection());
}

// Subtract leaves columns 0 to 9, so just the probe at 5 is inside; intersect leaves 10 to 15, so
// just the one at 12.
INSTANTIATE_TEST_SUITE_P(Modes, SelectionCombine,
                         ::testing::Values(CombineCase{kCombineReplace, false, true, true, false},
                                           CombineCase{kCombineAdd, true, true, true, false},
                                           CombineCase{kCombineSubtract, true, false, false, false},
                                           CombineCase{kCombineIntersect, false, true, false, false}));

TEST(SelectionActions, MarqueeClickDeselectsWhateverTheMode) {
  auto app = SelApp();
  Marquee(*app, 0, 0, 16, 10, kCombineReplace);
  // A drag this small counts as a click, and a click drops the old selection even in add mode,
  // where a real marquee would have kept it.
  Marquee(*app, 20, 5, 27, 12, kCombineAdd);  // under 8 screen pixels on both axes
  EXPECT_FALSE(app->requests.select.selection.HasSelection());
  EXPECT_TRUE(app->requests.select.selectionOutline.empty());
}

TEST(SelectionActions, ClickTestIsInScreenPixels) {
  auto app = SelApp();
  app->View().zoom = 4.0f;  // 3 canvas pixels are 12 screen pixels: a drag, not a click
  Marquee(*app, 2, 2, 5, 5, kCombineReplace);
  EXPECT_TRUE(In(*app, 3, 3));
}

TEST(SelectionActions, LassoOfTwoPointsDeselects) {
  auto app = SelApp();
  Marquee(*app, 0, 0, 16, 10, kCombineReplace);
  app->requests.tool.activeTool = Tool::kLasso;
  // The points are a flat list of x, y pairs, so these four numbers are two points, which enclose
  // no area.
  app->requests.select.lassoPoints = {0, 0, 20, 20};
  FinishSelectionDrag(*app);
  EXPECT_FALSE(app->requests.select.selection.HasSelection());
}

TEST(SelectionActions, LassoSelectsItsPolygon) {
  auto app = SelApp();
  app->requests.tool.activeTool = Tool::kLasso;
  app->requests.select.selectMode = kCombineReplace;
  app->requests.select.lassoPoints = {2, 2, 20, 2, 20, 20, 2, 20};
  FinishSelectionDrag(*app);
  EXPECT_TRUE(In(*app, 10, 10));
  EXPECT_FALSE(In(*app, 25, 10));
}

TEST(SelectionActions, IntersectionThatLeavesNothingIsNoSelection) {
  auto app = SelApp();
  Marquee(*app, 0, 0, 10, 10, kCombineReplace);
  // Columns 20 to 29 share nothing with the earlier 0 to 9. The empty result has to read as no
  // selection in the mask, the outline and the flag alike.
  Marquee(*app, 20, 12, 30, 22, kCombineIntersect);
  EXPECT_FALSE(app->requests.select.selection.HasSelection());
  EXPECT_TRUE(app->requests.select.selectionOutline.empty());
  EXPECT_FALSE(app->requests.select.hasSelection);
}

TEST(SelectionActions, OutlineCountsHalfCoverageFrom128) {
  auto app = SelApp();
  SelectionMask& s = app->requests.select.selection;
  // Coverage is stored row by row, so pixel (x, y) is at y * 32 + x on this canvas.
  s.coverage[std::size_t(5) * 32 + 5] = 127;
  s.coverage[std::size_t(5) * 32 + 10] = 128;
  // Writing coverage directly leaves the mask's other fields stale, so this one and the bounds are
  // brought up to date by hand before RefreshSelection traces the outline.
  s.all = 0;
  s.RecomputeBounds();
  RefreshSelection(*app);
  // Only the 128 pixel is inside: a unit square of four segments around (10, 5).
  const std::vector<float> want = {10, 5, 11, 5, 10, 6, 11, 6, 10, 5, 10, 6, 11, 5, 11, 6};
  // Each segment is four numbers, x0, y0, x1, y1, and the comparison also fixes their order: the
  // top and bottom edges come before the left and right ones.
  EXPECT_EQ(app->requests.select.selectionOutline, want);
  EXPECT_TRUE(app->requests.select.outlineChanged);
}

TEST(SelectionActions, OutlineJoinsRunsOfEdges) {
  auto app = SelApp();
  Marquee(*app, 2, 3, 12, 8, kCombineReplace);  // pixels 2..11 by 3..7
  const std::vector<float>& o = app->requests.select.selectionOutline;
  // Four numbers for each of four sides. Left as unit edges, this 10 by 5 block would give 30
  // segments, or 120 numbers.
  ASSERT_EQ(o.size(), 16u);
  EXPECT_EQ((std::vector<float>(o.begin(), o.begin() + 4)), (std::vector<float>{2, 3, 12, 3}));
}

TEST(SelectionActions, RequestsSelectInvertModifyAndDeselect) {
  auto app = SelApp();
  SelectionState& s = app->requests.select;
  s.selectAllRequested = true;
  ProcessSelectionRequests(*app);
  EXPECT_TRUE(In(*app, 0, 0));
  EXPECT_TRUE(s.hasSelection);
  // Inverting a selection of the whole canvas leaves nothing, which must count as no selection.
  s.invertRequested = true;
  ProcessSelectionRequests(*app);
  EXPECT_FALSE(s.selection.HasSelection());
  Marquee(*app, 10, 10, 20, 20, kCombineReplace);
  s.modifySelectionRequested = true;
  s.modifyMode = ModifyMode::kExpand;
  // The marquee covers columns 10 to 19, so growing it by 2 reaches from 8 to 21 along row 15.
  s.modifyAmount = 2.0f;
  ProcessSelectionRequests(*app);
  EXPECT_TRUE(In(*app, 8, 15));
  s.modifySelectionRequested = true;
  s.modifyMode = ModifyMode::kContract;
  // Taking 4 off the grown 8 to 21 leaves 12 to 17, so column 10, part of the original marquee, is
  // now outside.
  s.modifyAmount = 4.0f;
  ProcessSelectionRequests(*app);
  EXPECT_FALSE(In(*app, 10, 15));
  s.deselectRequested = true;
  ProcessSelectionRequests(*app);
  EXPECT_FALSE(s.selection.HasSelection());
  EXPECT_FALSE(s.hasSelection);
}

TEST(SelectionActions, CanvasResizeDropsTheSelection) {
  auto app = SelApp();
  Marquee(*app, 0, 0, 10, 10, kCombineReplace);
  // A drag left live across the resize has to end too, since its points belong to the old canvas.
  app->requests.select.selectDragging = true;
  ASSERT_EQ(app->editor.document.SetCanvasSize(40, 30), kOk);
  // The resize itself does not touch the selection state; the next processing call fits the mask
  // to the new size.
  ProcessSelectionRequests(*app);
  EXPECT_FALSE(app->requests.select.selection.HasSelection());
  EXPECT_EQ(app->requests.select.selection.width, 40);
  EXPECT_FALSE(app->requests.select.selectDragging);
}

TEST(SelectionActions, ClearSelectedErasesInOneStep) {
  auto app = SelApp();
  Editor& ed = app->editor;
  const std::int32_t id = test::PutCel(ed, 0, 0, {0});
  ed.document.CelAt(id)->raster.SetPixel(5, 5, 0xFF00FF00u);
  // Outside the marquee's columns 0 to 9, so it must survive the clear.
  ed.document.CelAt(id)->raster.SetPixel(20, 5, 0xFF00FF00u);
  Marquee(*app, 0, 0, 10, 10, kCombineReplace);
  app->requests.select.clearSelectedRequested = true;
  ProcessSelectionRequests(*app);
  EXPECT_EQ(ed.document.CelAt(id)->raster.GetPixel(5, 5), 0u);
  EXPECT_EQ(ed.document.CelAt(id)->raster.GetPixel(20, 5), 0xFF00FF00u);
  // Placing the cel, setting its pixels and dragging the marquee recorded nothing, so the one step
  // is the clear.
  ASSERT_EQ(ed.history.Count(), 1);
  EXPECT_STREQ(ed.history.UndoLabel(), "Clear Selection");
  ASSERT_EQ(ed.history.Undo(ed.document), kOk);
  EXPECT_EQ(ed.document.CelAt(id)->raster.GetPixel(5, 5), 0xFF00FF00u);
}

// Each row sets up one reason for the clear to be refused: nothing selected, a linework layer, or
// a stroke in progress.
struct ClearRefusal {
  const char* name;
  bool select, linework, stroke;
};

class ClearSelectedRefuses : public ::testing::TestWithParam<ClearRefusal> {};

TEST_P(ClearSelectedRefuses, AndPushesNothing) {
  const ClearRefusal c = GetParam();
  auto app = SelApp();
  Editor& ed = app->editor;
  const std::int32_t id = test::PutCel(ed, 0, 0, {0});
  if (c.linework) ed.document.LayerAt(0)->kind = kLayerLinework;
  if (c.select) Marquee(*app, 0, 0, 10, 10, kCombineReplace);
  app->requests.stroke.strokeActive = c.stroke;
  app->requests.select.clearSelectedRequested = true;
  ProcessSelectionRequests(*app);
  EXPECT_EQ(ed.history.Count(), 0);
  // The test never writes this pixel, so its colour is the one PutCel gave the cel.
  EXPECT_EQ(ed.document.CelAt(id)->raster.GetPixel(1, 1), 0xFF0000FFu);
}

// GoogleTest accepts only letters, digits and underscores in these names and needs them unique,
// which is why the rows are named without spaces.
INSTANTIATE_TEST_SUITE_P(Cases, ClearSelectedRefuses,
                         ::testing::Values(ClearRefusal{"NoSelection", false, false, false},
                                           ClearRefusal{"Linework", true, true, false},
                                           ClearRefusal{"DuringStroke", true, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SelectionActions, ClearOnAnEmptyFramePushesNothingAndLeavesItEmpty) {
  auto app = SelApp();
  Marquee(*app, 0, 0, 10, 10, kCombineReplace);
  app->requests.select.clearSelectedRequested = true;
  ProcessSelectionRequests(*app);
  EXPECT_EQ(app->editor.history.Count(), 0);
  // -1 means no cel is shown: the clear must not create one just to erase from it.
  EXPECT_EQ(test::Shown(app->editor, 0, 0, 0), -1);
}

// A save reads the film: clearing pixels waits for it instead of changing a cel under it.
TEST(SelectionActions, ClearWaitsWhileASaveReadsTheFilm) {
  auto app = SelApp();
  Editor& ed = app->editor;
  const std::int32_t id = test::PutCel(ed, 0, 0, {0});
  Marquee(*app, 0, 0, 10, 10, kCombineReplace);
  // Having a saveJob at all is what makes the clear wait here.
  app->saveJob = std::make_unique<SaveJob>();
  app->requests.select.clearSelectedRequested = true;
  ProcessSelectionRequests(*app);
  EXPECT_EQ(ed.history.Count(), 0);
  // Unlike a refusal, waiting keeps the request set, so the call after the save ends serves it
  // without being asked again.
  EXPECT_TRUE(app->requests.select.clearSelectedRequested);
  app->saveJob.reset();
  ProcessSelectionRequests(*app);
  EXPECT_EQ(ed.history.Count(), 1);
  EXPECT_EQ(ed.document.CelAt(id)->raster.GetPixel(1, 1), 0u);
}

TEST(SelectionActions, WandSelectsTheRegionAroundAPoint) {
  auto app = SelApp();
  Editor& ed = app->editor;
  const std::int32_t id = test::PutCel(ed, 0, 0, {0});
  Image& r = ed.document.CelAt(id)->raster;
  // It fills all 24 rows, so a contiguous region has no gap to pass through to the right-hand
  // side.
  for (std::int32_t y = 0; y < 24; ++y) r.SetPixel(16, y, 0xFF000000u);  // a wall down the middle
  app->requests.fill.options = FillOptions{.tolerance = 0, .contiguous = 1, .grow = 0, .gapClose = 0, .soften = 0};
  WandSelectAt(*app, 4.5f, 4.5f, kCombineReplace);
  EXPECT_TRUE(In(*app, 4, 4));
  // Far from the clicked pixel and right beside the wall, so the region has to spread the whole
  // way.
  EXPECT_TRUE(In(*app, 15, 20));
  EXPECT_FALSE(In(*app, 20, 4));
  EXPECT_FALSE(app->requests.select.selectionOutline.empty());
}

TEST(SelectionActions, WandWithoutADrawingDoesNothing) {
  auto app = SelApp();
  WandSelectAt(*app, 4, 4, kCombineReplace);
  EXPECT_FALSE(app->requests.select.selection.HasSelection());
}

// A click off the canvas, however far, or at no place at all, selects nothing.
TEST(SelectionActions, WandOffTheCanvasSelectsNothing) {
  auto app = SelApp();
  // With a drawing in place, an empty result comes from the point and not from a missing cel.
  test::PutCel(app->editor, 0, 0, {0});
  // 3e9 is beyond a 32-bit integer, and NaN and infinity have no integer value; converting such
  // floats is undefined in C++.
  for (const float x : {-5.0f, 3e9f, -3e9f, std::nanf(""), INFINITY}) {
    SCOPED_TRACE(x);
    WandSelectAt(*app, x, 4, kCombineReplace);
    EXPECT_FALSE(app->requests.select.selection.HasSelection());
  }
}

TEST(OutlineDashes, CrawlFourteenPixelsASecond) {
  std::vector<OutlineDash> d;
  OutlineDashes(0, 0, 30, 0, 0.0, d);
  // Dashes are 5 pixels long and start every 10, so a 30 pixel line at time 0 has them at 0, 10
  // and 20.
  ASSERT_EQ(d.size(), 3u);
  EXPECT_FLOAT_EQ(d[1].x0, 10.0f);
  EXPECT_FLOAT_EQ(d[1].x1, 15.0f);
  d.clear();
  // Half a second at 14 pixels a second is 7. The dash from -7 ends at -2, before the line begins,
  // so the first one kept starts at 3.
  OutlineDashes(0, 0, 30, 0, 0.5, d);  // phase 7: dashes start at -7, 3, 13, 23
  ASSERT_EQ(d.size(), 3u);
  EXPECT_FLOAT_EQ(d[0].x0, 3.0f);
  d.clear();
  // A line shorter than half a pixel gives no dashes.
  OutlineDashes(0, 0, 0.4f, 0, 0.0, d);
  EXPECT_TRUE(d.empty());
}

}  // namespace
}  // namespace velmo
