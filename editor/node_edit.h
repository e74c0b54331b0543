#pragma once
// The node tool on a linework cel: a press picks the stroke nearest the pointer and, in it, the
// nearest node; dragging moves that node, retapers it (its radius, dragging upwards thickens)
// or, when the press was on the line between nodes, moves the whole stroke. The film is left
// alone until the release, which commits the drag as one undo step ("Move Node", "Retaper Node"
// or "Move Stroke"). Positions given here are window points, placed through the canvas view.

#include <cstdint>

#include "editor/app_requests.h"
#include "model/line_stroke.h"
#include "paint/canvas_view.h"

namespace velmo {

class Editor;
struct AppState;

inline constexpr float kNodeReachScreen = 9.0f;  // screen pixels
inline constexpr float kMinNodeWidth = 0.1f;     // canvas pixels

// What a press at a canvas point finds: a stroke index and a node index, each -1 for none.
struct NodeHit {
  std::int32_t stroke = -1;
  std::int32_t node = -1;
};

// The reach of a press in canvas pixels at the view's zoom.
float NodeReach(const CanvasView& view);

// The strokes of the cel shown at the playhead on `layer`, when that is a linework layer; null
// when it is not one or shows no cel there.
const StrokeList* LineworkOnLayer(const Editor& ed, std::int32_t layer);

// The stroke whose ink lies nearest `p` within `reach` (the later one on a tie: it is drawn on
// top) and, in it, the node nearest `p` within `reach`. `p` and `reach` are in canvas pixels.
NodeHit PickNode(const StrokeList& strokes, CanvasPoint p, float reach);

// Starts an edit on the active layer's linework for a press at `mouse`; false (the state left
// idle) when the press finds no stroke. `retaper` turns a node press into a retaper.
bool BeginNodeEdit(NodeEditState& edit, const Editor& ed, const CanvasView& view, ViewPoint mouse, bool retaper);
// Follows the pointer; the edit ends here when its stroke or node is gone.
void UpdateNodeEdit(NodeEditState& edit, const Editor& ed, const CanvasView& view, ViewPoint mouse);
// Whether the stroke and node the edit holds exist in `strokes`.
bool NodeEditTargetExists(const NodeEditState& edit, const StrokeList& strokes);
// Makes the edit's change in `strokes` (which must hold its target); the overlay shows the
// result while dragging and the commit keeps it.
void ApplyNodeEdit(const NodeEditState& edit, StrokeList& strokes);

// Ends the edit, recording it as one step when it moved anything, its layer is still the
// active one and its stroke and node still exist. True when a step was recorded.
bool CommitNodeEdit(AppState& app);

}  // namespace velmo
