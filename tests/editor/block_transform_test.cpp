#include <gtest/gtest.h>

#include "editor/editor.h"
#include "model/commands/batch_command.h"
#include "paint/free_transform.h"
#include "paint/selection_mask.h"
#include "tests/editor/editor_film.h"

namespace velmo::test {
namespace {

FreeTransform MoveBy(float dx, float dy) {
  FreeTransform t;
  t.offsetX = dx;
  t.offsetY = dy;
  return t;
}

TEST(BlockTransform, ACelAlsoShownOutsideIsCopiedForTheBlockOnly) {
  Editor ed;
  BuildFilm(ed, {"a"}, {8});
  const std::int32_t a = PutCel(ed, 0, 0, {0, 1, 2, 6});
  BatchCommand batch("Transform");
  ed.Transform({0, 1, 0, 3}, MoveBy(4, 0), nullptr, -1, batch);
  const std::int32_t copy = Shown(ed, 0, 0, 0);
  EXPECT_NE(copy, a);
  EXPECT_EQ(Shown(ed, 0, 0, 2), copy);
  EXPECT_EQ(Shown(ed, 0, 0, 6), a);
  EXPECT_EQ(ed.document.CelAt(copy)->raster.GetPixel(5, 1), 0xFF0000FFu);
  EXPECT_EQ(ed.document.CelAt(a)->raster.GetPixel(1, 1), 0xFF0000FFu);
  EXPECT_EQ(batch.ChildCount(), 3);  // one "Expose Cel" per frame of the block
  EXPECT_EQ(ed.history.Count(), 0);  // the caller pushes
}

TEST(BlockTransform, MovedPixelsLeaveNoStaleSwatchIdsAndUndoRestoresThem) {
  Editor ed;
  BuildFilm(ed, {"a"}, {4});
  const std::int32_t a = PutCel(ed, 0, 0, {0});
  Cel* cel = ed.document.CelAt(a);
  ASSERT_EQ(cel->indexPlane.Allocate(kFilmW, kFilmH), kOk);
  cel->indexPlane.Set(1, 1, 3);
  cel->indexPlane.Set(20, 20, 3);
  auto batch = std::make_unique<BatchCommand>("Transform");
  ed.Transform({0, 1, 0, 1}, MoveBy(6, 0), nullptr, -1, *batch);
  ASSERT_EQ(batch->ChildCount(), 1);
  ed.history.Push(std::move(batch));
  EXPECT_EQ(cel->raster.GetPixel(7, 1), 0xFF0000FFu);
  EXPECT_EQ(cel->indexPlane.Get(1, 1), kNoSwatch);
  EXPECT_EQ(cel->indexPlane.Get(7, 1), kNoSwatch);
  ed.history.Undo(ed.document);
  EXPECT_EQ(cel->raster.GetPixel(1, 1), 0xFF0000FFu);
  EXPECT_EQ(cel->indexPlane.Get(1, 1), 3);
  EXPECT_EQ(cel->indexPlane.Get(20, 20), 3);
}

TEST(BlockTransform, SelectionMovesOnlyTheSelectedPixels) {
  Image image(16, 16);
  image.SetPixel(2, 2, 0xFFFFFFFFu);
  image.SetPixel(12, 12, 0xFF00FF00u);
  SelectionMask selection;
  selection.Resize(16, 16);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) selection.coverage[std::size_t(y * 16 + x)] = 255;
  selection.all = 0;
  selection.RecomputeBounds();
  PixelRect rect;
  TransformCelPixels(image, 16, 16, MoveBy(3, 1), &selection, rect);
  EXPECT_EQ(image.GetPixel(2, 2), 0u);
  EXPECT_EQ(image.GetPixel(5, 3), 0xFFFFFFFFu);
  EXPECT_EQ(image.GetPixel(12, 12), 0xFF00FF00u);
  // The selection's box, grown by what was written.
  EXPECT_EQ(rect.x0, 0);
  EXPECT_EQ(rect.y0, 0);
  EXPECT_GE(rect.x1, 7);
  EXPECT_GE(rect.y1, 7);
  EXPECT_LE(rect.x1, 11);
}

TEST(BlockTransform, NothingInTheBlockDoesNothing) {
  Editor ed;
  CanvasDamage damage;
  ed.damage = &damage;
  BuildFilm(ed, {"a"}, {4});
  damage.redraw = 0;
  const std::int32_t a = PutCel(ed, 0, 0, {0});
  BatchCommand batch("Transform");
  ed.Transform({0, 1, 0, 4}, MoveBy(1, 1), nullptr, a, batch);
  EXPECT_EQ(batch.ChildCount(), 0);
  EXPECT_EQ(damage.redraw, 0);
}

}  // namespace
}  // namespace velmo::test
