#pragma once
// The dialogs that change or guard the film as a whole. Each is drawn every frame by the dialog
// pass and shows while its open flag is set; its buttons only raise requests.

#include "editor/app_state.h"

namespace velmo {

void DrawRecoveryDialog(AppState& app);       // "Recovered Work###recover-dialog"
void DrawImportNotice(AppState& app);         // "Import###import-notice": why an import placed nothing
void DrawNewProjectDialog(AppState& app);     // "New Project###new-dialog"
void DrawXsheetDialog(AppState& app);         // "Export X-Sheet###xsheet-dialog"
void DrawTraceDialog(AppState& app);          // "Trace to New Layer###trace-dialog"
void DrawModifySelectionDialog(AppState& app);  // "%s Selection###modify-sel"
void DrawCanvasSizeDialog(AppState& app);     // "Canvas Size###canvas-size"
void DrawPurgeDialog(AppState& app);          // "Purge Unlinked Data###purge-dialog"
void DrawUnsavedDialog(AppState& app);        // "Unsaved Changes###quit-dialog"
void DrawChangedOnDiskDialog(AppState& app);  // "Save###changed-on-disk"
// "Choose a File###file-dialog": while a dialog program is up beside the window, the editor takes
// no other input; its Cancel ends the program.
void DrawFileDialogWait();

}  // namespace velmo
