#pragma once
// The paper HUD over the canvas: the slate along the sheet's header, ticks at the middle of the
// paper frame's sides, the peg holes and the field guides, mapped through the canvas view so
// they turn, mirror and zoom with the paper. The geometry and texts are in app/paper_hud_layout.

#include <imgui.h>

#include "app/paper_hud_layout.h"
#include "editor/app_state.h"
#include "paint/canvas_view.h"

namespace velmo {

void DrawPaperHud(ImDrawList* dl, const AppState& app);

// The outline of a canvas rectangle, its corners mapped one by one (a turned view turns it).
void DrawCanvasQuadOutline(ImDrawList* dl, const CanvasView& view, const FloatRect& rect, ImU32 colour,
                           float thickness);

// A round hole, or a slot of two half circles joined, lying along the canvas's x axis.
void DrawPegHole(ImDrawList* dl, const CanvasView& view, const PegHole& hole);

}  // namespace velmo
