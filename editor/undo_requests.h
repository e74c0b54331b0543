#pragma once
// The Undo and Redo requests of menus, shortcuts, taps and the bridge, served last among the
// frame's actions, and the clamp that brings the editor's indices back inside the film after a
// change of structure.

#include "editor/app_state.h"

namespace velmo {

// Both requests are taken and cleared; nothing happens while a stroke is open (the request is
// not kept for later). Undo runs before redo when both came in one frame. An open transform box
// is put down first and stays down: undo of a moved (or pasted) box takes back that alone, redo
// leaves it be; a box only lifted lets the step reach the history.
void ProcessUndoRedoRequests(AppState& app);

// Active layer, cut and playhead into the film (0 when it has none), the dope-sheet block inside
// the layers and frames.
void ClampActiveIndices(AppState& app);

}  // namespace velmo
