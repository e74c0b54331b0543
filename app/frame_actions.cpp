#include "app/frame_actions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "app/canvas_composite.h"
#include "app/recent_projects.h"
#include "editor/prefs_apply.h"
#include "editor/undo_requests.h"
#include "io/project_io.h"
#include "model/commands/remove_cut_command.h"
#include "model/commands/set_fps_command.h"
#include "platform/file_dialogs.h"

namespace velmo {
namespace {

void PushApplied(AppState& app, std::unique_ptr<Command> command) {
  // A command whose Apply fails is dropped, not pushed.
  if (app.editor.ApplyAndPush(std::move(command)) != kOk) return;
  app.editor.MarkChanged();
  app.editor.MarkRedraw();
}

// Saves to the film's path, asking for one first when it has none or `askPath` is set. The
// film is saved on this thread; true when it was written.
bool SaveFilm(AppState& app, void* owner, bool askPath) {
  std::string path = app.projectPath;
  if (path.empty() || askPath) {
    if (!SaveProjectAsDialog(owner, app.displayName, path)) {
      std::printf("[app] save %s -> %s\n", "cancelled", app.displayName.c_str());
      std::fflush(stdout);
      return false;
    }
  }
  app.autosaver.StopWorker();
  const Status s = SaveProject(app.editor.document, path, nullptr);
  std::printf("[app] save %s -> %s\n", s == kOk ? "ok" : s == kStatusCancelled ? "cancelled" : "FAILED", path.c_str());
  std::fflush(stdout);
  if (s != kOk) return false;
  app.projectPath = path;
  app.displayName = ProjectDisplayName(path);
  app.requests.document.unsavedChanges = 0;
  // The recent list is a convenience: a file that cannot be written leaves it for this run only.
  const std::string& listFile = app.recentProjectsFile.empty() ? RecentProjectsFile() : app.recentProjectsFile;
  static_cast<void>(AddRecentProject(app.recentProjects, path, listFile));
  return true;
}

void RunFollowUp(AppState& app) {
  UnsavedPrompt& prompt = app.requests.unsavedPrompt;
  if (prompt.followUp == SaveFollowUp::kQuit) app.requests.file.quitConfirmed = true;
  prompt.followUp = SaveFollowUp::kNone;
}

void ServeFileRequests(AppState& app, void* owner) {
  FileRequests& file = app.requests.file;
  UnsavedPrompt& prompt = app.requests.unsavedPrompt;
  const bool stroking = app.requests.stroke.strokeActive;

  if (file.quitRequested) {
    file.quitRequested = false;
    if (stroking) {
      // dropped: a quit never cuts a stroke short under the pen
    } else if (!app.Unsaved()) {
      file.quitConfirmed = true;
    } else {
      prompt.unsavedPromptOpen = true;
      prompt.followUp = SaveFollowUp::kQuit;
    }
  }
  if (prompt.promptSave) {
    prompt.promptSave = false;
    // The follow-up runs only after a save that succeeded: a quit never follows a failed save.
    if (SaveFilm(app, owner, false)) RunFollowUp(app);
    else prompt.followUp = SaveFollowUp::kNone;
  }
  if (prompt.promptDiscard) {
    prompt.promptDiscard = false;
    RunFollowUp(app);
  }
  if ((file.saveRequested || file.saveAsRequested) && !stroking) {
    const bool askPath = file.saveAsRequested;
    file.saveRequested = false;
    file.saveAsRequested = false;
    static_cast<void>(SaveFilm(app, owner, askPath));
  }
}

}  // namespace

void ServePendingFilmChanges(AppState& app) {
  Editor& ed = app.editor;
  Document& doc = ed.document;
  FilmRequests& film = app.requests.film;
  if (film.pendingCutRemoval >= 0 && !app.requests.stroke.strokeActive) {
    const std::int32_t index = film.pendingCutRemoval;
    film.pendingCutRemoval = -1;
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
  ServePendingFilmChanges(app);
  ServeFileRequests(app, owner);
  SavePrefsIfChanged(app);
  ProcessUndoRedoRequests(app);
}

void ServeCanvasNavigation(AppState& app) {
  ViewState& v = app.requests.view;
  const Document& doc = app.editor.document;
  const FloatRect& hole = v.canvasRect;
  CanvasView& view = v.canvasView;
  const ViewPoint centre{hole.x + hole.width / 2.0f, hole.y + hole.height / 2.0f};
  switch (v.viewRequest) {
    case ViewRequest::kFit: v.viewManual = false; break;
    case ViewRequest::kActualSize:
      view.ZoomAround(centre, 1.0f / view.zoom);
      v.viewManual = true;
      break;
    case ViewRequest::kZoomIn:
      view.ZoomAround(centre, 1.25f);
      v.viewManual = true;
      break;
    case ViewRequest::kZoomOut:
      view.ZoomAround(centre, 0.8f);
      v.viewManual = true;
      break;
    case ViewRequest::kNone: break;
  }
  v.viewRequest = ViewRequest::kNone;
  if (!v.viewManual && doc.width >= 1 && doc.height >= 1 && hole.width >= 1.0f && hole.height >= 1.0f) {
    // Fitted: the whole canvas, upright and unmirrored, centred in the hole with a small margin.
    const float margin = 16.0f;
    const float zoom = std::max(kMinViewZoom, std::min((hole.width - 2 * margin) / float(doc.width),
                                                       (hole.height - 2 * margin) / float(doc.height)));
    view = CanvasView{};
    view.zoom = zoom;
    view.panX = -(hole.x + (hole.width - float(doc.width) * zoom) / 2.0f) / zoom;
    view.panY = -(hole.y + (hole.height - float(doc.height) * zoom) / 2.0f) / zoom;
    view.mirrorAxis = float(doc.width) / 2.0f;
  }
  v.shownZoom = view.zoom;
  v.shownRotation = view.rotation;
  v.shownFlip = view.flip;
  v.shownPanX = view.panX;
  v.shownPanY = view.panY;
  v.viewWidth = doc.width;
  v.viewHeight = doc.height;
  v.viewFps = doc.fps;
  v.viewFrameCount = doc.FilmFrameCount();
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
