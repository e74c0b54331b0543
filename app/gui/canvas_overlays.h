#pragma once
// The canvas editing overlays, drawn over the canvas and under the interface's windows: the
// crawling selection outline, the marquee and lasso being dragged, the line being dragged, the
// camera rectangle of the camera tool,
// transform box with its handles and knob, and the layer notice. Everything here only reads the
// application state; the geometry and edits live in editor/ and app/tool_input.

#include "editor/app_state.h"

namespace velmo {

void DrawCanvasOverlays(AppState& app, double seconds);

}  // namespace velmo
