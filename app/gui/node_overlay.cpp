/*
 * Draws the strokes of a linework layer as thin polylines with a dot on each node, while the node
 * tool is active or a node edit is under way. DrawNodeOverlay picks the layer, previews a running
 * edit on a copy and maps the points through the canvas view, so positions follow the zoom while
 * line widths and dots keep their screen size.
 */
#include "app/gui/node_overlay.h"

#include <imgui.h>

#include <vector>

#include "app/gui/canvas_screen.h"
#include "editor/node_edit.h"
#include "model/pixel_rect.h"
#include "paint/linework.h"

namespace velmo {
namespace {

constexpr ImU32 kLilac = IM_COL32(185, 143, 232, 220);
constexpr ImU32 kLilacLit = IM_COL32(216, 191, 245, 255);
constexpr float kLineWidth = 2.0f;    // screen pixels
constexpr float kNodeRadius = 3.0f;   // screen pixels


}  // namespace

void DrawNodeOverlay(ImDrawList* dl, const AppState& app) {
  const NodeEditState& edit = app.requests.nodeEdit;
  const bool editing = edit.mode != NodeEditMode::kNone;
  if (!editing && app.requests.tool.activeTool != Tool::kNode) return;
  // A running edit names its own layer, so the preview stays on the edited strokes even if another
  // layer becomes active.
  const StrokeList* shown = LineworkOnLayer(app.editor, editing ? edit.targetLayer : app.editor.activeLayer);
  if (shown == nullptr || shown->empty()) return;
  // A drag under way shows as it will land; otherwise the strokes are drawn as they are.
  StrokeList edited;
  if (editing) {
    // Copied afresh from the stored strokes on each call, so one frame's preview is not applied on
    // top of the last.
    edited = *shown;
    ApplyNodeEdit(edit, edited);
  }
  const StrokeList& strokes = editing ? edited : *shown;
  const CanvasView& view = app.View();

  std::vector<ImVec2> line;
  for (std::size_t s = 0; s < strokes.size(); ++s) {
    const std::vector<LinePoint>& points = strokes[s].points;
    line.clear();
    for (const LinePoint& p : points) line.push_back(CanvasToScreenPoint(view, p.x, p.y));
    if (line.size() >= 2) dl->AddPolyline(line.data(), int(line.size()), kLilac, ImDrawFlags_None, kLineWidth);
    for (std::size_t n = 0; n < line.size(); ++n) {
      // Moving a whole stroke lights no single node.
      const bool lit = editing && edit.mode != NodeEditMode::kMoveStroke && std::size_t(edit.strokeIndex) == s &&
                       std::size_t(edit.nodeIndex) == n;
      dl->AddCircleFilled(line[n], kNodeRadius, lit ? kLilacLit : kLilac, 12);
    }
  }
  // The label sits over the top-left corner of the linework's box.
  PixelRect box;
  if (Linework::Bounds(strokes, box)) {
    const ImVec2 anchor = CanvasToScreenPoint(view, float(box.x0), float(box.y0));
    dl->AddText({anchor.x + 6.0f, anchor.y - 16.0f}, kLilac, "NODES");
  }
}

}  // namespace velmo
