#pragma once
// The demo film: a small ready-made film (two scenes, two cuts, two drawings, a camera push-in
// and a two-second dialogue tone) that the editor opens with --demo, and the sample strokes a
// screenshot run paints into it.

#include <cstdint>

#include "assets/brush_library.h"
#include "editor/editor.h"
#include "model/document.h"
#include "model/status.h"
#include "paint/brush_preset.h"

namespace velmo {

inline constexpr std::int32_t kDemoWidth = 1536;
inline constexpr std::int32_t kDemoHeight = 864;

// Replaces `out` with the demo film. The first cut's "line" layer shows "A1" on frames 0-5 and
// "A2" on frames 6-13.
Status BuildDemoDocument(Document& out);

// One wavy 65-sample stroke across the canvas, replayed into the editor's stroke cel.
Status DemoStroke(Editor& editor, const BrushPreset& preset, float dx, float amplitude, float phase);

// The sample strokes of a screenshot run, drawn with presets 0-4 of the library (a missing
// preset skips its stroke) straight into the pixels: no undo step. Nothing without a stroke cel.
void PaintDemoStrokes(Editor& editor, const BrushLibrary& library);

}  // namespace velmo
