/*
 * Tests resizing the canvas and cropping it to the selection, both served by
 * HandleCanvasSizeRequest from flags and values stored in AppState. The anchor numbers a 3 x 3
 * grid row by row from 0 to 8, and AnchorOffset turns it into the shift of the old content on the
 * new paper. The request tests follow one marked pixel, at 12, 6 in cel 0, to see where that
 * content went.
 */
#include "editor/canvas_size_action.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "editor/app_state.h"
#include "tests/editor/editor_film.h"

namespace velmo {
namespace {

// `x` and `y` are the expected shift of the old content; a negative one pushes it past the left or
// top edge.
struct AnchorCase {
  std::int32_t oldW, oldH, newW, newH, anchor;
  std::int32_t x, y;
};
class AnchorOffsetTest : public ::testing::TestWithParam<AnchorCase> {};

TEST_P(AnchorOffsetTest, PlacesTheOldContent) {
  const AnchorCase& c = GetParam();
  const CanvasOffset o = AnchorOffset(c.oldW, c.oldH, c.newW, c.newH, c.anchor);
  EXPECT_EQ(o.x, c.x);
  EXPECT_EQ(o.y, c.y);
}
// The column, anchor % 3, takes none, half or all of the change in width, and the row, anchor / 3,
// does the same for the height. From 1920 x 1080 to 2000 x 1000 the changes are 80 and -80, so
// anchor 4 gives 40, -40 and anchor 6 gives 0, -80.
INSTANTIATE_TEST_SUITE_P(Grid, AnchorOffsetTest,
                         ::testing::Values(AnchorCase{1920, 1080, 2000, 1000, 0, 0, 0},
                                           AnchorCase{1920, 1080, 2000, 1000, 1, 40, 0},
                                           AnchorCase{1920, 1080, 2000, 1000, 2, 80, 0},
                                           AnchorCase{1920, 1080, 2000, 1000, 3, 0, -40},
                                           AnchorCase{1920, 1080, 2000, 1000, 4, 40, -40},
                                           AnchorCase{1920, 1080, 2000, 1000, 6, 0, -80},
                                           AnchorCase{1920, 1080, 2000, 1000, 8, 80, -80},
                                           // Odd changes truncate toward zero, growing or shrinking.
                                           AnchorCase{10, 10, 13, 7, 4, 1, -1},
                                           AnchorCase{10, 10, 7, 13, 4, -1, 1}));

std::unique_ptr<AppState> SizedApp() {
  auto app = std::make_unique<AppState>();
  test::BuildFilm(app->editor, {"a"}, {4});
  Cel* cel = app->editor.document.NewCel("ink");
  cel->raster.SetPixel(12, 6, 0xFF0000FFu);
  app->editor.document.CutAt(0)->Track(0)->Expose(0, cel->id);
  return app;
}

std::uint32_t InkAt(const AppState& app, std::int32_t x, std::int32_t y) {
  // Looks the cel up by id, not through the track, so the cel made in SizedApp must be the one
  // with id 0.
  return app.editor.document.CelById(0)->raster.GetPixel(x, y);
}

TEST(CanvasSize, BottomRightAnchorMovesTheInkByTheWholeGrowthAsOneStep) {
  auto app = SizedApp();
  CanvasSizeRequest& r = app->requests.canvasSize;
  r.canvasNewWidth = test::kFilmW + 8;
  r.canvasNewHeight = test::kFilmH + 6;
  r.canvasAnchor = 8;
  r.canvasSizeRequested = true;
  HandleCanvasSizeRequest(*app);
  EXPECT_FALSE(r.canvasSizeRequested);
  EXPECT_EQ(app->editor.document.width, test::kFilmW + 8);
  EXPECT_EQ(app->editor.document.height, test::kFilmH + 6);
  // Anchor 8 shifts by the full growth of 8 and 6: 12 + 8 = 20 and 6 + 6 = 12.
  EXPECT_EQ(InkAt(*app, 20, 12), 0xFF0000FFu);
  ASSERT_EQ(app->editor.history.Count(), 1);
  EXPECT_STREQ(app->editor.history.UndoLabel(), "Resize Canvas");
  EXPECT_EQ(app->requests.document.unsavedChanges, 1);
  EXPECT_EQ(app->requests.view.viewRequest, ViewRequest::kFit);
  ASSERT_EQ(app->editor.history.Undo(app->editor.document), kOk);
  EXPECT_EQ(app->editor.document.width, test::kFilmW);
  // Undo has to move the pixels back as well as restore the size.
  EXPECT_EQ(InkAt(*app, 12, 6), 0xFF0000FFu);
}

struct NothingCase {
  std::int32_t w, h, anchor;
};
class CanvasSizeNothingTest : public ::testing::TestWithParam<NothingCase> {};

TEST_P(CanvasSizeNothingTest, PushesNothing) {
  auto app = SizedApp();
  CanvasSizeRequest& r = app->requests.canvasSize;
  r.canvasNewWidth = GetParam().w;
  r.canvasNewHeight = GetParam().h;
  r.canvasAnchor = GetParam().anchor;
  r.canvasSizeRequested = true;
  HandleCanvasSizeRequest(*app);
  EXPECT_EQ(app->editor.history.Count(), 0);
  EXPECT_EQ(app->editor.document.width, test::kFilmW);
  EXPECT_EQ(app->requests.document.unsavedChanges, 0);
}
// The first three ask for the size the film already has, where the anchor makes no difference. The
// last two have a side of zero or less and are refused.
INSTANTIATE_TEST_SUITE_P(Refused, CanvasSizeNothingTest,
                         ::testing::Values(NothingCase{test::kFilmW, test::kFilmH, 0},
                                           NothingCase{test::kFilmW, test::kFilmH, 4},
                                           NothingCase{test::kFilmW, test::kFilmH, 8},
                                           NothingCase{0, test::kFilmH, 4}, NothingCase{test::kFilmW, -3, 4}));

TEST(CanvasSize, CropToSelectionKeepsTheSelectedBox) {
  auto app = SizedApp();
  SelectionMask& sel = app->requests.select.selection;
  sel.Resize(test::kFilmW, test::kFilmH);
  // Coverage is stored row by row, so the index needs the same width that Resize was given. The
  // box spans columns 10 to 19 and rows 5 to 9, both ends included: 10 x 5 pixels.
  for (std::int32_t y = 5; y <= 9; ++y)
    for (std::int32_t x = 10; x <= 19; ++x) sel.coverage[std::size_t(y * test::kFilmW + x)] = 255;
  // Writing coverage directly updates neither this flag nor the bounds, so both are brought in
  // line here before the crop.
  sel.all = 0;
  sel.RecomputeBounds();
  ASSERT_EQ(sel.all, 0);
  app->requests.canvasSize.cropToSelectionRequested = true;
  HandleCanvasSizeRequest(*app);
  EXPECT_EQ(app->editor.document.width, 10);
  EXPECT_EQ(app->editor.document.height, 5);
  // The box's corner at 10, 5 becomes 0, 0, which takes the ink from 12, 6 to 2, 1.
  EXPECT_EQ(InkAt(*app, 2, 1), 0xFF0000FFu);
  EXPECT_EQ(app->editor.history.Count(), 1);
  EXPECT_FALSE(app->requests.select.selection.HasSelection());  // the old paper's selection goes
}

TEST(CanvasSize, CropWithNothingSelectedDoesNothing) {
  auto app = SizedApp();
  app->requests.canvasSize.cropToSelectionRequested = true;
  HandleCanvasSizeRequest(*app);
  // The request is dropped although nothing was done, so it cannot fire later when a selection
  // appears.
  EXPECT_FALSE(app->requests.canvasSize.cropToSelectionRequested);
  EXPECT_EQ(app->editor.history.Count(), 0);
}

TEST(CanvasSize, RequestsWaitWhileAStrokeRuns) {
  auto app = SizedApp();
  app->requests.stroke.strokeActive = true;
  app->requests.canvasSize.canvasNewWidth = 50;
  app->requests.canvasSize.canvasSizeRequested = true;
  HandleCanvasSizeRequest(*app);
  // During a stroke the request is kept, not dropped, and the same call serves it once the stroke
  // is over.
  EXPECT_TRUE(app->requests.canvasSize.canvasSizeRequested);
  app->requests.stroke.strokeActive = false;
  HandleCanvasSizeRequest(*app);
  EXPECT_EQ(app->editor.document.width, 50);
}

}  // namespace
}  // namespace velmo
