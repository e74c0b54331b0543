#pragma once
// "Import Pose": lists the reference pose packs of the "poses" folder and asks the import action
// to place the chosen pack on the active layer from the playhead forward. Every opening scans the
// folder again.

#include "editor/app_state.h"

namespace velmo {

void DrawImportPoseDialog(AppState& app);

}  // namespace velmo
