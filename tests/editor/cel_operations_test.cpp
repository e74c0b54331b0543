/*
 * Checks the operations that act on a whole cel: clearing, flipping and filling. The tests run one
 * operation on a small film and then look at two things together, the content of the cel and the
 * number of steps in the history, since an operation with nothing to do must leave no step behind.
 * Pixels and the index plane, which holds a swatch id per pixel, have to change together, and undo
 * has to bring both back.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "editor/editor.h"
#include "paint/bucket_fill.h"
#include "tests/editor/editor_film.h"

namespace velmo::test {
namespace {

TEST(CelOperations, ClearAndFlipOfAFreshCelChangeNothing) {
  for (bool flip : {false, true}) {
    Editor ed;
    BuildFilm(ed, {"a"}, {4});
    flip ? ed.FlipCel() : ed.ClearCel();
    EXPECT_EQ(ed.history.Count(), 0);
    // Shown gives -1 for a frame without a cel, so this also proves that no empty cel was made
    // along the way.
    EXPECT_EQ(Shown(ed, 0, 0, 0), -1);
  }
}

TEST(CelOperations, ClearEmptiesTheCelInOneStep) {
  Editor ed;
  BuildFilm(ed, {"a"}, {4});
  const std::int32_t x = PutCel(ed, 0, 0, {0});
  ed.ClearCel();
  ASSERT_EQ(ed.history.Count(), 1);
  EXPECT_STREQ(ed.history.At(0)->Label(), "Clear Cel");
  EXPECT_EQ(ed.document.CelAt(x)->raster.GetPixel(1, 1), 0u);
  EXPECT_EQ(ed.history.Undo(ed.document), kOk);
  EXPECT_EQ(ed.document.CelAt(x)->raster.GetPixel(1, 1), 0xFF0000FFu);
}

TEST(CelOperations, FlipMirrorsTheSwatchIdsWithThePixels) {
  Editor ed;
  BuildFilm(ed, {"a"}, {4});
  const std::int32_t x = PutCel(ed, 0, 0, {0});
  Cel* cel = ed.document.CelAt(x);
  // The plane is allocated by hand here before an id can be set in it.
  ASSERT_EQ(cel->indexPlane.Allocate(kFilmW, kFilmH), kOk);
  cel->indexPlane.Set(1, 1, 4);
  ed.FlipCel();
  ASSERT_EQ(ed.history.Count(), 1);
  EXPECT_STREQ(ed.history.At(0)->Label(), "Flip Cel");
  // Column x goes to kFilmW - 1 - x, so the red pixel and its id move from column 1 to kFilmW - 2.
  EXPECT_EQ(cel->raster.GetPixel(kFilmW - 2, 1), 0xFF0000FFu);
  EXPECT_EQ(cel->indexPlane.Get(kFilmW - 2, 1), 4);
  EXPECT_EQ(cel->indexPlane.Get(1, 1), kNoSwatch);
  EXPECT_EQ(ed.history.Undo(ed.document), kOk);
  EXPECT_EQ(cel->indexPlane.Get(1, 1), 4);
  EXPECT_EQ(cel->indexPlane.Get(kFilmW - 2, 1), kNoSwatch);
}

TEST(CelOperations, FlipMirrorsLineworkAboutTheCanvas) {
  Editor ed;
  BuildFilm(ed, {"lines"}, {4});
  ed.document.LayerAt(0)->kind = kLayerLinework;
  const std::int32_t x = PutCel(ed, 0, 0, {0});
  ed.document.CelAt(x)->strokes.resize(1);
  ed.document.CelAt(x)->strokes[0].points = {{2.5f, 3, 1}};
  ed.FlipCel();
  // Points follow the same rule as pixel columns, with kFilmW - 1 and not kFilmW, so lines and
  // pixels stay aligned after a flip.
  EXPECT_FLOAT_EQ(ed.document.CelAt(x)->strokes[0].points[0].x, float(kFilmW - 1) - 2.5f);
  EXPECT_EQ(ed.history.Count(), 1);
}

TEST(CelOperations, FillRefusesLineworkAndOffCanvasClicks) {
  BrushPreset brush;
  brush.color = {10, 20, 30, 255};
  {
    Editor ed;
    BuildFilm(ed, {"lines"}, {4});
    ed.document.LayerAt(0)->kind = kLayerLinework;
    ed.Fill(3, 3, FillOptions{}, brush, nullptr, -1, nullptr);
    EXPECT_EQ(ed.history.Count(), 0);
    EXPECT_EQ(ed.document.CelSlotCount(), 0);  // not even a cel was made
  }
  // Off the canvas, far off it (no int holds the place) and at no place at all.
  for (const float x : {-5.0f, 3e9f, -3e9f, std::nanf(""), -INFINITY}) {
    SCOPED_TRACE(x);
    Editor ed;
    BuildFilm(ed, {"a"}, {4});
    // A NaN fails every ordered comparison, and converting a float that no int can hold is
    // undefined in C++, so the place has to be checked before it becomes a pixel index.
    ed.Fill(x, 3, FillOptions{}, brush, nullptr, -1, nullptr);
    EXPECT_EQ(ed.history.Count(), 0);
    EXPECT_EQ(Shown(ed, 0, 0, 0), -1);
  }
}

TEST(CelOperations, FillIndexesWhatItPaints) {
  Editor ed;
  BuildFilm(ed, {"a"}, {4});
  // The swatch packs red into the low byte: 0x0A, 0x14, 0x1E are 10, 20, 30, the brush colour
  // below. The match is what lets the fill be indexed to this swatch.
  const std::uint32_t swatch = ed.document.palette.Add("ink", 0xFF1E140Au, 0);
  BrushPreset brush;
  brush.color = {10, 20, 30, 255};
  ed.Fill(3, 3, FillOptions{}, brush, nullptr, -1, nullptr);
  ASSERT_EQ(ed.history.Count(), 1);
  EXPECT_STREQ(ed.history.At(0)->Label(), "Fill");
  const Cel* cel = ed.CurrentCel();
  ASSERT_NE(cel, nullptr);
  EXPECT_EQ(cel->raster.GetPixel(20, 20), 0xFF1E140Au);
  EXPECT_EQ(cel->indexPlane.Get(20, 20), swatch);
}

TEST(CelOperations, AlphaLockedFillRecoloursOnlyInkedPixels) {
  Editor ed;
  BuildFilm(ed, {"a"}, {4});
  ed.document.LayerAt(0)->alphaLock = true;
  const std::uint32_t swatch = ed.document.palette.Add("ink", 0xFF1E140Au, 0);
  const std::int32_t x = PutCel(ed, 0, 0, {0});  // one red pixel at (1, 1) on clear paper
  BrushPreset brush;
  brush.color = {10, 20, 30, 255};
  FillOptions everything;
  // Not contiguous and with tolerance 255, the fill would reach every pixel, so only the alpha
  // lock can keep the clear ones at 0.
  everything.contiguous = 0;
  everything.tolerance = 255;
  ed.Fill(5, 5, everything, brush, nullptr, -1, nullptr);
  const Cel* cel = ed.document.CelAt(x);
  EXPECT_EQ(cel->raster.GetPixel(1, 1), 0xFF1E140Au);
  EXPECT_EQ(cel->raster.GetPixel(5, 5), 0u);
  EXPECT_EQ(cel->indexPlane.Get(1, 1), swatch);
  EXPECT_EQ(cel->indexPlane.Get(5, 5), kNoSwatch);
}

}  // namespace
}  // namespace velmo::test
