#include "app/run_end.h"

#include "editor/file_jobs.h"
#include "platform/file_dialogs.h"

namespace velmo {

const ExitKeeping& RunEnd::Settle(AppState& app, bool quitAsked) {
  if (settled_) return kept_;
  settled_ = true;
  // A file dialog still up (the run ended by a signal or a logout under it) goes with the run
  // rather than lingering while the work is kept.
  CancelDialogUp();
  kept_ = SettleRecoveryAtExit(app.autosaver, app.editor.document, app.projectPath, app.Unsaved(), quitAsked);
  StoreBrushesAtExit(app);
  return kept_;
}

bool RunEnd::BeginAtSessionsFirstWord(AppState& app, bool quitAsked, ChangesSeen& seen, double now) {
  if (settled_ || quitAsked || !app.Unsaved()) return false;
  NoteEditorChanges(app.editor, app.autosaver, seen, now);
  return app.autosaver.StartExitWrite(app.editor.document, app.projectPath, PointerEditLive(app) || FilmBusy(app));
}

std::string QuitReply(const ExitKeeping& kept, const std::string& folder) {
  const std::string words = ExitKeepingWords(kept, folder);
  return words.empty() ? std::string("ok\n") : "ok - " + words + "\n";
}

}  // namespace velmo
