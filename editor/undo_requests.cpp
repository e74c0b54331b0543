#include "editor/undo_requests.h"

#include <algorithm>

#include "editor/floating_pixels.h"

namespace velmo {
namespace {

std::int32_t ClampIndex(std::int32_t value, std::int32_t count) { return count <= 0 ? 0 : std::clamp(value, 0, count - 1); }

void AfterHistoryStep(AppState& app) {
  app.editor.MarkRedraw();
  app.editor.MarkChanged();
  ClampActiveIndices(app);
}

}  // namespace

void ProcessUndoRedoRequests(AppState& app) {
  const bool undo = app.requests.film.undoRequested;
  const bool redo = app.requests.film.redoRequested;
  app.requests.film.undoRequested = false;
  app.requests.film.redoRequested = false;
  if (!undo && !redo) return;
  // An open box that moved, scaled, turned or was pasted holds the newest change: undo takes that
  // back alone, and redo has nothing to bring back over it. A box only lifted has changed
  // nothing: it is put down and the step goes on to the history. Either way the box stays down
  // until the next click on the canvas; lifting again at once would swallow every later undo.
  FloatState& box = app.requests.floating;
  if (box.floatActive) {
    const bool moved = box.floatPasted || !IsIdentityTransform(box.floatTransform);
    if (moved && !undo) return;
    CancelFloat(app);
    box.floatHold = true;
    if (moved) return;
  }
  // A node drag under way is dropped: its indices would name strokes the step changes.
  if (app.requests.nodeEdit.mode != NodeEditMode::kNone) {
    app.requests.nodeEdit = NodeEditState{};
    return;
  }
  if (app.editor.engine.Active() || app.requests.stroke.strokeActive || app.requests.timeline.sheetDragActive) return;
  app.autosaver.StopWorker();
  // Nothing to undo or redo answers kStatusNotFound and changes nothing.
  if (undo && app.editor.history.Undo(app.editor.document) == kOk) AfterHistoryStep(app);
  if (redo && app.editor.history.Redo(app.editor.document) == kOk) AfterHistoryStep(app);
}

void ClampActiveIndices(AppState& app) {
  Editor& ed = app.editor;
  const Document& doc = ed.document;
  ed.activeLayer = ClampIndex(ed.activeLayer, doc.LayerCount());
  ed.activeCut = ClampIndex(ed.activeCut, doc.CutCount());
  ed.playhead = ClampIndex(ed.playhead, doc.FilmFrameCount());
  SheetBlock& block = app.requests.timeline.sheetBlock;
  block.layer1 = std::min(block.layer1, doc.LayerCount());
  block.layer0 = std::min(block.layer0, block.layer1);
  block.frame1 = std::min(block.frame1, doc.FilmFrameCount());
  block.frame0 = std::min(block.frame0, block.frame1);
}

}  // namespace velmo
