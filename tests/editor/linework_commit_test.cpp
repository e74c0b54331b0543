/*
 * Exercises the path from recorded pen samples to stored vector strokes and their raster.
 * CaptureLineStroke and StrokesTouchedByEraser are first tried alone; the commit tests then
 * imitate the engine by filling its brush and recorded samples, marking the raster and calling
 * EndStroke. The before image has to be taken before the mark is drawn, and EndStroke then either
 * rebakes the cel and pushes one history step or leaves strokes and history as they were. The last
 * test adds a crop under the stroke and compares pixels after both are undone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "editor/editor.h"
#include "model/commands/canvas_size_command.h"
#include "paint/linework.h"
#include "tests/editor/editor_film.h"

namespace velmo::test {
namespace {

std::vector<StrokeSample> Line(float x0, float x1, float y, float step) {
  std::vector<StrokeSample> samples;
  // The small tolerance keeps the end sample when repeated float steps land just past x1. With x0
  // equal to x1 the loop still runs once, which gives the tap used below.
  for (float x = x0; x <= x1 + 1e-3f; x += step) samples.push_back({x, y, 1.0f, 0, 0, 0.0});
  return samples;
}

TEST(LineworkCapture, KeepsAPointEveryThreePixelsOfPathWithBothEnds) {
  BrushPreset pen;
  pen.radius = 6.0f;
  pen.sizeCurve = {0, 1.0f, 0.5f, 1.0f};  // half size at no pressure, full at full
  std::vector<StrokeSample> samples = Line(0, 10, 5, 1);
  // Only the last sample has no pressure, so its radius is 6 x 0.5 = 3 while the first stays at 6.
  // It lies 1 px after the point at 9 and is kept because it ends the stroke.
  samples.back().pressure = 0.0f;
  const LineStroke stroke = CaptureLineStroke(samples, pen);
  ASSERT_EQ(stroke.points.size(), 5u);
  const float xs[] = {0, 3, 6, 9, 10};
  for (std::size_t i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(stroke.points[i].x, xs[i]);
  EXPECT_FLOAT_EQ(stroke.points.front().radius, 6.0f);
  EXPECT_FLOAT_EQ(stroke.points.back().radius, 3.0f);

  EXPECT_EQ(CaptureLineStroke(Line(4, 4, 4, 1), pen).points.size(), 1u);  // a tap is one point
}

TEST(LineworkEraser, TakesWholeStrokesWithinReachOfAnySample) {
  StrokeList strokes(3);
  strokes[0].points = {{10, 10, 2}, {30, 10, 2}};
  strokes[1].points = {{10, 40, 2}, {30, 40, 2}};
  strokes[2].points = {{60, 10, 2}, {60, 50, 2}};
  BrushPreset eraser;
  eraser.mode = kBrushEraser;
  eraser.radius = 4.0f;
  // Passes near the end of stroke 0 and the middle of stroke 2, 7 px clear of stroke 1.
  const std::vector<StrokeSample> samples = {{34, 14, 1, 0, 0, 0}, {55, 30, 1, 0, 0, 0}, {20, 33, 1, 0, 0, 0}};
  // Eraser and stroke radii add up to a reach of 6. (34, 14) is about 5.7 from the end at (30,
  // 10), (55, 30) is 5 from the segment at x = 60 though over 20 from either node, and (20, 33) is
  // 7 from y = 40, which spares stroke 1.
  EXPECT_EQ(StrokesTouchedByEraser(strokes, samples, eraser), (std::vector<bool>{true, false, true}));
}

struct LineworkFilm {
  Editor ed;
  LineworkFilm() {
    BuildFilm(ed, {"lines"}, {8}, 96, 64);
    ed.document.LayerAt(0)->kind = kLayerLinework;
  }
  // Pen-up of a gesture whose curve points were recorded by the engine.
  Cel* Gesture(std::int32_t mode, std::vector<StrokeSample> samples, const char* label) {
    Cel* cel = ed.CelForDrawing();
    if (!cel) return nullptr;
    // Copied before the mark below goes in, so that it holds the cel without the gesture's dabs.
    ed.beforeImage = cel->raster;
    ed.engine.brush = BrushPreset{};
    ed.engine.brush.mode = mode;
    ed.engine.brush.radius = 3.0f;
    ed.engine.recorded = std::move(samples);
    cel->raster.SetPixel(90, 60, 0xFFFFFFFFu);  // the engine's dabs, which the rebake replaces
    ed.EndStroke(cel, true, {0, 0, 95, 63}, label, nullptr);
    return cel;
  }
};

TEST(LineworkCommit, PenGestureAddsOneStrokeAndTheRasterIsItsBake) {
  LineworkFilm film;
  Cel* cel = film.Gesture(kBrushPen, Line(10, 40, 20, 1), "Line");
  ASSERT_NE(cel, nullptr);
  ASSERT_EQ(cel->strokes.size(), 1u);
  EXPECT_EQ(cel->strokes[0].points.size(), 11u);  // x = 10, 13, ... 40
  EXPECT_TRUE(film.ed.engine.recorded.empty());
  Image bake(96, 64);
  Linework::Rasterize(cel->strokes, bake);
  EXPECT_EQ(bake.pixels, cel->raster.pixels);
  EXPECT_EQ(cel->raster.GetPixel(90, 60), 0u);
  ASSERT_EQ(film.ed.history.Count(), 1);
  EXPECT_STREQ(film.ed.history.At(0)->Label(), "Line");
  EXPECT_EQ(film.ed.history.Undo(film.ed.document), kOk);
  // The gesture made the cel, and the single history entry covers both its creation and its
  // stroke, so one undo leaves the frame with no drawing.
  EXPECT_EQ(Shown(film.ed, 0, 0, 0), -1);
}

TEST(LineworkCommit, EraserRemovesWholeStrokesAndUndoPutsThemBack) {
  LineworkFilm film;
  film.Gesture(kBrushPen, Line(10, 40, 20, 1), "Line");
  film.Gesture(kBrushPen, Line(10, 40, 50, 1), "Line");
  // (41, 21) is about 1.4 px from the first stroke's end at (40, 20) and 29 px from the second
  // stroke's row, so just the stroke at y = 50 is left.
  Cel* cel = film.Gesture(kBrushEraser, {{41, 21, 1, 0, 0, 0}}, "Erase");
  ASSERT_EQ(cel->strokes.size(), 1u);
  EXPECT_FLOAT_EQ(cel->strokes[0].points[0].y, 50.0f);
  EXPECT_EQ(film.ed.history.Count(), 3);
  EXPECT_EQ(film.ed.history.Undo(film.ed.document), kOk);
  EXPECT_EQ(film.ed.document.CelAt(cel->id)->strokes.size(), 2u);

  EXPECT_EQ(film.ed.history.Redo(film.ed.document), kOk);
  film.Gesture(kBrushEraser, {{80, 5, 1, 0, 0, 0}}, "Erase");  // touches nothing
  EXPECT_EQ(film.ed.history.Count(), 3);
}

TEST(LineworkCommit, MarkerAndAirbrushHaveNoVerbOnLinework) {
  for (std::int32_t mode : {kBrushMarker, kBrushAirbrush, kBrushSmudge}) {
    LineworkFilm film;
    film.Gesture(kBrushPen, Line(10, 40, 20, 1), "Line");
    // Copied because the next gesture marks this same raster. With no stroke added, the mark has
    // to be gone again afterwards and no history step pushed.
    const auto before = film.ed.document.CelAt(0)->raster.pixels;
    Cel* cel = film.Gesture(mode, Line(10, 40, 30, 1), "Paint Stroke");
    EXPECT_EQ(cel->strokes.size(), 1u);
    EXPECT_EQ(film.ed.history.Count(), 1);
    EXPECT_EQ(cel->raster.pixels, before);
  }
}

// A generated cel cropped, drawn on and both steps undone is the picture it was, bit for bit:
// the undo puts back its pixels instead of drawing its strokes again at the cropped place, where
// the rasteriser's float arithmetic lands a few edge pixels one step apart.
TEST(LineworkCommit, UndoOfAStrokeAfterACropGivesBackTheCelExactly) {
  Editor ed;
  BuildFilm(ed, {"lines"}, {8}, 900, 600);
  ed.document.LayerAt(0)->kind = kLayerLinework;
  // The phase shifts only y, so both keys have the same 3 strokes of 81 points. Fractional
  // positions and changing radii give edges that fall between whole pixels.
  const auto wavy = [](float phase) {
    StrokeList strokes(3);
    for (int k = 0; k < 3; ++k)
      for (int i = 0; i <= 80; ++i)
        strokes[std::size_t(k)].points.push_back({300.3f + float(i) * 3.17f,
                                                  260.7f + 40.0f * float(k) + 37.3f * std::sin(float(i) * 0.23f + phase),
                                                  1.6f + 0.9f * std::sin(float(i) * 0.5f)});
    return strokes;
  };
  const std::int32_t keyA = PutCel(ed, 0, 0, {0}, "A1");
  const std::int32_t keyB = PutCel(ed, 0, 0, {4}, "A5");
  ed.document.CelAt(keyA)->strokes = wavy(0.0f);
  ed.document.CelAt(keyB)->strokes = wavy(1.3f);
  ASSERT_EQ(ed.Tween(1), nullptr);
  const std::int32_t generated = Shown(ed, 0, 0, 2);
  ASSERT_GE(generated, 0);
  // Copies, because the crop and the stroke change this same cel.
  const Image held = ed.document.CelAt(generated)->raster;
  const StrokeList heldStrokes = ed.document.CelAt(generated)->strokes;
  const std::int32_t steps = ed.history.Count();

  // Crop to a 320 x 200 selection at (331, 207), as Crop to Selection does.
  ASSERT_EQ(ed.ApplyAndPush(std::make_unique<CanvasSizeCommand>(320, 200, -331, -207)), kOk);
  ed.playhead = 2;
  ed.activeLayer = 0;
  Cel* cel = ed.CelForDrawing();
  ASSERT_NE(cel, nullptr);
  ASSERT_EQ(cel->id, std::uint32_t(generated)) << "the stroke lands on the generated cel";
  ed.beforeImage = cel->raster;
  ed.engine.brush = BrushPreset{};
  ed.engine.brush.radius = 3.0f;
  ed.engine.recorded = Line(20, 150, 40, 1);
  cel->raster.SetPixel(60, 40, 0xFFFFFFFFu);  // the engine's dabs
  ed.EndStroke(cel, true, {0, 0, 319, 199}, "Line", nullptr);
  // One step for the crop and one for the stroke; the two undos below rely on it and take the
  // stroke back first.
  ASSERT_EQ(ed.history.Count(), steps + 2);
  EXPECT_EQ(ed.history.Undo(ed.document), kOk);
  EXPECT_EQ(ed.history.Undo(ed.document), kOk);

  const Cel* back = ed.document.CelAt(generated);
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(back->strokes.size() == heldStrokes.size() && back->strokes[0].points.size() == heldStrokes[0].points.size() &&
              back->strokes[0].points[0].x == heldStrokes[0].points[0].x);
  ASSERT_EQ(back->raster.width, held.width);
  ASSERT_EQ(back->raster.height, held.height);
  std::int32_t differing = 0;
  for (std::int32_t y = 0; y < held.height; ++y)
    for (std::int32_t x = 0; x < held.width; ++x) differing += back->raster.GetPixel(x, y) != held.GetPixel(x, y);
  EXPECT_EQ(differing, 0) << "pixels that differ from the cel before the crop";

  // Redo of both and undo again still gives back the same picture.
  EXPECT_EQ(ed.history.Redo(ed.document), kOk);
  EXPECT_EQ(ed.history.Redo(ed.document), kOk);
  EXPECT_EQ(ed.history.Undo(ed.document), kOk);
  EXPECT_EQ(ed.history.Undo(ed.document), kOk);
  EXPECT_TRUE(ed.document.CelAt(generated)->raster.pixels == held.pixels) << "after redo and undo again";
}

}  // namespace
}  // namespace velmo::test
