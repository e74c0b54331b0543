/*
 * Moves, turns and scales ink with Editor::Transform and TransformCelPixels, and checks that the
 * swatch ids travel with it. Transform changes the document at once and adds its commands to a
 * BatchCommand, which the caller pushes on the history if the step is to be undone. Some tests
 * skip the editor and call TransformCelPixels on a bare image. An id links a pixel to a palette
 * colour, so ink that loses its id no longer follows the palette, and an id over bare paper has
 * nothing to colour.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "editor/editor.h"
#include "model/commands/batch_command.h"
#include "paint/compositor.h"
#include "paint/free_transform.h"
#include "paint/selection_mask.h"
#include "tests/editor/editor_film.h"

namespace velmo::test {
namespace {

// Pivot, rotation and scale keep their defaults, which have to amount to a plain move.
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
  // The block covers frames 0 to 2, but frame 6 shows the same cel, so changing it in place would
  // move the drawing there too. PutCel's dot at (1, 1) lands on (5, 1) in the copy and stays where
  // it was in the original.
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

TEST(BlockTransform, MovedPixelsTakeTheirSwatchIdsAlongAndUndoRestoresThem) {
  Editor ed;
  BuildFilm(ed, {"a"}, {4});
  const std::int32_t a = PutCel(ed, 0, 0, {0});
  Cel* cel = ed.document.CelAt(a);
  ASSERT_EQ(cel->indexPlane.Allocate(kFilmW, kFilmH), kOk);
  cel->indexPlane.Set(1, 1, 3);
  cel->indexPlane.Set(20, 20, 3);  // an id over bare paper describes nothing
  auto batch = std::make_unique<BatchCommand>("Transform");
  ed.Transform({0, 1, 0, 1}, MoveBy(6, 0), nullptr, -1, *batch);
  // Frame 0 is the only one showing this cel, so it is changed in place, with one command and no
  // new exposures, and `cel` still points at the drawing that moved.
  ASSERT_EQ(batch->ChildCount(), 1);
  ed.history.Push(std::move(batch));
  EXPECT_EQ(cel->raster.GetPixel(7, 1), 0xFF0000FFu);
  EXPECT_EQ(cel->indexPlane.Get(7, 1), 3);
  EXPECT_EQ(cel->indexPlane.Get(1, 1), kNoSwatch);
  // The stray id is dropped, not carried: neither its old place nor 20 + 6 = 26 holds it. Undo
  // still has to bring it back, since it was part of the plane before.
  EXPECT_EQ(cel->indexPlane.Get(20, 20), kNoSwatch);
  EXPECT_EQ(cel->indexPlane.Get(26, 20), kNoSwatch);
  EXPECT_EQ(ed.history.Undo(ed.document), kOk);
  EXPECT_EQ(cel->raster.GetPixel(1, 1), 0xFF0000FFu);
  EXPECT_EQ(cel->indexPlane.Get(1, 1), 3);
  EXPECT_EQ(cel->indexPlane.Get(20, 20), 3);
}

// Moved billions of pixels off the film either way, the ink and its swatch ids leave the cel:
// the box they would land in is clamped before it becomes pixel rows and columns.
TEST(BlockTransform, InkMovedFarOffTheFilmLeavesWithItsSwatchIds) {
  // 3e9 is past 2147483647, the largest 32-bit int, and converting such a float to one is
  // undefined in C++.
  for (const float away : {-3e9f, 3e9f}) {
    SCOPED_TRACE(away);
    Editor ed;
    BuildFilm(ed, {"a"}, {4});
    Cel* cel = ed.document.CelAt(PutCel(ed, 0, 0, {0}));
    ASSERT_EQ(cel->indexPlane.Allocate(kFilmW, kFilmH), kOk);
    cel->indexPlane.Set(1, 1, 3);
    BatchCommand batch("Transform");
    ed.Transform({0, 1, 0, 1}, MoveBy(away, away), nullptr, -1, batch);
    EXPECT_EQ(cel->raster.GetPixel(1, 1), 0u);
    EXPECT_EQ(cel->indexPlane.Get(1, 1), kNoSwatch);
  }
}

// ---- Swatch links move with the ink ----

constexpr std::uint32_t kBlockInk = 0xFF1E140Au;

// A cel whose only drawing is a size x size square of ink linked to `swatch`.
Cel& IndexedSquare(Editor& ed, std::int32_t x0, std::int32_t y0, std::int32_t size, std::uint16_t swatch,
                   Cel* into = nullptr) {
  // With `into` the square joins a cel that already exists, so one drawing can carry two different
  // links. Without it a new cel is made and shown on frames 0 and 1.
  Cel* cel = into;
  if (!cel) {
    cel = ed.document.CelAt(PutCel(ed, 0, 0, {0, 1}));
    cel->raster.SetPixel(1, 1, 0);  // PutCel's marker dot is not part of this drawing
  }
  // A second square must not disturb the ids of the first, so the plane is allocated once per cel.
  if (!cel->indexPlane.HasStorage()) {
    EXPECT_EQ(cel->indexPlane.Allocate(kFilmW, kFilmH), kOk);
  }
  for (std::int32_t y = y0; y < y0 + size; ++y)
    for (std::int32_t x = x0; x < x0 + size; ++x) {
      cel->raster.SetPixel(x, y, kBlockInk);
      cel->indexPlane.Set(x, y, swatch);
    }
  return *cel;
}

// Fills the batch first and then hands its ownership to the history, so a single Undo takes back
// the whole transform.
void PushTransform(Editor& ed, FrameBlock block, const FreeTransform& t, const SelectionMask* selection) {
  auto batch = std::make_unique<BatchCommand>("Transform");
  ed.Transform(block, t, selection, -1, *batch);
  ed.history.Push(std::move(batch));
}

TEST(BlockTransform, AMovedIndexedDrawingStillRecoloursFromThePalette) {
  Editor ed;
  BuildFilm(ed, {"a"}, {4});
  const std::uint16_t swatch = std::uint16_t(ed.document.palette.Add("ink", kBlockInk, 0));
  Cel& cel = IndexedSquare(ed, 2, 2, 4, swatch);
  const Image rasterBefore = cel.raster;
  const SwatchIndexPlane planeBefore = cel.indexPlane;

  // The block holds both frames that show this cel, so no copy is made and the `cel` reference
  // stays on the drawing that moves.
  PushTransform(ed, {0, 1, 0, 2}, MoveBy(4, 5), nullptr);
  // The square now covers (6..9, 7..10): every inked pixel there keeps its link, the part of
  // the old place the ink left has none.
  for (std::int32_t y = 0; y < kFilmH; ++y)
    for (std::int32_t x = 0; x < kFilmW; ++x) {
      const bool inked = x >= 6 && x <= 9 && y >= 7 && y <= 10;
      EXPECT_EQ(cel.indexPlane.Get(x, y), inked ? swatch : kNoSwatch) << x << ", " << y;
    }

  // Only the palette changes here, so the new colour can reach (8, 9) only through the id that
  // moved with the ink.
  ed.document.palette.SetColor(swatch, 0xFF00C000u);
  Image shown;
  ASSERT_EQ(ResolveCel(cel, ed.document.palette, shown), kOk);
  EXPECT_EQ(shown.GetPixel(8, 9), 0xFF00C000u);

  const Image rasterAfter = cel.raster;
  const SwatchIndexPlane planeAfter = cel.indexPlane;
  ASSERT_EQ(ed.history.Undo(ed.document), kOk);
  // Comparing whole buffers catches a stray change anywhere, not just around the square.
  EXPECT_EQ(cel.raster.pixels, rasterBefore.pixels);
  EXPECT_EQ(cel.indexPlane.stored, planeBefore.stored);
  ASSERT_EQ(ed.history.Redo(ed.document), kOk);
  EXPECT_EQ(cel.raster.pixels, rasterAfter.pixels);
  EXPECT_EQ(cel.indexPlane.stored, planeAfter.stored);
}

TEST(BlockTransform, ALassoKeepsTheLinksOfThePixelsItLeavesAlone) {
  Editor ed;
  BuildFilm(ed, {"a"}, {4});
  Cel& cel = IndexedSquare(ed, 2, 2, 4, 1);  // inside the lasso
  IndexedSquare(ed, 9, 9, 2, 2, &cel);       // inside its bounds but not selected
  const SwatchIndexPlane planeBefore = cel.indexPlane;
  const Image rasterBefore = cel.raster;

  // A triangle whose box (1..12 both ways) holds the second square, whose area does not.
  SelectionMask lasso;
  lasso.Resize(kFilmW, kFilmH);
  // The slanted side runs along x + y = 14. The first square's far corner, (6, 6) at its outer
  // edge, adds up to 12 and is inside; the second square starts at (9, 9), which adds up to 18,
  // and is outside.
  const float xy[] = {1, 1, 13, 1, 1, 13};
  SelectionMask::FillPolygon(lasso.coverage, kFilmW, kFilmH, xy, 3);
  // FillPolygon is given only the coverage array, so the mask's `all` flag and its bounds have to
  // be brought up to date by hand, the bounds after the fill.
  lasso.all = 0;
  lasso.RecomputeBounds();
  ASSERT_EQ(lasso.Get(3, 3), 255);
  ASSERT_EQ(lasso.Get(10, 10), 0);
  // The bounds must reach the second square, or finding it untouched would prove nothing about
  // unselected pixels inside them.
  ASSERT_LE(lasso.Bounds().x1, 12);
  ASSERT_GE(lasso.Bounds().x1, 10);

  // A move of 14 takes columns 2..5 to 16..19, clear of the lasso's box and of the second square.
  PushTransform(ed, {0, 1, 0, 2}, MoveBy(14, 0), &lasso);
  for (std::int32_t y = 9; y <= 10; ++y)
    for (std::int32_t x = 9; x <= 10; ++x) EXPECT_EQ(cel.indexPlane.Get(x, y), 2) << x << ", " << y;
  for (std::int32_t y = 2; y <= 5; ++y)
    for (std::int32_t x = 2; x <= 5; ++x) {
      EXPECT_EQ(cel.indexPlane.Get(x, y), kNoSwatch) << x << ", " << y;
      EXPECT_EQ(cel.indexPlane.Get(x + 14, y), 1) << x + 14 << ", " << y;
      EXPECT_EQ(cel.raster.GetPixel(x + 14, y), kBlockInk);
    }

  ASSERT_EQ(ed.history.Undo(ed.document), kOk);
  EXPECT_EQ(cel.indexPlane.stored, planeBefore.stored);
  EXPECT_EQ(cel.raster.pixels, rasterBefore.pixels);
}

TEST(BlockTransform, TurnedAndScaledInkKeepsItsLinksOnlyWhereItLands) {
  struct Case {
    const char* name;
    float rotation, scaleX, scaleY, dx, dy;
  };
  const Case cases[] = {
      {"move by whole pixels", 0.0f, 1.0f, 1.0f, 7.0f, -3.0f},
      {"move by half a pixel", 0.0f, 1.0f, 1.0f, 2.5f, 0.5f},
      {"twice the size", 0.0f, 2.0f, 2.0f, 0.0f, 0.0f},
      {"mirrored", 0.0f, -1.0f, 1.0f, 0.0f, 0.0f},
      {"a quarter turn", 1.5707964f, 1.0f, 1.0f, 0.0f, 0.0f},
      {"turned and squeezed", 0.5f, 1.4f, 0.6f, 1.0f, 2.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Image image(kFilmW, kFilmH);
    SwatchIndexPlane plane;
    ASSERT_EQ(plane.Allocate(kFilmW, kFilmH), kOk);
    for (std::int32_t y = 8; y < 14; ++y)
      for (std::int32_t x = 12; x < 18; ++x) {
        image.SetPixel(x, y, kBlockInk);
        plane.Set(x, y, 5);
      }
    FreeTransform t;
    // The square's outer edges are 12..18 and 8..14, so this is its exact centre, and turning,
    // mirroring or scaling leaves it centred there.
    t.pivotX = 15.0f;
    t.pivotY = 11.0f;
    t.rotation = c.rotation;
    t.scaleX = c.scaleX;
    t.scaleY = c.scaleY;
    t.offsetX = c.dx;
    t.offsetY = c.dy;
    PixelRect rect;
    // A null selection takes the whole image; `rect` comes back as the box that has to contain
    // every id.
    TransformCelPixels(image, kFilmW, kFilmH, t, nullptr, rect, &plane);
    std::int32_t linked = 0;
    for (std::int32_t y = 0; y < kFilmH; ++y)
      for (std::int32_t x = 0; x < kFilmW; ++x) {
        const std::uint32_t alpha = image.GetPixel(x, y) >> 24;
        const std::uint16_t id = plane.Get(x, y);
        // Solid ink is always linked; a link never sits on bare paper or outside the rectangle.
        if (alpha == 255) {
          EXPECT_EQ(id, 5) << x << ", " << y;
        }
        // Partly covered edge pixels may go either way: with an alpha of 1 to 254, both a link and
        // no link pass.
        if (id == kNoSwatch) continue;
        ++linked;
        EXPECT_EQ(id, 5);
        EXPECT_GT(alpha, 0u) << x << ", " << y;
        EXPECT_TRUE(x >= rect.x0 && x <= rect.x1 && y >= rect.y0 && y <= rect.y1) << x << ", " << y;
      }
    // Keeps the loop from passing on an emptied plane: at least half the scaled area must be
    // linked. Twice the size gives 36 * 4 * 0.5 = 72, the squeezed case 36 * 0.84 * 0.5 = 15.12,
    // cut to 15. fabs is there for the mirrored case, whose scale is negative.
    EXPECT_GE(linked, std::int32_t(36 * std::fabs(c.scaleX * c.scaleY) * 0.5f));
  }
}


TEST(BlockTransform, SelectionMovesOnlyTheSelectedPixels) {
  Image image(16, 16);
  image.SetPixel(2, 2, 0xFFFFFFFFu);
  image.SetPixel(12, 12, 0xFF00FF00u);
  SelectionMask selection;
  selection.Resize(16, 16);
  // Selects columns and rows 0..7, which takes in the dot at (2, 2) and leaves out the one at (12,
  // 12).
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
  // Column 7 moved by 3 is column 10, so the limit leaves one column to spare and a rectangle
  // grown to the whole image fails.
  EXPECT_LE(rect.x1, 11);
}

TEST(BlockTransform, NothingInTheBlockDoesNothing) {
  Editor ed;
  CanvasDamage damage;
  ed.damage = &damage;
  BuildFilm(ed, {"a"}, {4});
  // Cleared after the film is built, so that a redraw seen at the end can't come from the setup
  // above.
  damage.redraw = 0;
  const std::int32_t a = PutCel(ed, 0, 0, {0});
  BatchCommand batch("Transform");
  // Here the fourth argument names a cel to leave out, where the other tests pass -1. It is the
  // only cel in the block, so no command is added and no redraw is asked for.
  ed.Transform({0, 1, 0, 4}, MoveBy(1, 1), nullptr, a, batch);
  EXPECT_EQ(batch.ChildCount(), 0);
  EXPECT_EQ(damage.redraw, 0);
}

}  // namespace
}  // namespace velmo::test
