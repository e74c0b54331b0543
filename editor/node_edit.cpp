/*
 * Turns a press, a drag and a release on linework into a change of one node or one whole stroke.
 * BeginNodeEdit fixes the target and the press point, UpdateNodeEdit works out the offset or width
 * change from that point, and CommitNodeEdit applies it to a copy of the strokes and hands both
 * versions to the editor. The state holds indices, not pointers, so NodeEditTargetExists is asked
 * again whenever strokes are fetched anew.
 */
#include "editor/node_edit.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "editor/app_state.h"
#include "editor/editor.h"
#include "model/document.h"
#include "paint/linework.h"

namespace velmo {
namespace {

// A drag shorter than this (squared, canvas pixels) with a width change below kTinyWidth is a
// click: nothing to record.
constexpr float kTinyMoveSquared = 0.0625f;
constexpr float kTinyWidth = 0.05f;

// These modes need a valid nodeIndex; a whole-stroke move carries -1 there.
bool MovesOneNode(NodeEditMode mode) { return mode == NodeEditMode::kMoveNode || mode == NodeEditMode::kRetaperNode; }

const char* LabelOf(NodeEditMode mode) {
  switch (mode) {
    case NodeEditMode::kRetaperNode: return "Retaper Node";
    case NodeEditMode::kMoveStroke: return "Move Stroke";
    default: return "Move Node";
  }
}

}  // namespace

// Dividing by the zoom keeps the reach the same size on screen: at zoom 3, 9 screen pixels are 3
// canvas pixels. The floor on the zoom limits how far it grows when zoomed out.
float NodeReach(const CanvasView& view) { return kNodeReachScreen / std::max(view.zoom, kMinViewZoom); }

// The result points into the document's own cel, so callers fetch it again at each step instead of
// storing it.
const StrokeList* LineworkOnLayer(const Editor& ed, std::int32_t layer) {
  const Document& doc = ed.document;
  const Layer* l = doc.LayerAt(layer);
  if (l == nullptr || l->kind != kLayerLinework) return nullptr;
  std::int32_t frame = 0;
  const Cut* cut = doc.CutAt(doc.CutAtFrame(ed.playhead, &frame));
  const ExposureTrack* track = cut ? cut->Track(layer) : nullptr;
  if (track == nullptr) return nullptr;
  // The track is read at the frame CutAtFrame filled in, not at the playhead; a negative id means
  // no cel there.
  const std::int32_t id = track->At(frame);
  const Cel* cel = id < 0 ? nullptr : doc.CelAt(id);
  return cel ? &cel->strokes : nullptr;
}

NodeHit PickNode(const StrokeList& strokes, CanvasPoint p, float reach) {
  NodeHit hit;
  float best = reach;
  for (std::size_t s = 0; s < strokes.size(); ++s) {
    const float d = Linework::DistanceTo(strokes[s].points, p.x, p.y);
    if (d <= best) {
      best = d;
      hit.stroke = std::int32_t(s);
    }
  }
  if (hit.stroke < 0) return hit;
  float bestNode = reach * reach;
  const std::vector<LinePoint>& points = strokes[std::size_t(hit.stroke)].points;
  for (std::size_t n = 0; n < points.size(); ++n) {
    const float dx = points[n].x - p.x, dy = points[n].y - p.y;
    const float d2 = dx * dx + dy * dy;
    if (d2 <= bestNode) {
      bestNode = d2;
      hit.node = std::int32_t(n);
    }
  }
  return hit;
}

bool BeginNodeEdit(NodeEditState& edit, const Editor& ed, const CanvasView& view, ViewPoint mouse, bool retaper) {
  edit = NodeEditState{};
  const StrokeList* strokes = LineworkOnLayer(ed, ed.activeLayer);
  if (strokes == nullptr) return false;
  const ViewPoint p = view.ScreenToCanvas(mouse);
  const NodeHit hit = PickNode(*strokes, {p.x, p.y}, NodeReach(view));
  if (hit.stroke < 0) return false;
  if (hit.node < 0)
    edit.mode = NodeEditMode::kMoveStroke;
  else
    edit.mode = retaper ? NodeEditMode::kRetaperNode : NodeEditMode::kMoveNode;
  edit.targetLayer = ed.activeLayer;
  edit.strokeIndex = hit.stroke;
  edit.nodeIndex = hit.node;
  // Kept in canvas pixels, so the press stays on the same spot of the drawing if the view changes
  // during the drag.
  edit.pressPoint = {p.x, p.y};
  return true;
}

void UpdateNodeEdit(NodeEditState& edit, const Editor& ed, const CanvasView& view, ViewPoint mouse) {
  if (edit.mode == NodeEditMode::kNone) return;
  const StrokeList* strokes = LineworkOnLayer(ed, edit.targetLayer);
  if (strokes == nullptr || !NodeEditTargetExists(edit, *strokes)) {
    edit = NodeEditState{};
    return;
  }
  if (edit.mode == NodeEditMode::kRetaperNode) {
    // Measured on the screen, so upwards is up however the view is turned.
    const ViewPoint press = view.CanvasToScreen({edit.pressPoint.x, edit.pressPoint.y});
    // Screen y grows downwards, so a pointer above the press gives a positive change: pressed at
    // 300, now at 280, at zoom 2, adds 10 to the radius.
    edit.widthDelta = (press.y - mouse.y) / std::max(view.zoom, kMinViewZoom);
    return;
  }
  const ViewPoint p = view.ScreenToCanvas(mouse);
  // This is the whole offset since the press, not a step since the last call, so repeated updates
  // do not add up.
  edit.delta = {p.x - edit.pressPoint.x, p.y - edit.pressPoint.y};
}

bool NodeEditTargetExists(const NodeEditState& edit, const StrokeList& strokes) {
  if (edit.mode == NodeEditMode::kNone || edit.strokeIndex < 0 || std::size_t(edit.strokeIndex) >= strokes.size())
    return false;
  if (!MovesOneNode(edit.mode)) return true;
  const std::vector<LinePoint>& points = strokes[std::size_t(edit.strokeIndex)].points;
  return edit.nodeIndex >= 0 && std::size_t(edit.nodeIndex) < points.size();
}

void ApplyNodeEdit(const NodeEditState& edit, StrokeList& strokes) {
  if (!NodeEditTargetExists(edit, strokes)) return;
  std::vector<LinePoint>& points = strokes[std::size_t(edit.strokeIndex)].points;
  switch (edit.mode) {
    case NodeEditMode::kRetaperNode: {
      LinePoint& node = points[std::size_t(edit.nodeIndex)];
      // The floor stops a long downward drag from turning the radius negative: 1.0 with a change
      // of -3 becomes kMinNodeWidth, not -2.
      node.radius = std::max(node.radius + edit.widthDelta, kMinNodeWidth);
      break;
    }
    case NodeEditMode::kMoveStroke:
      for (LinePoint& node : points) node.x += edit.delta.x, node.y += edit.delta.y;
      break;
    case NodeEditMode::kMoveNode:
      points[std::size_t(edit.nodeIndex)].x += edit.delta.x;
      points[std::size_t(edit.nodeIndex)].y += edit.delta.y;
      break;
    case NodeEditMode::kNone: break;
  }
}

bool CommitNodeEdit(AppState& app) {
  // Taking the edit out first leaves the state idle on each return below, and a second call
  // records nothing.
  const NodeEditState edit = std::exchange(app.requests.nodeEdit, NodeEditState{});
  if (edit.mode == NodeEditMode::kNone) return false;
  const float moved = edit.delta.x * edit.delta.x + edit.delta.y * edit.delta.y;
  // Both must be small for a click: a move of 0.2 gives 0.04 and is dropped, while 0.25 gives
  // exactly 0.0625 and goes on.
  if (moved < kTinyMoveSquared && std::fabs(edit.widthDelta) < kTinyWidth) return false;
  Editor& ed = app.editor;
  if (edit.targetLayer != ed.activeLayer) return false;
  const StrokeList* shown = LineworkOnLayer(ed, edit.targetLayer);
  // Tested before CelForDrawing, which may fork the cel, so a stale edit is turned away without
  // touching the film.
  if (shown == nullptr || shown->empty() || !NodeEditTargetExists(edit, *shown)) return false;
  // A drawing held over several frames forks here, so the edit lands on this frame only.
  Cel* cel = ed.CelForDrawing();
  if (cel == nullptr || !NodeEditTargetExists(edit, cel->strokes)) {
    ed.CommitLineworkEdit(cel, false, PixelRect{}, LabelOf(edit.mode), {}, nullptr);  // puts a fork back
    return false;
  }
  // One copy is kept for undo and the other takes the edit; the cel keeps its strokes until both
  // bounds and the raster copy are taken.
  StrokeList before = cel->strokes;
  StrokeList after = before;
  ApplyNodeEdit(edit, after);
  PixelRect rect;
  Linework::StrokeBounds(before[std::size_t(edit.strokeIndex)], rect);
  Linework::StrokeBounds(after[std::size_t(edit.strokeIndex)], rect);
  // The corners are inclusive, hence the -1: a film 1920 wide ends at x 1919.
  rect.x0 = std::max(rect.x0, 0);
  rect.y0 = std::max(rect.y0, 0);
  rect.x1 = std::min(rect.x1, ed.document.width - 1);
  rect.y1 = std::min(rect.y1, ed.document.height - 1);
  // The cel still shows the strokes before the drag: its undo puts this picture back.
  const Image rasterBefore = cel->raster;
  cel->strokes = std::move(after);
  // The push count is compared across the commit, so the answer tells whether a step was really
  // recorded.
  const std::uint32_t pushes = ed.history.PushCount();
  ed.CommitLineworkEdit(cel, true, rect, LabelOf(edit.mode), std::move(before), nullptr, &rasterBefore);
  return ed.history.PushCount() != pushes;
}

}  // namespace velmo
