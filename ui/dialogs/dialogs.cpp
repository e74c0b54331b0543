/*
 * Ties string ids to the open flags kept in AppState's requests, and runs one pass that draws the
 * dialogs those flags govern. SetDialogOpen changes a flag at once; QueueDialogOpen checks only
 * the name and stores the pair in a list, which DrawDialogs applies and empties before it draws
 * its first dialog. An immediate change made in the middle of a pass reaches that pass only for
 * dialogs still to be drawn. The list belongs to the whole process, not to one AppState.
 */
#include "ui/dialogs/dialogs.h"

#include <imgui.h>

#include <array>
#include <utility>
#include <vector>

#include "editor/effect_action.h"
#include "ui/dialogs/dialog_frame.h"
#include "ui/dialogs/document_dialogs.h"
#include "ui/dialogs/export_dialogs.h"
#include "ui/dialogs/generate_popup.h"
#include "ui/dialogs/progress_dialogs.h"
#include "ui/dialogs/settings_dialogs.h"

namespace velmo {
namespace {

// A new dialog needs its id here and, if a plain bool opens it, a row in OpenFlag too. Two ids
// have no row there: effect-dialog, which SetDialogOpen handles through an index, and tutorial,
// which IsQueueableDialog refuses.
const std::array<std::string, 26> kIds = {
    "start-screen",  "recover-dialog", "new-dialog",    "prefs-dialog",  "about-dialog",   "whatsnew-dialog",
    "update-dialog", "report-dialog",  "effect-dialog", "import-video",  "import-gif",     "import-pose",
    "export-dialog", "xsheet-dialog",  "trace-dialog",  "modify-sel",    "canvas-size",    "purge-dialog",
    "quit-dialog",   "save-progress",  "load-progress", "generate-pop",  "import-notice",  "tutorial",
    "import-progress", "changed-on-disk",
};

// The open flag behind an id; null for an unknown one.
bool* OpenFlag(AppState& app, const std::string& id) {
  ExportSettings& r = app.requests;
  struct Entry {
    const char* id;
    bool* flag;
  };
  // Built on each call because the rows point into the AppState passed in; a returned pointer is
  // good only while that AppState lives.
  const Entry entries[] = {
      {"start-screen", &r.startup.startScreenShown},
      {"recover-dialog", &r.startup.offerRecovery},
      {"new-dialog", &r.newProject.newDialogOpen},
      {"prefs-dialog", &r.preferences.prefsDialogOpen},
      {"about-dialog", &r.preferences.aboutDialogOpen},
      {"whatsnew-dialog", &r.startup.whatsNewOpen},
      {"update-dialog", &r.updateCheck.updateDialogOpen},
      {"report-dialog", &r.bugReport.reportDialogOpen},
      {"import-video", &r.videoImport.videoDialogOpen},
      {"import-gif", &r.imports.gifDialogOpen},
      {"import-pose", &r.imports.packCardOpen},
      {"import-notice", &r.imports.importNoticeOpen},
      {"export-dialog", &r.exportDialog.exportDialogOpen},
      {"xsheet-dialog", &r.xsheet.xsheetDialogOpen},
      {"trace-dialog", &r.trace.traceDialogOpen},
      {"modify-sel", &r.select.modifyDialogOpen},
      {"canvas-size", &r.canvasSize.canvasSizeDialogOpen},
      {"purge-dialog", &r.purge.purgeDialogOpen},
      {"quit-dialog", &r.unsavedPrompt.unsavedPromptOpen},
      {"changed-on-disk", &r.file.changedOnDiskOpen},
      {"save-progress", &r.file.saveCard.shown},
      {"load-progress", &r.file.openCard.shown},
      {"import-progress", &r.imports.sequenceCard.shown},
      {"generate-pop", &r.inbetween.generatePopupOpen},
  };
  for (const Entry& e : entries)
    if (id == e.id) return e.flag;
  return nullptr;
}

std::vector<std::pair<std::string, bool>>& Queue() {
  static std::vector<std::pair<std::string, bool>> queue;
  return queue;
}

}  // namespace

const std::string* DialogIds(std::int32_t& count) {
  count = std::int32_t(kIds.size());
  return kIds.data();
}

bool SetDialogOpen(AppState& app, const std::string& id, bool open) {
  ExportSettings& r = app.requests;
  if (id == "effect-dialog") {
    // This dialog has no bool: an index of -1 is its closed state, and closing it twice still
    // reports true.
    if (!open) return r.effect.effectIndex = -1, true;
    return ChooseEffect(app, 0);
  }
  // Starts the entries from the document's size with Relative off, so nothing typed on an earlier
  // visit carries over; the anchor is kept. Each side falls back on its own: a 0 x 600 document
  // gives 1920 x 600.
  if (id == "canvas-size" && open) {
    const Document& doc = app.editor.document;
    r.canvasSize.canvasNewWidth = doc.width > 0 ? doc.width : 1920;
    r.canvasSize.canvasNewHeight = doc.height > 0 ? doc.height : 1080;
    r.canvasSize.canvasRelative = false;
  }
  // No button raised it: it grows up from the canvas's lower-left corner.
  if (id == "generate-pop" && open && !r.inbetween.generatePopupOpen) return OpenGeneratePopupAtCanvas(app), true;
  // A generate-pop that is already open comes through here, so opening it again sets the flag
  // without placing it anew.
  bool* flag = OpenFlag(app, id);
  if (!flag) return false;
  *flag = open;
  return true;
}

bool IsQueueableDialog(const std::string& id) {
  bool known = id == "effect-dialog";
  for (const std::string& k : kIds) known = known || k == id;
  // The tutorial is listed but has no flag, so it is refused here instead of being accepted and
  // then dropped by SetDialogOpen.
  return known && id != "tutorial";
}

bool QueueDialogOpen(const std::string& id, bool open) {
  if (!IsQueueableDialog(id)) return false;
  Queue().emplace_back(id, open);
  return true;
}

void DrawDialogs(AppState& app) {
  // Applied in order of arrival, so the last request for an id wins: open then close leaves it
  // closed. The result is dropped because the caller already had its answer from QueueDialogOpen.
  for (const auto& [id, open] : Queue()) static_cast<void>(SetDialogOpen(app, id, open));
  Queue().clear();
  BeginDialogPass();
  // In drawing order; later dialogs draw on top of earlier ones. The start screen, What's New
  // and Import Pose are drawn just before this pass and the lesson card just after it.
  DrawRecoveryDialog(app);
  DrawNewProjectDialog(app);
  DrawPreferencesDialog(app);
  DrawAboutDialog(app);
  DrawUpdateDialog(app);
  DrawReportDialog(app);
  DrawEffectDialog(app);
  DrawImportVideoDialog(app);
  DrawImportGifDialog(app);
  DrawExportDialog(app);
  DrawXsheetDialog(app);
  DrawTraceDialog(app);
  DrawModifySelectionDialog(app);
  DrawCanvasSizeDialog(app);
  DrawPurgeDialog(app);
  DrawUnsavedDialog(app);
  DrawChangedOnDiskDialog(app);  // over Unsaved Changes, whose Save asks it
  DrawFileDialogWait();          // over the dialog whose button asked for a file
  // Over the dialog whose button it answers (Unsaved Changes' Save, the X-Sheet's Export).
  DrawImportNotice(app);
  DrawSaveProgress(app.requests.file);
  DrawLoadProgress(app.requests.file);
  DrawImportProgress(app.requests.imports);
  DrawGeneratePopup(app);
  EndDialogPass();
}

}  // namespace velmo
