#include "editor/prefs_apply.h"

#include <cstdint>
#include <cstdio>

#include "io/png_io.h"

namespace velmo {

void ApplyPrefs(AppState& app) {
  const Prefs& p = app.prefs;
  app.autosaver.Configure(p.autosave != 0, p.autosaveGrace, p.autosaveCool);
  SetSmallerPngFiles(p.smallerFiles != 0);
  app.editor.history.SetBudget(std::uint64_t(p.undoBudgetMb) << 20);
  app.editor.history.Trim();  // a smaller budget takes effect at once
}

void SavePrefsIfChanged(AppState& app) {
  if (!app.requests.preferences.prefsChanged) return;
  app.requests.preferences.prefsChanged = false;
  ApplyPrefs(app);
  if (SavePrefs(app.prefs) != kOk) {
    std::printf("[app] prefs not written (install dir read-only?)\n");
    std::fflush(stdout);
  }
}

}  // namespace velmo
