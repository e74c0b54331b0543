#pragma once
// The tool table (display names, grid labels, descriptions and keymap commands of the 13 tools),
// the Tools card's slot order and its rotation by a drag, the grid cell under the mouse shared by
// the Tools and Brush cards, and picking a tool or swapping the two colours.

#include <array>
#include <cstdint>
#include <vector>

namespace velmo {

struct AppState;

struct ToolInfo {
  const char* rectId;       // "tool." + this in the rect registry
  const char* gridLabel;
  const char* displayName;
  std::int32_t command;     // keymap command number
  const char* description;  // tooltip
};

inline constexpr std::int32_t kSwapCommand = 50;  // paint.swap
inline constexpr std::int32_t kSwapSlot = -1;     // the swap cell's value in the tool order
inline constexpr std::int32_t kToolSlotCount = 11;

// Row `tool` of the table; the Transform row for a number outside 0..12.
const ToolInfo& ToolInfoFor(std::int32_t tool);

// The linework-layer condition: linework is offered and the active layer is a linework layer.
// The chrome refreshes the application state's copy every frame; the Tools card reads it.
bool ActiveLayerIsLinework(const AppState& app);

// Slot indices (into the order) shown on the grid: the Node slot is left out while the active
// layer is not a linework layer.
std::vector<std::int32_t> VisibleToolSlots(const std::array<std::int32_t, kToolSlotCount>& order, bool linework);
// The dragged slot's value lands in `to` and the slots between shift one place toward `from`.
bool RotateToolOrder(std::array<std::int32_t, kToolSlotCount>& order, std::int32_t from, std::int32_t to);

// The cell of a grid of `count` cells in `columns` columns and `rows` rows under (mx, my): column and row are
// clamped into the grid and the index to the last cell.
std::int32_t GridCellAt(float mx, float my, float gridX, float gridY, float cellW, float cellH, float gap,
                        std::int32_t columns, std::int32_t rows, std::int32_t count);

// A click on a tool: the eyedropper remembers the tool to return to.
void PickTool(AppState& app, std::int32_t tool);
// The swap cell: the brush colour and the background colour trade R, G and B.
void SwapBrushColours(AppState& app);

// A press that moved more than 12 px is a drag.
inline bool PastDragThreshold(float dx, float dy) { return dx * dx + dy * dy > 144.0f; }

}  // namespace velmo
