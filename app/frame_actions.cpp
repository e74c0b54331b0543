#include "app/frame_actions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "app/bug_report.h"
#include "app/canvas_composite.h"
#include "editor/clipboards.h"
#include "editor/color_model_actions.h"
#include "editor/dialog_program_notice.h"
#include "editor/editor_requests.h"
#include "editor/effect_action.h"
#include "editor/file_jobs.h"
#include "editor/export_job.h"
#include "editor/canvas_size_action.h"
#include "editor/floating_pixels.h"
#include "editor/import_actions.h"
#include "editor/inbetween_action.h"
#include "editor/layer_actions.h"
#include "editor/prefs_apply.h"
#include "editor/purge.h"
#include "editor/selection_actions.h"
#include "editor/startup_offers.h"
#include "editor/undo_requests.h"
#include "editor/update_check.h"
#include "model/commands/remove_cut_command.h"
#include "model/commands/set_fps_command.h"

namespace velmo {
namespace {

void PushApplied(AppState& app, std::unique_ptr<Command> command) {
  // A command whose Apply fails is dropped, not pushed.
  if (app.editor.ApplyAndPush(std::move(command)) != kOk) return;
  app.editor.MarkChanged();
  app.editor.MarkRedraw();
}

}  // namespace

void ServePendingFilmChanges(AppState& app) {
  if (FilmBusy(app)) return;  // a save reads the film: the changes wait for it
  Editor& ed = app.editor;
  Document& doc = ed.document;
  FilmRequests& film = app.requests.film;
  if (film.pendingCutRemoval >= 0 && !app.requests.stroke.strokeActive && !app.requests.timeline.sheetDragActive) {
    const std::int32_t index = film.pendingCutRemoval;
    film.pendingCutRemoval = -1;
    CommitFloatBeforeFilmChange(app);  // the float's frame may belong to the cut that goes
    // The last remaining cut is never removed.
    if (doc.CutCount() > 1 && index < doc.CutCount()) {
      PushApplied(app, std::make_unique<RemoveCutCommand>(index));
      if (ed.activeCut >= doc.CutCount()) ed.activeCut = doc.CutCount() - 1;
    }
  }
  if (film.pendingFrameRate > 0.0f) {
    const float rate = film.pendingFrameRate;
    film.pendingFrameRate = 0.0f;
    if (std::fabs(rate - doc.fps) >= 0.001f) PushApplied(app, std::make_unique<SetFpsCommand>(doc.fps, rate));
  }
}

void ServeFrameActions(AppState& app, void* owner) {
  app.editor.playhead = ClampPlayhead(app.editor.playhead, app.editor.document.FilmFrameCount());
  if (!FilmBusy(app)) CommitFloatLeftBehind(app);
  ServePendingFilmChanges(app);
  ProcessLayerRequests(app);
  HandleCameraKeyRequest(app);
  HandleOpenSaveRequests(app, owner);
  OfferNextRecovery(app);
  HandleImportRequests(app, owner);
  HandleColorModelRequests(app, owner);
  PrepareBugReport(app);
  PurgeUnlinkedCels(app);
  PollUpdateCheck(app);
  SavePrefsIfChanged(app);
  NewDocument(app);
  HandleCanvasSizeRequest(app);
  ProcessSelectionRequests(app);
  ProcessClipboardRequests(app);
  ProcessEditorRequests(app);
  HandleBrushFileRequests(app, owner);
  ApplyEffectToCel(app);
  HandleExportRequests(app, owner);
  GenerateInbetweens(app);
  // Undo and redo reshape the film: while a save reads it they wait for the next frames.
  if (!FilmBusy(app)) ProcessUndoRedoRequests(app);
  // After every action that may have asked for a file.
  TellMissingDialogProgram(app);
  TellShellOpenFailures(app);
}

void ServeAirbrushDeposit(AppState& app, double now) {
  const StrokeState& stroke = app.requests.stroke;
  const BrushPreset& brush = app.editor.engine.brush;
  if (!stroke.strokeActive || !app.editor.engine.Active() || brush.mode != kBrushAirbrush || !(brush.airRate > 0.0f))
    return;
  StrokeSample s;
  s.x = stroke.lastSample.x;
  s.y = stroke.lastSample.y;
  s.pressure = stroke.lastSamplePressure;
  s.time = now;
  app.editor.engine.AddSample(s);
}

}  // namespace velmo
