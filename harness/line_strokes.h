#pragma once
// Linework helpers of the linework and tween self-tests.

#include <cstdint>

#include "editor/editor.h"
#include "model/line_stroke.h"
#include "paint/brush_preset.h"

namespace velmo::harness {

// A two-node stroke from (x0, y0) to (x1, y1), both nodes of that radius, in that colour.
LineStroke MakeLineStroke(float x0, float y0, float x1, float y1, float radius, std::uint32_t rgba);

// One pen gesture through the editor as stroke input draws it: the cel for drawing, a
// before-image, 17 samples on the straight line at pressure 1, pen-up as "Add Stroke".
// Returns the cel, or null when there was none to draw on or the stroke could not begin.
Cel* AddTestStroke(Editor& editor, const BrushPreset& preset, float x0, float y0, float x1, float y1);

}  // namespace velmo::harness
