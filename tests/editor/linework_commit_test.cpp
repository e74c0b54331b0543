#include <gtest/gtest.h>

#include <cmath>

#include "editor/editor.h"
#include "paint/linework.h"
#include "tests/editor/editor_film.h"

namespace velmo::test {
namespace {

std::vector<StrokeSample> Line(float x0, float x1, float y, float step) {
  std::vector<StrokeSample> samples;
  for (float x = x0; x <= x1 + 1e-3f; x += step) samples.push_back({x, y, 1.0f, 0, 0, 0.0});
  return samples;
}

TEST(LineworkCapture, KeepsAPointEveryThreePixelsOfPathWithBothEnds) {
  BrushPreset pen;
  pen.radius = 6.0f;
  pen.sizeCurve = {0, 1.0f, 0.5f, 1.0f};  // half size at no pressure, full at full
  std::vector<StrokeSample> samples = Line(0, 10, 5, 1);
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
  EXPECT_EQ(Shown(film.ed, 0, 0, 0), -1);
}

TEST(LineworkCommit, EraserRemovesWholeStrokesAndUndoPutsThemBack) {
  LineworkFilm film;
  film.Gesture(kBrushPen, Line(10, 40, 20, 1), "Line");
  film.Gesture(kBrushPen, Line(10, 40, 50, 1), "Line");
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
    const auto before = film.ed.document.CelAt(0)->raster.pixels;
    Cel* cel = film.Gesture(mode, Line(10, 40, 30, 1), "Paint Stroke");
    EXPECT_EQ(cel->strokes.size(), 1u);
    EXPECT_EQ(film.ed.history.Count(), 1);
    EXPECT_EQ(cel->raster.pixels, before);
  }
}

}  // namespace
}  // namespace velmo::test
