/*
 * Drives the floating-pixel transform through a real AppState: a cel's pixels are lifted into a
 * float, moved as a preview, then committed or cancelled, and the cel and the undo history are
 * read back. A film built by FloatApp gets cels with one known pixel from InkedCel, so each
 * expected position is that pixel plus the offset. The float lives in requests.floating, which the
 * lift, preview, commit, undo and document replacement all share, so a lift or paste has to come
 * before any move. Later cases go through the on-screen box: handle picking, drag arithmetic, and
 * the placing and clicking of the round buttons.
 */
#include "editor/floating_pixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "editor/app_state.h"
#include "editor/clipboards.h"
#include "editor/file_jobs.h"
#include "editor/selection_actions.h"
#include "editor/undo_requests.h"
#include "tests/editor/editor_film.h"

namespace velmo {
namespace {

// Fully opaque, so a pixel moved by whole pixels at full coverage can be compared for exact
// equality, and a vacated one for plain 0.
constexpr std::uint32_t kFloatInk = 0xFF2040C0u;

// One layer and one cut of `frames` frames, seen through a default view. Cases that work in screen
// coordinates count on that view: at zoom 1 the 32 x 24 cel spans (0, 0) to (32, 24) on screen.
std::unique_ptr<AppState> FloatApp(std::int32_t frames = 4) {
  auto app = std::make_unique<AppState>();
  test::BuildFilm(app->editor, {"ink"}, {frames});
  app->View() = CanvasView{};
  ProcessSelectionRequests(*app);
  return app;
}

// A cel with one inked pixel at (x, y), swatch id `swatch` there, shown on `frames`.
std::int32_t InkedCel(AppState& app, std::initializer_list<int> frames, std::int32_t x, std::int32_t y,
                      std::uint16_t swatch = kNoSwatch) {
  // The raster is replaced with a blank one of film size, so the pixel set below is the only ink
  // unless the caller adds more. Callers keep the returned id rather than the Cel pointer and look
  // the cel up again after each operation.
  const std::int32_t id = test::PutCel(app.editor, 0, 0, frames);
  Cel* cel = app.editor.document.CelAt(id);
  cel->raster = Image(test::kFilmW, test::kFilmH);
  cel->raster.SetPixel(x, y, kFloatInk);
  // The swatch plane is allocated only when an id is asked for, so the cases that pass none do not
  // allocate one here.
  if (swatch != kNoSwatch) {
    EXPECT_EQ(cel->indexPlane.Allocate(test::kFilmW, test::kFilmH), kOk);
    cel->indexPlane.Set(x, y, swatch);
  }
  return id;
}

// The offsets are assigned, not added: a second call places the float relative to where it was
// lifted, not to the last move. Pivot, scale and rotation keep their values. The preview writes
// into the cel's own raster, which is why a cancel has something to put back.
void MoveFloat(AppState& app, float dx, float dy) {
  app.requests.floating.floatTransform.offsetX = dx;
  app.requests.floating.floatTransform.offsetY = dy;
  ApplyFloatPreview(app);
}

// Dereferences without a check, so the id must name a cel of the film now in the app; an id from
// before a ReplaceDocument must not be passed.
const Cel& CelOf(const AppState& app, std::int32_t id) { return *app.editor.document.CelAt(id); }

// A lift alone is not an edit. If an unmoved commit pushed a step, just picking up the transform
// tool and leaving it would fill the history with undos that change nothing.
TEST(FloatingPixels, LiftAndCommitUnmovedPushesNothing) {
  auto app = FloatApp();
  const std::int32_t id = InkedCel(*app, {0}, 5, 5);
  ASSERT_TRUE(LiftFloat(*app));
  EXPECT_TRUE(app->requests.floating.floatActive);
  CommitFloat(*app);
  EXPECT_FALSE(app->requests.floating.floatActive);
  EXPECT_EQ(app->editor.history.Count(), 0);
  EXPECT_EQ(CelOf(*app, id).raster.GetPixel(5, 5), kFloatInk);
}

TEST(FloatingPixels, MovedCommitIsOneTransformStepThatUndoes) {
  auto app = FloatApp();
  const std::int32_t id = InkedCel(*app, {0}, 5, 5);
  ASSERT_TRUE(LiftFloat(*app));
  MoveFloat(*app, 4, 2);
  // The ink is at (5 + 4, 5 + 2) = (9, 7) in the cel itself before any commit, so code that reads
  // the raster while a float is open sees the preview.
  EXPECT_EQ(CelOf(*app, id).raster.GetPixel(9, 7), kFloatInk);  // the preview
  CommitFloat(*app);
  ASSERT_EQ(app->editor.history.Count(), 1);
  EXPECT_STREQ(app->editor.history.UndoLabel(), "Transform");
  EXPECT_EQ(CelOf(*app, id).raster.GetPixel(9, 7), kFloatInk);
  // The vacated place must be empty, or the commit would have stamped a copy instead of moving the
  // ink.
  EXPECT_EQ(CelOf(*app, id).raster.GetPixel(5, 5), 0u);
  ASSERT_EQ(app->editor.history.Undo(app->editor.document), kOk);
  EXPECT_EQ(CelOf(*app, id).raster.GetPixel(5, 5), kFloatInk);
  EXPECT_EQ(CelOf(*app, id).raster.GetPixel(9, 7), 0u);
}

// Both ends of the move are checked: the ink has to return to (5, 5), and the previewed copy at
// (9, 7) has to be wiped from the raster.
TEST(FloatingPixels, CancelPutsTheCelBackAndPushesNothing) {
  auto app = FloatApp();
  const std::int32_t id = InkedCel(*app, {0}, 5, 5);
  ASSERT_TRUE(LiftFloat(*app));
  MoveFloat(*app, 4, 2);
  CancelFloat(*app);
  EXPECT_EQ(app->editor.history.Count(), 0);
  EXPECT_EQ(CelOf(*app, id).raster.GetPixel(5, 5), kFloatInk);
  EXPECT_EQ(CelOf(*app, id).raster.GetPixel(9, 7), 0u);
  EXPECT_FALSE(app->requests.floating.floatActive);
}

// The playhead moves to frame 1 while the float belongs to the cel on frame 0. During playback the
// playhead leaves the frame constantly, so the float must survive that; once playback stops, the
// same call commits into the cel it was lifted from, not the one under the playhead.
TEST(FloatingPixels, LeavingTheFrameCommitsAndLeavesNoSelection) {
  auto app = FloatApp();
  const std::int32_t id = InkedCel(*app, {0}, 5, 5);
  ASSERT_TRUE(LiftFloat(*app));
  MoveFloat(*app, 3, 0);
  app->editor.playhead = 1;
  app->requests.playback.playing = true;
  CommitFloatLeftBehind(*app);  // not while playing
  EXPECT_TRUE(app->requests.floating.floatActive);
  app->requests.playback.playing = false;
  CommitFloatLeftBehind(*app);
  EXPECT_FALSE(app->requests.floating.floatActive);
  EXPECT_EQ(app->editor.history.Count(), 1);
  // 5 + 3 = 8: the ink landed in the frame 0 cel although the playhead is on frame 1.
  EXPECT_EQ(CelOf(*app, id).raster.GetPixel(8, 5), kFloatInk);
  EXPECT_FALSE(app->requests.select.selection.HasSelection());
}

TEST(FloatingPixels, PartialLiftMovesOnlyTheSelection) {
  auto app = FloatApp();
  const std::int32_t id = InkedCel(*app, {0}, 5, 5);
  // A second pixel outside the 10 x 10 marquee. It must hold still while the one at (5, 5) moves
  // down to (5, 15).
  app->editor.document.CelAt(id)->raster.SetPixel(20, 5, kFloatInk);
  // The tool is set before FinishSelectionDrag, which has to turn the marquee rectangle into a
  // selection for the lift to be a partial one.
  app->requests.tool.activeTool = Tool::kMarquee;
  app->requests.select.marqueeRect = {0, 0, 10, 10};
  FinishSelectionDrag(*app);
  ASSERT_TRUE(LiftFloat(*app));
  EXPECT_TRUE(app->requests.floating.floatPartial);
  MoveFloat(*app, 0, 10);
  CommitFloat(*app);
  const Cel& cel = CelOf(*app, id);
  EXPECT_EQ(cel.raster.GetPixel(5, 15), kFloatInk);
  EXPECT_EQ(cel.raster.GetPixel(5, 5), 0u);
  EXPECT_EQ(cel.raster.GetPixel(20, 5), kFloatInk);
  EXPECT_TRUE(app->requests.select.selection.HasSelection());  // the moved pixels stay selected
}

// The swatch ids travel with the pixels, and the undo step restores both.
TEST(FloatingPixels, TransformCarriesSwatchIdsInTheSameStep) {
  auto app = FloatApp();
  const std::int32_t id = InkedCel(*app, {0}, 5, 5, 7);
  ASSERT_TRUE(LiftFloat(*app));
  MoveFloat(*app, 3, 0);
  CommitFloat(*app);
  ASSERT_EQ(app->editor.history.Count(), 1);
  // The id follows its pixel, 5 + 3 = 8, and the old place must read kNoSwatch; an id left there
  // would tie an empty pixel to a swatch.
  EXPECT_EQ(CelOf(*app, id).indexPlane.Get(8, 5), 7);
  EXPECT_EQ(CelOf(*app, id).indexPlane.Get(5, 5), kNoSwatch);
  ASSERT_EQ(app->editor.history.Undo(app->editor.document), kOk);
  EXPECT_EQ(CelOf(*app, id).indexPlane.Get(5, 5), 7);
  EXPECT_EQ(CelOf(*app, id).indexPlane.Get(8, 5), kNoSwatch);
  // Redo has to bring the ids forward again too, so the step must hold the plane's state on both
  // sides of the change.
  ASSERT_EQ(app->editor.history.Redo(app->editor.document), kOk);
  EXPECT_EQ(CelOf(*app, id).indexPlane.Get(8, 5), 7);
}

// Pasted ink carries no ids: the id of the ink it covers must not stay behind under it.
TEST(FloatingPixels, PasteClearsStaleSwatchIdsUnderThePaste) {
  auto app = FloatApp();
  const std::int32_t id = InkedCel(*app, {0}, 5, 5, 7);
  app->requests.clipboard.pixelClip = Image(2, 2);
  for (std::int32_t y = 0; y < 2; ++y)
    for (std::int32_t x = 0; x < 2; ++x) app->requests.clipboard.pixelClip.SetPixel(x, y, 0xFF00FF00u);
  // With its origin at (5, 5) the 2 x 2 clip covers (5, 5) to (6, 6), so its first pixel lands
  // exactly on the inked one that carries id 7.
  app->requests.clipboard.pixelClipOrigin = {5, 5};
  PastePixels(*app);
  // No move is made, yet a step is expected: unlike an unmoved lift, an unmoved paste changes the
  // cel.
  CommitFloat(*app);
  ASSERT_EQ(app->editor.history.Count(), 1);
  EXPECT_STREQ(app->editor.history.UndoLabel(), "Paste Pixels");
  EXPECT_EQ(CelOf(*app, id).raster.GetPixel(5, 5), 0xFF00FF00u);
  EXPECT_EQ(CelOf(*app, id).indexPlane.Get(5, 5), kNoSwatch);
  ASSERT_EQ(app->editor.history.Undo(app->editor.document), kOk);
  EXPECT_EQ(CelOf(*app, id).indexPlane.Get(5, 5), 7);
  EXPECT_EQ(CelOf(*app, id).raster.GetPixel(5, 5), kFloatInk);
}

// The clip is moved 500 pixels each way on a 32 x 24 cel, so nothing of it lands. The commit is
// judged by what changed in the cel, not by the float having been moved, and an empty step must
// not reach the history.
TEST(FloatingPixels, PasteEntirelyOffTheCanvasPushesNothing) {
  auto app = FloatApp();
  const std::int32_t id = InkedCel(*app, {0}, 5, 5);
  app->requests.clipboard.pixelClip = Image(2, 2);
  app->requests.clipboard.pixelClip.SetPixel(0, 0, kFloatInk);
  app->requests.clipboard.pixelClipOrigin = {0, 0};
  PastePixels(*app);
  EXPECT_EQ(app->requests.tool.activeTool, Tool::kTransform);
  MoveFloat(*app, 500, 500);
  CommitFloat(*app);
  EXPECT_EQ(app->editor.history.Count(), 0);
  EXPECT_EQ(CelOf(*app, id).raster.GetPixel(5, 5), kFloatInk);
}

// The clip is filled by a cut, so the ink's return can be seen: (5, 5) is empty after the cut and
// inked again after the paste, which lands where the pixels came from.
TEST(FloatingPixels, CopyThenPastePixelsThroughTheRequests) {
  auto app = FloatApp();
  const std::int32_t id = InkedCel(*app, {0}, 5, 5);
  app->requests.tool.activeTool = Tool::kMarquee;
  app->requests.select.marqueeRect = {0, 0, 10, 10};
  FinishSelectionDrag(*app);
  app->requests.clipboard.cutPixelsRequested = true;
  ProcessClipboardRequests(*app);
  EXPECT_TRUE(app->requests.clipboard.pixelClipReady);
  EXPECT_TRUE(app->requests.clipboard.pixelClipLast);
  EXPECT_EQ(CelOf(*app, id).raster.GetPixel(5, 5), 0u);
  EXPECT_STREQ(app->editor.history.UndoLabel(), "Cut Pixels");
  app->requests.clipboard.pastePixelsRequested = true;
  ProcessClipboardRequests(*app);
  ASSERT_TRUE(app->requests.floating.floatActive);
  CommitFloat(*app);
  EXPECT_EQ(CelOf(*app, id).raster.GetPixel(5, 5), kFloatInk);
  // One step for the cut and one for the committed paste; opening the float adds none of its own.
  EXPECT_EQ(app->editor.history.Count(), 2);
}

// With no selection the request must leave the clip unready and the cel untouched, rather than
// fall back to cutting the whole drawing.
TEST(FloatingPixels, CutPixelsWithoutASelectionDoesNothing) {
  auto app = FloatApp();
  InkedCel(*app, {0}, 5, 5);
  app->requests.clipboard.cutPixelsRequested = true;
  ProcessClipboardRequests(*app);
  EXPECT_FALSE(app->requests.clipboard.pixelClipReady);
  EXPECT_EQ(app->editor.history.Count(), 0);
}

// On a linework layer the cut acts as a copy: the clip becomes ready, but the ink stays and no
// undo step is pushed.
TEST(FloatingPixels, CutPixelsOnLineworkCopiesButDoesNotErase) {
  auto app = FloatApp();
  const std::int32_t id = InkedCel(*app, {0}, 5, 5);
  app->editor.document.LayerAt(0)->kind = kLayerLinework;
  app->requests.tool.activeTool = Tool::kMarquee;
  app->requests.select.marqueeRect = {0, 0, 10, 10};
  FinishSelectionDrag(*app);
  app->requests.clipboard.cutPixelsRequested = true;
  ProcessClipboardRequests(*app);
  EXPECT_TRUE(app->requests.clipboard.pixelClipReady);
  EXPECT_EQ(CelOf(*app, id).raster.GetPixel(5, 5), kFloatInk);
  EXPECT_EQ(app->editor.history.Count(), 0);
}

TEST(FloatingPixels, UndoWhileAFloatIsOpenOnlyCancelsIt) {
  auto app = FloatApp();
  const std::int32_t id = InkedCel(*app, {0}, 5, 5);
  // The dab comes before the lift, so the history already holds a step that a wrongly handled undo
  // would take back.
  test::DabAt(app->editor, 1, 2);  // something to undo
  ASSERT_EQ(app->editor.history.Count(), 1);
  ASSERT_TRUE(LiftFloat(*app));
  MoveFloat(*app, 3, 0);
  app->requests.film.undoRequested = true;
  ProcessUndoRedoRequests(*app);
  EXPECT_FALSE(app->requests.floating.floatActive);
  // Still undoable and nothing to redo means the request was used up by cancelling the float. The
  // dab's pixel at (1, 2), checked below, confirms that its step was not reverted.
  EXPECT_TRUE(app->editor.history.CanUndo());
  EXPECT_FALSE(app->editor.history.CanRedo());
  EXPECT_EQ(CelOf(*app, id).raster.GetPixel(5, 5), kFloatInk);
  EXPECT_EQ(CelOf(*app, id).raster.GetPixel(1, 2), 0xFF2040C0u);
}

// The dope-sheet block holds the float's frame: every drawing of the block moves, in one step.
TEST(FloatingPixels, BlockTransformIsOneUndoStep) {
  auto app = FloatApp(4);
  const std::int32_t a = InkedCel(*app, {0}, 5, 5);
  const std::int32_t b = InkedCel(*app, {1, 2}, 6, 6);
  const std::int32_t outside = InkedCel(*app, {3}, 7, 7);
  // The block's end is exclusive: 0 to 3 takes in the cels on frames 0, 1 and 2 and leaves out the
  // one on frame 3.
  app->requests.timeline.sheetBlock = SheetBlock{0, 1, 0, 3};
  ASSERT_TRUE(LiftFloat(*app));
  MoveFloat(*app, 2, 0);
  CommitFloat(*app);
  ASSERT_EQ(app->editor.history.Count(), 1);
  EXPECT_STREQ(app->editor.history.UndoLabel(), "Transform");
  EXPECT_EQ(CelOf(*app, a).raster.GetPixel(7, 5), kFloatInk);
  // This cel is exposed on two frames of the block but must be moved once: 6 + 2 = 8. Moving it
  // per exposed frame would put the ink at 10.
  EXPECT_EQ(CelOf(*app, b).raster.GetPixel(8, 6), kFloatInk);
  EXPECT_EQ(CelOf(*app, outside).raster.GetPixel(7, 7), kFloatInk);
  ASSERT_EQ(app->editor.history.Undo(app->editor.document), kOk);
  EXPECT_EQ(CelOf(*app, a).raster.GetPixel(5, 5), kFloatInk);
  EXPECT_EQ(CelOf(*app, b).raster.GetPixel(6, 6), kFloatInk);
  EXPECT_EQ(CelOf(*app, b).raster.GetPixel(8, 6), 0u);
}

// The float points at a cel of the film it was lifted from, so replacing the film has to clear
// floatCel as well as the active flag. The commit that follows must then do nothing, leaving the
// new film's history empty.
TEST(FloatingPixels, ReplacingTheFilmDropsTheFloat) {
  auto app = FloatApp();
  InkedCel(*app, {0}, 5, 5);
  ASSERT_TRUE(LiftFloat(*app));
  ASSERT_TRUE(ReplaceDocument(*app, Document(16, 16)));
  EXPECT_FALSE(app->requests.floating.floatActive);
  EXPECT_EQ(app->requests.floating.floatCel, nullptr);
  CommitFloat(*app);  // nothing left to commit
  EXPECT_EQ(app->editor.history.Count(), 0);
}

// A camera or node drag names parts of the film it began on: released over the next film it
// would key or reshape whatever happens to sit at the same indices.
TEST(FloatingPixels, ReplacingTheFilmEndsTheCanvasDrags) {
  auto app = FloatApp();
  app->requests.cameraDrag.mode = kHandleMove;
  app->requests.nodeEdit.mode = NodeEditMode::kMoveNode;
  app->requests.nodeEdit.strokeIndex = 0;
  ASSERT_TRUE(ReplaceDocument(*app, Document(16, 16)));
  EXPECT_EQ(app->requests.cameraDrag.mode, kHandleNone);
  EXPECT_EQ(app->requests.nodeEdit.mode, NodeEditMode::kNone);
}

// Copies of the cel made ahead stand in for the lift's own only where they give the same float:
// the whole cel lifted (no selection, or all of it at full coverage) from the very pixels they
// were made from. Each case lifts twice, with and without them, and moves, commits and undoes
// both the same way.
TEST(FloatingPixels, APreparedLiftGivesTheFloatACopyingLiftGives) {
  // kAllButOne selects every pixel but leaves one just short of full coverage, which is enough to
  // make the prepared copies unusable even though the selection's bounds are still the whole cel.
  enum Selecting { kNone, kAll, kAllButOne, kHalf };
  struct Case {
    const char* name;
    Selecting selecting;
    bool fromOtherPixels;  // prepared from a raster that differs by one pixel
    bool taken;            // the lift takes the prepared copies
  };
  const Case cases[] = {
      {"no selection", kNone, false, true},
      {"all selected", kAll, false, true},
      {"all but one pixel selected", kAllButOne, false, false},
      {"half selected", kHalf, false, false},
      {"made from other pixels", kNone, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<AppState> apps[2] = {FloatApp(), FloatApp()};
    std::int32_t ids[2] = {};
    // Fresh for each case, since a lift that takes the copies empties it.
    PreparedLift prepared;
    for (int i = 0; i < 2; ++i) {
      AppState& app = *apps[i];
      ids[i] = InkedCel(app, {0}, 5, 5);
      Cel* cel = app.editor.document.CelAt(ids[i]);
      cel->raster.SetPixel(30, 20, 0x80402010u);  // half covered, premultiplied
      cel->raster.SetPixel(0, 0, 0xFF0000FFu);
      if (i == 1) {
        // Prepared from a copy, so that the differing pixel at (1, 1) goes into the prepared data
        // alone; both apps' cels stay identical and can be compared with each other.
        Image from = cel->raster;
        if (c.fromOtherPixels) from.SetPixel(1, 1, kFloatInk);
        ASSERT_TRUE(PrepareWholeLift(from, prepared));
      }
      SelectionMask& sel = app.requests.select.selection;
      if (c.selecting != kNone) {
        sel.Resize(test::kFilmW, test::kFilmH);
        sel.SelectAll();
        // Index 5 * 32 + 5 = 165 is the inked pixel, and 254 is one below full coverage.
        if (c.selecting == kAllButOne) sel.coverage[std::size_t(5 * test::kFilmW + 5)] = 254;  // on the ink
        // Clears the coverage from index 384 of 768 on, which is rows 12 to 23. The ink at (5, 5)
        // and the corner pixel stay selected; the half-covered pixel at (30, 20) does not.
        if (c.selecting == kHalf)
          std::fill(sel.coverage.begin() + std::ptrdiff_t(sel.coverage.size() / 2), sel.coverage.end(), 0);
        // The coverage was written directly, so the bounds have to be worked out again before the
        // selection is used.
        sel.RecomputeBounds();
        RefreshSelection(app);
      }
      ASSERT_TRUE(LiftFloat(app, i == 1 ? &prepared : nullptr));
    }
    // Copied now because the float's state does not have to outlast the commit; the undo check at
    // the end compares the cels with it.
    const Image unlifted = apps[0]->requests.floating.floatOriginal;
    const FloatState& a = apps[0]->requests.floating;
    const FloatState& b = apps[1]->requests.floating;
    // Tells whether the copies were used: a lift that takes them moves the pixels out and leaves
    // the holder empty, and one that refuses them leaves it filled.
    EXPECT_EQ(prepared.pixels.Empty(), c.taken);
    EXPECT_EQ(a.floatPartial, b.floatPartial);
    EXPECT_EQ(a.floatRect.x, b.floatRect.x);
    EXPECT_EQ(a.floatRect.y, b.floatRect.y);
    EXPECT_EQ(a.floatRect.width, b.floatRect.width);
    EXPECT_EQ(a.floatRect.height, b.floatRect.height);
    EXPECT_EQ(a.floatPixels.pixels, b.floatPixels.pixels);
    EXPECT_EQ(a.floatBase.pixels, b.floatBase.pixels);
    EXPECT_EQ(a.floatOriginal.pixels, b.floatOriginal.pixels);
    EXPECT_EQ(a.floatWritten.x0, b.floatWritten.x0);
    EXPECT_EQ(a.floatWritten.x1, b.floatWritten.x1);
    EXPECT_EQ(apps[0]->editor.beforeImage.pixels, apps[1]->editor.beforeImage.pixels);
    EXPECT_EQ(CelOf(*apps[0], ids[0]).raster.pixels, CelOf(*apps[1], ids[1]).raster.pixels);
    for (int i = 0; i < 2; ++i) {
      // Takes the ink to (9, 8). In the cases that lift everything, the half-covered pixel goes
      // from (30, 20) to x = 34, off the 32-wide cel, so the undo below also has to bring back ink
      // that left the canvas.
      MoveFloat(*apps[i], 4, 3);
      CommitFloat(*apps[i]);
    }
    EXPECT_EQ(apps[0]->editor.history.Count(), 1);
    EXPECT_EQ(apps[1]->editor.history.Count(), 1);
    EXPECT_EQ(CelOf(*apps[0], ids[0]).raster.pixels, CelOf(*apps[1], ids[1]).raster.pixels);
    // With its coverage at 254 the ink is not lifted whole, so its landed value cannot be expected
    // to equal kFloatInk exactly.
    if (c.selecting != kAllButOne) {
      EXPECT_EQ(CelOf(*apps[1], ids[1]).raster.GetPixel(9, 8), kFloatInk);
    }
    for (int i = 0; i < 2; ++i) {
      // The float is already committed, so here the request reverts the step instead of cancelling
      // a float.
      apps[i]->requests.film.undoRequested = true;
      ProcessUndoRedoRequests(*apps[i]);
      EXPECT_EQ(CelOf(*apps[i], ids[i]).raster.pixels, unlifted.pixels) << "undo " << i;
    }
  }
}

// A pivot has no effect without rotation or scale. Were it counted, a lift whose pivot is merely
// set to the middle of the box would look like an edit.
TEST(FloatingPixels, IdentityIgnoresThePivot) {
  FreeTransform t;
  t.pivotX = 40;
  EXPECT_TRUE(IsIdentityTransform(t));
  t.rotation = 0.1f;
  EXPECT_FALSE(IsIdentityTransform(t));
}

TEST(TransformBox, ShiftSnapsRotationToFifteenDegrees) {
  auto app = FloatApp();
  InkedCel(*app, {0}, 5, 5);
  ASSERT_TRUE(LiftFloat(*app));
  const FreeTransform& t = app->requests.floating.floatTransform;
  const float px = t.pivotX, py = t.pivotY;
  // The grab is 10 to the right of the pivot, at angle 0, so the pointer's later angle around the
  // pivot is the rotation itself. 0.3 rad is nearer to 15 degrees (0.262 rad) than to 30, and
  // without the snap it comes back as it is.
  BeginTransformDrag(*app, kHandleRotate, px + 10, py);
  const float a = 0.3f;  // about 17 degrees
  const FreeTransform snapped = DraggedTransform(*app, px + 10 * std::cos(a), py + 10 * std::sin(a), true);
  EXPECT_NEAR(snapped.rotation, kRotateSnap, 1e-5f);
  const FreeTransform free = DraggedTransform(*app, px + 10 * std::cos(a), py + 10 * std::sin(a), false);
  EXPECT_NEAR(free.rotation, a, 1e-5f);
}

TEST(TransformBox, CornerDragKeepsTheRatioUnlessShift) {
  auto app = FloatApp();
  InkedCel(*app, {0}, 5, 5);
  ASSERT_TRUE(LiftFloat(*app));
  const FreeTransform& t = app->requests.floating.floatTransform;
  const float px = t.pivotX, py = t.pivotY;
  // Handle 2 is the bottom right corner. Going from (10, 10) to (20, 10) off the pivot gives free
  // scales of 20 / 10 = 2 and 10 / 10 = 1. The locked scale is 1.5, halfway between them, and not
  // the ratio of the distances, which would be about 1.58.
  BeginTransformDrag(*app, 2, px + 10, py + 10);
  const FreeTransform locked = DraggedTransform(*app, px + 20, py + 10, false);
  EXPECT_NEAR(locked.scaleX, locked.scaleY, 1e-5f);
  EXPECT_NEAR(locked.scaleX, 1.5f, 1e-5f);
  const FreeTransform freed = DraggedTransform(*app, px + 20, py + 10, true);
  EXPECT_NEAR(freed.scaleX, 2.0f, 1e-5f);
  EXPECT_NEAR(freed.scaleY, 1.0f, 1e-5f);
}

// The knob sits over the middle of the top edge, 32 / 2 = 16 across and 30 above it. The points
// tried are 2 from the knob, about 1.4 from the corner at (32, 24), the middle of the box, and
// well outside it.
TEST(TransformBox, PicksKnobCornersThenInside) {
  auto app = FloatApp();
  InkedCel(*app, {0}, 5, 5);
  ASSERT_TRUE(LiftFloat(*app));  // the whole 32 x 24 cel, zoom 1
  const TransformBox box = TransformBoxOnScreen(*app);
  EXPECT_NEAR(box.knob.x, 16.0f, 1e-4f);
  EXPECT_NEAR(box.knob.y, -30.0f, 1e-4f);
  EXPECT_EQ(PickTransformHandle(box, {16, -28}), kHandleRotate);
  EXPECT_EQ(PickTransformHandle(box, {31, 23}), 2);
  EXPECT_EQ(PickTransformHandle(box, {16, 12}), kHandleMove);
  EXPECT_EQ(PickTransformHandle(box, {60, 60}), kHandleNone);
}

TEST(TransformBox, EnterCommitsAndHoldsUntilTheNextClick) {
  auto app = FloatApp();
  const std::int32_t id = InkedCel(*app, {0}, 5, 5);
  TransformBoxInputs in;
  // The first call lifts without any click, which is what the last call of this case must no
  // longer do once the hold is set.
  TransformBoxInput(*app, in);  // lifts
  ASSERT_TRUE(app->requests.floating.floatActive);
  in.freshClick = true;
  in.primaryDown = true;
  in.pointer = {16, 12};
  TransformBoxInput(*app, in);  // picks the inside
  // The inputs carry over from call to call, so the click flag has to be dropped by hand; left
  // set, the next call would count as a new press instead of a drag.
  in.freshClick = false;
  in.pointer = {19, 12};
  TransformBoxInput(*app, in);  // drags by 3
  in.primaryDown = false;
  TransformBoxInput(*app, in);  // releases
  EXPECT_EQ(app->requests.floating.floatHandle, kHandleNone);
  in.enter = true;
  TransformBoxInput(*app, in);
  EXPECT_TRUE(app->requests.floating.floatHold);
  // The pointer went from 16 to 19, so the ink moved from 5 to 8.
  EXPECT_EQ(CelOf(*app, id).raster.GetPixel(8, 5), kFloatInk);
  in.enter = false;
  TransformBoxInput(*app, in);
  EXPECT_FALSE(app->requests.floating.floatActive);  // held: no new lift without a click
}

// The buttons sit 16 either side of the box's middle and 29 below it: 200 - 16 = 184 and 200 + 29
// = 229. With the box's foot at 580 that gives 609, past the hole, so they go 29 above the knob:
// 420 - 29 = 391. Where neither fits they rest on the hole's foot at 600 - 13 = 587. Off the left
// edge the pair slides in together, to 13 and 45, still 32 apart.
TEST(TransformBox, RoundButtonsSitUnderTheBoxOrAboveItAndStayInTheHole) {
  const FloatRect hole{0, 0, 800, 600};
  const struct {
    const char* what;
    float x0, y0, x1, y1;       // the box on screen
    float commitX, cancelX, y;  // the buttons' centres
  } cases[] = {
      {"room below", 100, 100, 300, 200, 184, 216, 229},
      {"near the hole's foot: above the knob", 100, 450, 300, 580, 184, 216, 391},
      {"taller than the hole: on its foot", 100, 5, 300, 590, 184, 216, 587},
      {"half off the left edge", -200, 100, 20, 200, 13, 45, 229},
  };
  for (const auto& c : cases) {
    TransformBox box;
    box.corners = {ViewPoint{c.x0, c.y0}, ViewPoint{c.x1, c.y0}, ViewPoint{c.x1, c.y1}, ViewPoint{c.x0, c.y1}};
    box.knob = {(c.x0 + c.x1) * 0.5f, c.y0 - kKnobDistance};
    const FloatButtons b = PlaceFloatButtons(box, hole);
    EXPECT_NEAR(b.commit.x, c.commitX, 1e-3f) << c.what;
    EXPECT_NEAR(b.cancel.x, c.cancelX, 1e-3f) << c.what;
    EXPECT_NEAR(b.commit.y, c.y, 1e-3f) << c.what;
    EXPECT_NEAR(b.cancel.y, c.y, 1e-3f) << c.what;
  }
  // The hit area is round: (9, 9) off the centre is about 12.7 away and hits, (10, 10) is about
  // 14.1 away and misses.
  EXPECT_TRUE(OverFloatButton({100, 100}, {109, 109}));
  EXPECT_FALSE(OverFloatButton({100, 100}, {110, 110}));
}

// The whole 32 x 24 cel lifted at zoom 10 (a 320 x 240 box) in holes that leave no room round
// it: the knob stays in the hole, and the round buttons stay in it too without covering the
// knob's reach, so the cel can be turned and the box committed without zooming out.
TEST(TransformBox, KnobAndButtonsStayInTheHoleApart) {
  const struct {
    const char* what;
    FloatRect hole;
  } cases[] = {
      {"the box fills the hole (fit zoom)", {-8, -8, 336, 256}},
      {"no room below: the buttons go above, where the knob is", {-40, -80, 400, 340}},
      {"zoomed in: the box overhangs the hole", {40, 40, 200, 150}},
      {"a narrow hole", {-10, -60, 100, 340}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto app = FloatApp();
    // The zoom and the hole are set before the box is read, since the knob's place depends on
    // both. In the first hole the usual spot, 30 above the box, would be at y = -30 while the hole
    // starts at -8, so the knob has to be pulled inside.
    app->View().zoom = 10.0f;
    app->requests.view.canvasRect = c.hole;
    InkedCel(*app, {0}, 5, 5);
    ASSERT_TRUE(LiftFloat(*app));
    const TransformBox box = TransformBoxOnScreen(*app);
    const FloatRect& h = c.hole;
    EXPECT_GE(box.knob.x - kHandleReach, h.x);
    EXPECT_LE(box.knob.x + kHandleReach, h.x + h.width);
    EXPECT_GE(box.knob.y - kHandleReach, h.y);
    EXPECT_LE(box.knob.y + kHandleReach, h.y + h.height);
    // A knob pulled into the hole can lie over the box itself, where it still has to win over
    // moving.
    EXPECT_EQ(PickTransformHandle(box, box.knob), kHandleRotate);
    const FloatButtons b = PlaceFloatButtons(box, h);
    for (const ViewPoint p : {b.commit, b.cancel}) {
      EXPECT_GE(p.x - kFloatButtonRadius, h.x);
      EXPECT_LE(p.x + kFloatButtonRadius, h.x + h.width);
      EXPECT_GE(p.y - kFloatButtonRadius, h.y);
      EXPECT_LE(p.y + kFloatButtonRadius, h.y + h.height);
      int covered = 0;  // points of the knob's reach that lie on a button
      // Samples the square around the knob one pixel apart.
      for (float dx = -kHandleReach; dx <= kHandleReach; dx += 1.0f)
        for (float dy = -kHandleReach; dy <= kHandleReach; dy += 1.0f)
          covered += OverFloatButton(p, {box.knob.x + dx, box.knob.y + dy});
      EXPECT_EQ(covered, 0) << "button at " << p.x << "," << p.y << ", knob at " << box.knob.x << "," << box.knob.y;
    }
  }
}

// A click on the round commit button bakes the moved float in as one step; on the cancel button
// it puts the cel back; either way the tool holds until the next click. A click just off a
// button is no press.
TEST(TransformBox, TheRoundButtonsCommitAndCancel) {
  for (const bool commit : {true, false}) {
    SCOPED_TRACE(commit ? "commit" : "cancel");
    auto app = FloatApp();
    app->requests.view.canvasRect = {0, 0, 200, 200};
    const std::int32_t id = InkedCel(*app, {0}, 5, 5);
    TransformBoxInputs in;
    TransformBoxInput(*app, in);  // lifts the whole 32 x 24 cel at zoom 1
    ASSERT_TRUE(app->requests.floating.floatActive);
    MoveFloat(*app, 4, 2);
    // Placed after the move, so the buttons are read from the box as it now stands.
    const FloatButtons b = PlaceFloatButtons(TransformBoxOnScreen(*app), app->requests.view.canvasRect);
    in.freshClick = true;
    // 14 to the left of the centre is just past the button's edge, and outside the box as well, so
    // the click must neither commit nor grab a handle.
    in.pointer = {b.commit.x - 14.0f, b.commit.y};
    TransformBoxInput(*app, in);
    EXPECT_TRUE(app->requests.floating.floatActive) << "off the button";
    EXPECT_EQ(app->requests.floating.floatHandle, kHandleNone);
    in.pointer = commit ? b.commit : b.cancel;
    TransformBoxInput(*app, in);
    EXPECT_FALSE(app->requests.floating.floatActive);
    EXPECT_TRUE(app->requests.floating.floatHold);
    // The float was moved before the click, so a commit has a change to record; a cancel must
    // leave the history empty.
    EXPECT_EQ(app->editor.history.Count(), commit ? 1 : 0);
    EXPECT_EQ(CelOf(*app, id).raster.GetPixel(9, 7), commit ? kFloatInk : 0u);
    EXPECT_EQ(CelOf(*app, id).raster.GetPixel(5, 5), commit ? 0u : kFloatInk);
  }
}

}  // namespace
}  // namespace velmo
