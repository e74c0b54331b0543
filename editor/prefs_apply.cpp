/*
 * Pushes the stored preferences into the autosaver, the PNG writer and the undo history, and saves
 * them to disk once they have been marked changed.
 */
#include "editor/prefs_apply.h"

#include <cstdint>
#include <cstdio>

#include "editor/write_failure.h"
#include "io/png_io.h"
#include "io/prefs.h"
#include "platform/path_ops.h"

namespace velmo {

void ApplyPrefs(AppState& app) {
  const Prefs& p = app.prefs;
  app.autosaver.Configure(p.autosave != 0, p.autosaveGrace, p.autosaveCool);
  SetSmallerPngFiles(p.smallerFiles != 0);
  // Megabytes to bytes, widened to 64 bits before the shift, since 4096 MB is already 4294967296
  // bytes.
  app.editor.history.SetBudget(std::uint64_t(p.undoBudgetMb) << 20);
  app.editor.history.Trim();  // a smaller budget takes effect at once
}

void SavePrefsIfChanged(AppState& app) {
  if (!app.requests.preferences.prefsChanged) return;
  // Cleared before the write, so a failed save is told once and not again on the next frame.
  app.requests.preferences.prefsChanged = false;
  ApplyPrefs(app);
  SaveFault fault = SaveFault::kNone;
  if (SavePrefs(app.prefs, &fault) != kOk) TellPrefsNotSaved(app, PrefsPath(), fault);
}

std::string PrefsNotSavedText(const std::string& path, SaveFault fault) {
  return WriteFailureText("save the preferences to", path, fault,
                          "They apply until Velmo quits; the earlier " + FileNameOf(path) + ", if any, is kept as it was.");
}

void TellPrefsNotSaved(AppState& app, const std::string& path, SaveFault fault) {
  TellWriteFailure(app, PrefsNotSavedText(path, fault), "Preferences");
}

}  // namespace velmo
