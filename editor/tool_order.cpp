/*
 * Looks up tool descriptions, works out what the Tools card shows and how a drag reorders it, and
 * changes the active tool and colours. The order and grid functions work only on their arguments,
 * while PickTool and SwapBrushColours write into the application state. The order holds tool
 * numbers, but VisibleToolSlots and RotateToolOrder deal in positions within it, so the two kinds
 * of number must not be mixed.
 */
#include "editor/tool_order.h"

#include <algorithm>
#include <cmath>

#include "editor/app_state.h"
#include "editor/palette_edits.h"

namespace velmo {
namespace {

// ToolInfoFor uses the tool number directly as the row index, so the rows must stay in the order
// of the Tool values. A missing row would still compile and leave null strings at the end of the
// table.
constexpr ToolInfo kTools[kToolCount] = {
    {"brush", "Brush", "Brush", 21, "Lay down paint at the pressure you press with"},
    {"eraser", "Eraser", "Eraser", 22, "Take paint back off"},
    {"fill", "Fill", "Fill", 23, "Flood the region under the click"},
    {"eyedrop", "Dropper", "Eyedropper", 24, "Take the colour under the click onto the brush"},
    {"line", "Line", "Line", 25, "Drag a straight segment; Shift snaps the angle"},
    {"camera", "Camera", "Camera", 33,
     "Drag the export crop - the frame the render shoots through,\nkeyed at the playhead. It moves the CAMERA, not "
     "the artwork."},
    {"marquee", "Marquee", "Marquee", 26, "Drag out a rectangular selection"},
    {"lasso", "Lasso", "Lasso", 27, "Draw a freehand selection"},
    {"wand", "Wand", "Magic wand", 28, "Select the region that matches what you click"},
    {"transform", "Transform", "Transform", 29, "Move / scale / rotate what's selected"},
    {"pan", "Hand", "Hand", 32,
     "Drag the paper around. Same as a middle-drag, for when\nwhat you're holding is a pen and hasn't got one."},
    {"text", "Text", "Text", 31, "Click the paper to aim, type into the card, Place\nlands the letters as paint."},
    {"node", "Node", "Node", 30,
     "Grab a stroke's nodes: drag moves one, Ctrl-drag retapers\nits width, dragging the line moves the whole "
     "stroke.\nLinework layers only."},
};

}  // namespace

const ToolInfo& ToolInfoFor(std::int32_t tool) {
  if (tool < 0 || tool >= kToolCount) return kTools[std::int32_t(Tool::kTransform)];
  return kTools[tool];
}

bool ActiveLayerIsLinework(const AppState& app) {
  const Layer* layer = app.editor.document.LayerAt(app.editor.activeLayer);
  return app.requests.tool.lineworkEnabled && layer != nullptr && layer->kind == kLayerLinework;
}

std::vector<std::int32_t> VisibleToolSlots(const std::array<std::int32_t, kToolSlotCount>& order, bool linework) {
  std::vector<std::int32_t> slots;
  for (std::int32_t i = 0; i < kToolSlotCount; ++i) {
    // The test reads the value held in the slot, but the result takes the slot's index. With the
    // node tool in slot 4 and linework off, the result is 0 to 3 and then 5 to 10.
    if (order[std::size_t(i)] == std::int32_t(Tool::kNode) && !linework) continue;
    slots.push_back(i);
  }
  return slots;
}

bool RotateToolOrder(std::array<std::int32_t, kToolSlotCount>& order, std::int32_t from, std::int32_t to) {
  if (from < 0 || to < 0 || from >= kToolSlotCount || to >= kToolSlotCount || from == to) return false;
  auto first = order.begin();
  // With A B C D, moving 1 to 3 gives A C D B, and moving 3 to 1 gives A D B C.
  if (from < to)
    std::rotate(first + from, first + from + 1, first + to + 1);
  else
    std::rotate(first + to, first + from, first + from + 1);
  return true;
}

std::int32_t GridCellAt(float mx, float my, float gridX, float gridY, float cellW, float cellH, float gap,
                        std::int32_t columns, std::int32_t rows, std::int32_t count) {
  if (count <= 0 || columns <= 0 || rows <= 0) return -1;
  // Each cell owns the gap after it: with 40 px cells and a 4 px gap, an offset of 43 is still
  // column 0 and 44 is column 1.
  const float fx = std::floor((mx - gridX) / (cellW + gap));
  const float fy = std::floor((my - gridY) / (cellH + gap));
  // Clamped while still a float, because converting a value too large for the integer type is
  // undefined.
  const auto column = std::int32_t(std::clamp(fx, 0.0f, float(columns - 1)));
  const auto row = std::int32_t(std::clamp(fy, 0.0f, float(rows - 1)));
  // A partly filled last row answers with its last cell: 7 cells in 3 columns turn column 2 of row
  // 2, index 8, into 6.
  return std::min(count - 1, column + columns * row);
}

void PickTool(AppState& app, std::int32_t tool) {
  if (tool < 0 || tool >= kToolCount) return;
  ToolState& t = app.requests.tool;
  // Picking the eyedropper while it is already active must not store it as its own tool to return
  // to.
  if (tool == std::int32_t(Tool::kEyedrop) && t.activeTool != Tool::kEyedrop) t.previousTool = t.activeTool;
  t.activeTool = Tool(tool);
}

void SwapBrushColours(AppState& app) {
  BrushColor& fg = ActiveBrush(app).color;
  BrushColor& bg = app.requests.tool.backgroundColor;
  std::swap(fg.r, bg.r);
  std::swap(fg.g, bg.g);
  std::swap(fg.b, bg.b);
}

}  // namespace velmo
