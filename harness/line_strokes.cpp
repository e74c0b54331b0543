/*
 * Makes strokes in two ways: as a plain record of two nodes, or as a full pen gesture through the
 * editor's stroke engine. The gesture must go in order from cel and before-image to Begin,
 * samples, End and EndStroke.
 */
#include "harness/line_strokes.h"

#include "paint/stroke_engine.h"

namespace velmo::harness {

LineStroke MakeLineStroke(float x0, float y0, float x1, float y1, float radius, std::uint32_t rgba) {
  LineStroke stroke;
  stroke.points = {{x0, y0, radius}, {x1, y1, radius}};
  stroke.SetRgba(rgba);
  return stroke;
}

Cel* AddTestStroke(Editor& editor, const BrushPreset& preset, float x0, float y0, float x1, float y1) {
  Cel* cel = editor.CelForDrawing();
  if (!cel) return nullptr;
  // Copied before Begin, so it holds the picture without the new ink.
  editor.beforeImage = cel->raster;
  editor.engine.recorded.clear();
  if (editor.engine.Begin(cel->raster, preset, StrokeSample{x0, y0, 1.0f, 0.0f, 0.0f, 0.0}) != kOk) {
    editor.CommitRasterEdit(cel, false, {0, 0, -1, -1}, "Add Stroke", nullptr, nullptr);  // puts exposures back
    return nullptr;
  }
  for (int i = 1; i <= 16; ++i) {
    // Sixteen steps of 1/16 are exact in binary, so i = 8 gives the midpoint and i = 16 lands
    // precisely on (x1, y1).
    const float t = float(i) * 0.0625f;
    editor.engine.AddSample({x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, 1.0f, 0.0f, 0.0f, double(i) * 0.016});
  }
  std::int32_t r[4];
  const bool changed = editor.engine.End(r);
  const std::uint32_t id = cel->id;
  editor.EndStroke(cel, changed, {r[0], r[1], r[2], r[3]}, "Add Stroke", nullptr);
  return editor.document.CelById(id);  // null when the stroke kept nothing and its new cel went
}

}  // namespace velmo::harness
