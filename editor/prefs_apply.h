#pragma once
// Hands the preferences to the parts that use them: the autosaver's timing, the PNG encoder's
// smaller-files switch and the undo budget. Once at start-up, and again whenever the
// Preferences dialog marks them changed.

#include <string>

#include "editor/app_state.h"
#include "io/save_fault.h"

namespace velmo {

void ApplyPrefs(AppState& app);

// Per frame: when the Preferences dialog changed them, applies them and writes "prefs.ini"
// (a failure is reported and the preferences stay in effect for this run).
void SavePrefsIfChanged(AppState& app);

// What the window says when the preferences could not be written to `path`, and telling it.
std::string PrefsNotSavedText(const std::string& path, SaveFault fault);
void TellPrefsNotSaved(AppState& app, const std::string& path, SaveFault fault);

}  // namespace velmo
