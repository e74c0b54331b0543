#pragma once
// Preferences (with the keyboard editor), About, Report a Bug and Check for Updates.

#include "editor/app_state.h"

namespace velmo {

void DrawPreferencesDialog(AppState& app);  // "Preferences###prefs-dialog"
void DrawAboutDialog(AppState& app);        // "About Velmo###about-dialog"
void DrawUpdateDialog(AppState& app);       // "Check for Updates###update-dialog"
void DrawReportDialog(AppState& app);       // "Report a Bug###report-dialog"

// One row of the keyboard editor: the label, then the primary and alternate cells.
void DrawKeyCaptureCell(std::int32_t command);

}  // namespace velmo
