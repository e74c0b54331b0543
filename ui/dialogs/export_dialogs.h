#pragma once
// The dialogs that start long-running or plug-in work: Export, Import Animated GIF, Import Video
// and the effect plug-in's parameters. Each shows while its open flag (the effect: a chosen
// effect index) is set and only raises requests; the handlers report progress and results back.

#include "editor/app_state.h"

namespace velmo {

void DrawEffectDialog(AppState& app);       // "%s###effect-dialog"
void DrawImportVideoDialog(AppState& app);  // "Import Video###import-video"
void DrawImportGifDialog(AppState& app);    // "Import Animated GIF###import-gif"
void DrawExportDialog(AppState& app);       // "Export###export-dialog"

// The effect entry the dialog is shown for, or null when the index names none.
const PluginMenuEntry* ChosenEffect(const AppState& app);
// Apply: the request is raised and the dialog shuts. It lets the index go on the first frame
// after the request was served, so it does not come back on its own.
void ApplyEffect(EffectRequest& effect);
// Per frame before drawing: once an applied request has been served, the index goes.
void SettleAppliedEffect(EffectRequest& effect);

}  // namespace velmo
