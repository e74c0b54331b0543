/*
 * Drives the editor's raster edits from getting a cel to draw on through to the commit, then
 * checks the history, the exposures and the pixels. An edit first asks for a cel, which may add a
 * new cel or detach a shared one, then paints its raster, and the commit compares that with the
 * image kept from before. A changed edit becomes one undo step, or joins a batch the caller
 * supplies. An unchanged edit must take back whatever was prepared for it. Frames and cel ids
 * count from 0, and -1 means an empty frame.
 */
#include <gtest/gtest.h>

#include <memory>

#include "editor/editor.h"
#include "model/commands/batch_command.h"
#include "model/commands/cel_patch_command.h"
#include "paint/selection_mask.h"
#include "tests/editor/editor_film.h"

namespace velmo::test {
namespace {

// The earlier drawing sits on frame 0 and the stroke lands on frame 3, so frames 1 and 2 are the
// gap. The commit extends the earlier drawing over them, and undo has to empty all three frames
// again.
TEST(StrokeCommit, FirstStrokeAfterAGapIsOneBatchExposuresFirst) {
  Editor ed;
  CanvasDamage damage;
  std::uint8_t changed = 0;
  ed.damage = &damage;
  ed.changed = &changed;
  BuildFilm(ed, {"a"}, {8});
  const std::int32_t earlier = PutCel(ed, 0, 0, {0});
  ed.playhead = 3;
  Cel* cel = DabAt(ed, 5, 6);
  ASSERT_NE(cel, nullptr);
  const std::uint32_t id = cel->id;

  // Placing the earlier cel left no history entry, so the stroke's batch is the first and only
  // one.
  ASSERT_EQ(ed.history.Count(), 1);
  const auto* batch = dynamic_cast<const BatchCommand*>(ed.history.At(0));
  ASSERT_NE(batch, nullptr);
  EXPECT_STREQ(batch->Label(), "Paint Stroke");
  EXPECT_EQ(batch->ChildCount(), 4);
  // New cel exposed, the two filled frames, then the patch.
  EXPECT_EQ(NamedCels(batch), (std::vector<std::uint32_t>{id, std::uint32_t(earlier), std::uint32_t(earlier), id}));
  EXPECT_EQ(damage.x0, 5);
  EXPECT_EQ(damage.y1, 6);
  EXPECT_EQ(changed, 1);
  // Both fields carry the prepared cel and gap from the start of the edit to its commit. Left set,
  // they would leak into the next edit.
  EXPECT_FALSE(ed.pendingNewCel);
  EXPECT_EQ(ed.fillBehindCel, -1);

  ASSERT_EQ(ed.history.Undo(ed.document), kOk);
  for (int f : {1, 2, 3}) EXPECT_EQ(Shown(ed, 0, 0, f), -1) << f;
  EXPECT_EQ(Shown(ed, 0, 0, 0), earlier);
  // Undo removes the exposure and the paint but keeps the cel itself, so redo finds the same id to
  // expose and patch.
  EXPECT_EQ(ed.document.CelAt(id)->raster.GetPixel(5, 6), 0u);
  ASSERT_EQ(ed.history.Redo(ed.document), kOk);
  EXPECT_EQ(Shown(ed, 0, 0, 3), std::int32_t(id));
  EXPECT_EQ(Shown(ed, 0, 0, 2), earlier);
  EXPECT_EQ(ed.document.CelAt(id)->raster.GetPixel(5, 6), 0xFF2040C0u);
}

// The cel is held twice, on frames 0-1 and on 4-6. Drawing on frame 5 gives the hold 4-6 a copy,
// while 0-1 go on showing the original.
TEST(StrokeCommit, StrokeOnASharedCelRepointsOnlyItsHold) {
  Editor ed;
  BuildFilm(ed, {"a"}, {8});
  const std::int32_t shared = PutCel(ed, 0, 0, {0, 1, 4, 5, 6});
  ed.playhead = 5;
  Cel* copy = DabAt(ed, 3, 3);
  ASSERT_NE(copy, nullptr);
  const auto* batch = dynamic_cast<const BatchCommand*>(ed.history.At(0));
  ASSERT_NE(batch, nullptr);
  EXPECT_EQ(batch->ChildCount(), 4);  // frames 4, 5, 6, then the patch
  const std::uint32_t s = std::uint32_t(shared), c = copy->id;
  // Each repointed frame names its old and its new cel, and the patch names only the copy: 3 x 2 +
  // 1 = 7 ids.
  EXPECT_EQ(NamedCels(batch), (std::vector<std::uint32_t>{s, c, s, c, s, c, c}));
  EXPECT_EQ(ed.document.CelAt(shared)->raster.GetPixel(3, 3), 0u);
  EXPECT_EQ(ed.history.Undo(ed.document), kOk);
  for (int f : {0, 1, 4, 5, 6}) EXPECT_EQ(Shown(ed, 0, 0, f), shared) << f;
}

// Getting a cel for drawing can already alter the film before any pixel changes. Each case takes a
// different preparation, and ending the edit as unchanged must reverse it without an undo step.
TEST(StrokeCommit, AnEditThatChangedNothingLeavesTheFilmAsItWas) {
  struct Case {
    const char* name;
    std::initializer_list<int> drawn;
    std::int32_t playhead;
    std::int32_t kind;
  };
  const Case cases[] = {
      {"empty frame with a gap behind", {1}, 5, kLayerCel},
      {"shared hold", {0, 1, 4, 5}, 4, kLayerCel},
      {"own cel", {3}, 3, kLayerCel},
      {"empty linework frame", {0}, 4, kLayerLinework},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Editor ed;
    BuildFilm(ed, {"a"}, {8});
    ed.document.LayerAt(0)->kind = c.kind;
    PutCel(ed, 0, 0, c.drawn);
    // The exposures, the raw track and the slot count are recorded before the cel is asked for, as
    // that call may change all three.
    const auto before = AllExposures(ed);
    const std::vector<std::uint32_t> track = ed.document.CutAt(0)->Track(0)->cels;
    const std::int32_t slots = ed.document.CelSlotCount();
    ed.playhead = c.playhead;
    Cel* cel = ed.CelForDrawing();
    ASSERT_NE(cel, nullptr);
    ed.beforeImage = cel->raster;
    ed.strokeCel = cel;
    // The rectangle ends before it starts, which is how an empty change is written; the false says
    // that nothing changed.
    ed.EndStroke(cel, false, {0, 0, -1, -1}, "Paint Stroke", nullptr);
    EXPECT_EQ(ed.history.Count(), 0);
    EXPECT_EQ(AllExposures(ed), before);
    EXPECT_EQ(ed.document.CutAt(0)->Track(0)->cels, track) << "the track keeps its length too";
    // No blank canvas-sized cel is left behind, and the next cel takes the id this one had.
    EXPECT_EQ(ed.document.CelSlotCount(), slots);
    // Ids double as slot indexes, so the next id must equal the slot count once the unused cel is
    // dropped.
    EXPECT_EQ(ed.document.nextCelId, std::uint32_t(slots));
    // The stroke's pointer may stay on a living cel, as when the frame had its own, but must not
    // dangle after a removal.
    EXPECT_TRUE(ed.strokeCel == nullptr || ed.document.CelById(ed.strokeCel->id) == ed.strokeCel);
    EXPECT_FALSE(ed.pendingNewCel || ed.pendingDetached);
  }
}

TEST(StrokeCommit, AnEmptyEditAfterANewerCelTombstonesItsOwn) {
  // Something else made a cel while the edit was armed: the edit's slot is not the newest, so
  // it is emptied in place and the newer cel keeps its id.
  Editor ed;
  BuildFilm(ed, {"a"}, {8});
  ed.playhead = 2;
  Cel* cel = ed.CelForDrawing();
  ASSERT_NE(cel, nullptr);
  const std::uint32_t mine = cel->id;
  // The first cel's pointer is used again below, so adding a cel must not move those that exist.
  const std::uint32_t newer = ed.document.NewCel("later")->id;
  ed.CommitRasterEdit(cel, false, {0, 0, -1, -1}, "Fill", nullptr, nullptr);
  EXPECT_EQ(ed.document.CelById(mine), nullptr);
  ASSERT_NE(ed.document.CelById(newer), nullptr);
  EXPECT_EQ(ed.document.CelById(newer)->name, "later");
  EXPECT_EQ(Shown(ed, 0, 0, 2), -1);
}

// The swatch number goes to a pixel only if it changed, lies in the selection and the layer kind
// keeps an index plane. Pixel (2,2) meets all three, (9,2) is outside columns 0-4 and (3,2) was
// not painted.
TEST(StrokeCommit, InkSwatchLandsOnlyOnChangedSelectedPixels) {
  for (std::int32_t kind : {kLayerCel, kLayerPainterly}) {
    SCOPED_TRACE(kind);
    Editor ed;
    BuildFilm(ed, {"a"}, {4});
    ed.document.LayerAt(0)->kind = kind;
    ed.inkSwatch = 7;
    SelectionMask selection;
    selection.Resize(kFilmW, kFilmH);
    for (int y = 0; y < kFilmH; ++y)
      for (int x = 0; x < 5; ++x) selection.coverage[std::size_t(y * kFilmW + x)] = 255;
    selection.all = 0;
    // The coverage was written directly, so the bounds have to be worked out again before the mask
    // is used.
    selection.RecomputeBounds();

    Cel* cel = ed.CelForDrawing();
    ed.beforeImage = cel->raster;
    cel->raster.SetPixel(2, 2, 0xFF0000FFu);
    cel->raster.SetPixel(9, 2, 0xFF0000FFu);  // changed but outside the selection
    ed.EndStroke(cel, true, {0, 0, 12, 4}, "Paint Stroke", &selection);

    if (kind == kLayerPainterly) {
      EXPECT_FALSE(cel->indexPlane.HasStorage());
      continue;
    }
    ASSERT_TRUE(cel->indexPlane.HasStorage());
    EXPECT_EQ(cel->indexPlane.Get(2, 2), 7);
    EXPECT_EQ(cel->indexPlane.Get(9, 2), kNoSwatch);
    EXPECT_EQ(cel->indexPlane.Get(3, 2), kNoSwatch);  // unchanged pixel inside the rectangle
    EXPECT_EQ(ed.history.Undo(ed.document), kOk);
    // Undo must take the swatches back together with the paint, or the plane would name a colour
    // for blank pixels.
    EXPECT_TRUE(ed.document.CelAt(cel->id)->indexPlane.IsEmpty());
    EXPECT_EQ(ed.history.Redo(ed.document), kOk);
    EXPECT_EQ(ed.document.CelAt(cel->id)->indexPlane.Get(2, 2), 7);
  }
}

// With an outer batch given, the commit adds its commands there and leaves pushing to the caller.
// Damage and the changed flag are still reported at once, because the pixels are already on the
// canvas.
TEST(StrokeCommit, OuterBatchCollectsTheStepAndNothingIsPushed) {
  Editor ed;
  CanvasDamage damage;
  std::uint8_t changed = 0;
  ed.damage = &damage;
  ed.changed = &changed;
  BuildFilm(ed, {"a"}, {4});
  Cel* cel = ed.CelForDrawing();
  ed.beforeImage = cel->raster;
  cel->raster.SetPixel(4, 4, 0xFFFFFFFFu);
  BatchCommand outer("Paste");
  ed.CommitRasterEdit(cel, true, {4, 4, 4, 4}, "Paste", nullptr, &outer);
  EXPECT_EQ(ed.history.Count(), 0);
  EXPECT_EQ(outer.ChildCount(), 2);  // "Expose Cel" for the new cel, then the patch
  EXPECT_EQ(damage.x0, 4);
  EXPECT_EQ(changed, 1);
}

// The whole cel is 1536 x 864 x 4 = 5,308,416 bytes, so the patch for one dab must stay under
// 53,084. The rectangle includes both its corners, so one pixel has x0 equal to x1. Frame 0
// already has its own cel, so the step is a bare patch and not a batch.
TEST(StrokeCommit, PatchKeepsOnlyTheChangedRectangle) {
  Editor ed;  // the full 1536 x 864 canvas
  ed.document.AddLayer("a");
  ed.document.AddCut("01", 4, 0);
  PutCel(ed, 0, 0, {0});
  const std::uint64_t wholeCel = std::uint64_t(ed.document.width) * std::uint64_t(ed.document.height) * 4;
  DabAt(ed, 700, 400);
  const auto* patch = dynamic_cast<const CelPatchCommand*>(ed.history.At(0));
  ASSERT_NE(patch, nullptr);
  EXPECT_EQ(patch->Rect().x0, 700);
  EXPECT_EQ(patch->Rect().x1, 700);
  EXPECT_LT(patch->Bytes(), wholeCel / 100);
}

}  // namespace
}  // namespace velmo::test
