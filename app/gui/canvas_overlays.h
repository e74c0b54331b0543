#pragma once
// The canvas editing overlays, drawn over the canvas and under the interface's windows: the
// paper HUD (slate, peg holes and field guides), the crawling selection outline, the marquee and
// lasso being dragged, the line being dragged, the transform box with its handles, knob and round
// commit and cancel buttons, the camera rectangle of the camera tool, the node tool's strokes and
// nodes, and the layer notice.
// Everything here only reads the application state; the geometry and edits live in editor/,
// app/tool_input and app/paper_hud_layout.

#include "editor/app_state.h"

namespace velmo {

void DrawCanvasOverlays(AppState& app, double seconds);

}  // namespace velmo
