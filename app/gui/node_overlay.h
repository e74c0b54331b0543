#pragma once
// The node tool's overlay: the strokes of the active linework cel as thin lines with a dot on
// every node, showing a drag in progress as it will land. Only reads the application state;
// picking and the edit itself live in editor/node_edit.

#include "editor/app_state.h"

struct ImDrawList;

namespace velmo {

void DrawNodeOverlay(ImDrawList* dl, const AppState& app);

}  // namespace velmo
