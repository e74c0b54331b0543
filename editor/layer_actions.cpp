/*
 * Works off the layer requests waiting in the app state and turns them into edits of the document.
 * ProcessLayerRequests is the way in: it checks that the film is free, stops the autosave worker,
 * settles the floating pixels and then runs the pending requests in a fixed order. The helpers
 * here hand a command to ApplyAndPush, and only when that answers kOk do they move the active
 * layer and mark the film changed. A request is cleared before its action runs, so a refused one
 * is not tried again on the next frame.
 */
#include "editor/layer_actions.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "editor/app_state.h"
#include "editor/file_jobs.h"
#include "editor/floating_pixels.h"
#include "editor/trace_layer.h"
#include "model/commands/layer_stack_command.h"
#include "model/commands/merge_down_command.h"
#include "model/commands/move_layer_command.h"
#include "model/commands/reorder_layers_command.h"
#include "paint/merge_down.h"

namespace velmo {
namespace {

void Changed(Editor& ed) {
  ed.MarkRedraw();
  ed.MarkChanged();
}

void NewLayer(AppState& app, std::int32_t kind) {
  Editor& ed = app.editor;
  Document& doc = ed.document;
  if (doc.nextLayerId == kNoId) return;  // the ids have run out
  Layer layer;
  layer.id = doc.nextLayerId;  // what the document hands out next; putting it in raises the counter
  layer.name = "layer " + std::to_string(doc.LayerCount() + 1);
  layer.kind = kind;
  // The new layer goes on the end of the stack: with 3 layers it gets index 3 and the name "layer
  // 4".
  const std::int32_t index = doc.LayerCount();
  if (ed.ApplyAndPush(MakeLayerStackCommand(true, index, layer)) != kOk) return;
  ed.activeLayer = index;
  Changed(ed);
}

void DeleteLayer(AppState& app) {
  Editor& ed = app.editor;
  Document& doc = ed.document;
  const Layer* layer = doc.LayerAt(ed.activeLayer);
  if (doc.LayerCount() < 2 || !layer) return;
  if (ed.ApplyAndPush(MakeLayerStackCommand(false, ed.activeLayer, *layer)) != kOk) return;
  // The layer after the deleted one slides into its index, so the index stays unless the last one
  // went: with 3 layers and 2 active, the count falls to 2 and the active index to 1.
  ed.activeLayer = std::min(ed.activeLayer, doc.LayerCount() - 1);
  Changed(ed);
}

void MergeDown(AppState& app) {
  Editor& ed = app.editor;
  Document& doc = ed.document;
  const Layer* upper = doc.LayerAt(ed.activeLayer);
  const Layer* lower = doc.LayerAt(ed.activeLayer - 1);
  if (!upper || !lower || upper->locked || lower->locked) return;
  const std::uint32_t upperId = upper->id, lowerId = lower->id;
  std::vector<ExposureTrack> merged;
  // The merged tracks are built before any command exists, so a failure here leaves nothing on the
  // history.
  if (BuildMergedCels(doc, ed.activeLayer, merged) != kOk) return;
  if (ed.ApplyAndPush(MakeMergeDownCommand(upperId, lowerId, std::move(merged))) != kOk) return;
  // The merged drawings belong to the lower layer, one index down.
  ed.activeLayer -= 1;
  Changed(ed);
}

void MoveLayer(AppState& app) {
  LayerRequests& r = app.requests.layers;
  if (r.moveLayerFrom < 0 || r.moveLayerTo < 0) return;
  const std::int32_t from = r.moveLayerFrom, to = r.moveLayerTo;
  r.moveLayerFrom = r.moveLayerTo = -1;
  if (from == to) return;
  Editor& ed = app.editor;
  if (ed.ApplyAndPush(std::make_unique<MoveLayerCommand>(from, to)) != kOk) return;
  ed.activeLayer = to;
  Changed(ed);
}

void MoveLayerGroup(AppState& app) {
  LayerRequests& r = app.requests.layers;
  // Compared with -1 and not with < 0: the field carries an unsigned group id in a signed integer,
  // so an id with its top bit set reads as negative and is still a request.
  if (r.groupMoveGroup == -1) return;
  const std::int32_t group = r.groupMoveGroup, target = r.groupMoveTarget;
  r.groupMoveGroup = r.groupMoveTarget = -1;
  Editor& ed = app.editor;
  std::vector<std::int32_t> order = ed.document.GroupLayerOrder(std::uint32_t(group), target);
  if (order.empty()) return;
  std::int32_t active = ed.activeLayer;
  // The order lists old indices by new place, so the active layer's position in it is its new
  // index: in {0, 2, 1}, old layer 2 is found at 1. This has to be read before the order is moved
  // into the command.
  const auto at = std::find(order.begin(), order.end(), ed.activeLayer);
  if (at != order.end()) active = std::int32_t(at - order.begin());
  if (ed.ApplyAndPush(std::make_unique<ReorderLayersCommand>(std::move(order))) != kOk) return;
  ed.activeLayer = active;
  Changed(ed);
}

}  // namespace

std::unique_ptr<Command> MakeLayerStackCommand(bool add, std::int32_t index, const Layer& layer) {
  return std::make_unique<LayerStackCommand>(add, index, layer, std::vector<ExposureTrack>{});
}

void RightClickLayer(AppState& app, std::int32_t index) {
  if (index < 0 || index >= app.editor.document.LayerCount()) return;
  app.editor.activeLayer = index;
}

void ProcessLayerRequests(AppState& app) {
  if (app.requests.stroke.strokeActive || app.requests.timeline.sheetDragActive || FilmBusy(app))
    return;  // the requests wait
  Editor& ed = app.editor;
  LayerRequests& r = app.requests.layers;
  TraceState& t = app.requests.trace;
  // Tested before anything is disturbed, so a frame without requests neither stops the autosave
  // worker nor commits the float.
  const bool anything = r.newLayerRequested || r.newLineworkLayerRequested || r.deleteLayerRequested ||
                        r.duplicateLayerRequested || r.mergeDownRequested || t.autoPaperRequested ||
                        t.traceRequested || r.moveLayerFrom >= 0 || r.groupMoveGroup != -1;
  if (!anything) return;
  app.autosaver.StopWorker();
  // The float's cel may be merged, deleted or moved away: its move becomes a step of its own first.
  CommitFloatBeforeFilmChange(app);

  // Requests set in the same frame run from here down, each on the active layer the one before it
  // left: a new layer together with a merge down tries to merge the layer just added.
  if (r.newLayerRequested) {
    r.newLayerRequested = false;
    NewLayer(app, kLayerCel);
  }
  if (r.newLineworkLayerRequested) {
    r.newLineworkLayerRequested = false;
    NewLayer(app, kLayerLinework);
  }
  if (r.deleteLayerRequested) {
    r.deleteLayerRequested = false;
    DeleteLayer(app);
  }
  if (r.duplicateLayerRequested) {
    r.duplicateLayerRequested = false;
    const Layer* layer = ed.document.LayerAt(ed.activeLayer);
    if (layer && !layer->locked) ed.DuplicateLayer(ed.activeLayer);
  }
  if (r.mergeDownRequested) {
    r.mergeDownRequested = false;
    MergeDown(app);
  }
  if (t.autoPaperRequested) {
    t.autoPaperRequested = false;
    PickTracePaper(app);
  }
  if (t.traceRequested) {
    t.traceRequested = false;
    TraceToNewLayer(app);
  }
  MoveLayer(app);
  MoveLayerGroup(app);
}

}  // namespace velmo
