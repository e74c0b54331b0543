// The tool marks (Brush, Eraser, Fill at the top of the brush card) and the Tools card's grid,
// whose slot order the artist rearranges by dragging (saved as toolorder= in dock.ini).
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "editor/palette_edits.h"
#include "editor/tool_order.h"
#include "ui/cards/card_widgets.h"
#include "ui/cards/cards.h"
#include "ui/dock_settings.h"
#include "ui/keymap.h"
#include "ui/theme.h"
#include "ui/ui_rect_registry.h"
#include "ui/widgets.h"

namespace velmo {
namespace {

// One press on the grid, kept from the press to the release. pressedSlot indexes dock.toolOrder,
// not the visible cells, and is -1 when no press is being followed; drag turns true once the mouse
// has gone far enough from pressX, pressY.
struct ToolsCardState {
  std::int32_t pressedSlot = -1;
  bool drag = false;
  float pressX = 0.0f, pressY = 0.0f;
};
ToolsCardState g_tools;

void ToolTooltip(std::int32_t tool) {
  const ToolInfo& info = ToolInfoFor(tool);
  const char* chord = KeyLabel(info.command);
  if (chord != nullptr && chord[0] != '\0') {
    Tooltip("%s (%s)\n%s", info.displayName, chord, info.description);
  } else {
    Tooltip("%s\n%s", info.displayName, info.description);
  }
}

// Clipped: a tool scrolled out of the dock must not be pointed at where it would be.
void RegisterToolRect(std::int32_t tool, ImVec2 a, ImVec2 b) {
  RegisterClippedUiRect(std::string("tool.") + ToolInfoFor(tool).rectId, {a.x, a.y}, {b.x, b.y});
}

ImU32 Packed(const BrushColor& c) { return IM_COL32(c.r, c.g, c.b, 255); }

}  // namespace

void DrawToolMarks(AppState& app) {
  const float w = ImGui::GetContentRegionAvail().x;
  const ImVec2 p = ImGui::GetCursorScreenPos();
  // Three marks with two 2 px gaps: at w = 214 each is 70 px wide and they start at 0, 72 and 144.
  const float bw = (w - 4) / 3;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  for (std::int32_t t = 0; t < 3; ++t) {
    const ImVec2 a(p.x + float(t) * (bw + 2), p.y), b(a.x + bw, a.y + 22);
    char id[24];
    std::snprintf(id, sizeof id, "##mark%d", int(t));
    ImGui::SetCursorScreenPos(a);
    if (ImGui::InvisibleButton(id, ImVec2(std::max(1.0f, bw), 22))) PickTool(app, t);
    const bool hovered = ImGui::IsItemHovered();
    if (hovered) ToolTooltip(t);
    RegisterToolRect(t, a, b);
    const bool active = std::int32_t(app.requests.tool.activeTool) == t;
    DrawPanelRect(dl, a, b, active ? Theme().sunken : Theme().raised, active, 3.0f);
    const ImU32 col = active ? Theme().accent : (hovered ? Theme().text : Theme().dimText);
    const char* name = ToolInfoFor(t).displayName;
    const ImVec2 ts = ImGui::CalcTextSize(name);
    // The glyph and its name are centred as one group, the glyph taking the first 19 px. With bw =
    // 70 and a 31 px name the group is 50 px and starts 10 px in.
    const float group = 19.0f + ts.x;
    const float gx = a.x + (bw - group) / 2;
    DrawToolGlyph(dl, t, ImVec2(gx + 8, a.y + 11), col);
    dl->AddText(ImVec2(gx + 19, a.y + (22 - ts.y) / 2), col, name);
  }
  ImGui::SetCursorScreenPos(p);
  ImGui::Dummy(ImVec2(w, 27));
}

void DrawToolsCard(AppState& app) {
  DockSettings& dock = Dock();
  ToolState& tool = app.requests.tool;
  const ImGuiIO& io = ImGui::GetIO();
  const float w = ImGui::GetContentRegionAvail().x;
  const ImVec2 p = ImGui::GetCursorScreenPos();
  // Maps visible cells to places in dock.toolOrder, as some tools may be left out of the grid. A
  // cell number must go through slots before it is used on toolOrder.
  const std::vector<std::int32_t> slots = VisibleToolSlots(dock.toolOrder, tool.activeLayerIsLinework);
  const std::int32_t count = std::int32_t(slots.size());
  const float cw = (w - 6) / 4, ch = cw * 0.78f;
  // Rounds up to whole rows of four: 9 cells give 12 / 4 = 3 rows, and none give 0.
  const std::int32_t rows = (count + 3) / 4;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const BrushColor& fg = ActiveBrush(app).color;

  // A press becomes a drag only past the threshold, so a click with a slightly unsteady hand still
  // picks the tool.
  if (g_tools.pressedSlot >= 0 && io.MouseDown[0] && !g_tools.drag &&
      PastDragThreshold(io.MousePos.x - g_tools.pressX, io.MousePos.y - g_tools.pressY))
    g_tools.drag = true;
  // Found before the cells are drawn, so the cell under the mouse can be outlined in the same
  // frame. A value below 0 means no cell and matches no k.
  std::int32_t target = -1;
  if (g_tools.drag && g_tools.pressedSlot >= 0)
    target = GridCellAt(io.MousePos.x, io.MousePos.y, p.x, p.y, cw, ch, 2.0f, 4, rows, count);

  for (std::int32_t k = 0; k < count; ++k) {
    const std::int32_t slot = slots[std::size_t(k)];
    const std::int32_t value = dock.toolOrder[std::size_t(slot)];
    const ImVec2 a(p.x + float(k % 4) * (cw + 2), p.y + float(k / 4) * (ch + 2)), b(a.x + cw, a.y + ch);
    char id[24];
    // The id follows the tool, not its place, so a tool keeps its ImGui identity when the order
    // changes.
    std::snprintf(id, sizeof id, "##tool%d", int(value));
    ImGui::SetCursorScreenPos(a);
    ImGui::InvisibleButton(id, ImVec2(std::max(1.0f, cw), std::max(1.0f, ch)));
    if (ImGui::IsItemActivated()) {
      g_tools.pressedSlot = slot;
      g_tools.drag = false;
      g_tools.pressX = io.MousePos.x;
      g_tools.pressY = io.MousePos.y;
    }
    const bool hovered = ImGui::IsItemHovered();
    const bool dragged = g_tools.drag && g_tools.pressedSlot == slot;
    // The swap slot is not a tool: it is handled apart so that its value is not looked up with
    // ToolInfoFor.
    if (value == kSwapSlot) {
      if (hovered && !g_tools.drag) {
        const char* chord = KeyLabel(kSwapCommand);
        if (chord != nullptr && chord[0] != '\0')
          Tooltip("Swap fg / bg (%s)", chord);
        else
          Tooltip("Swap fg / bg");
      }
      DrawPanelRect(dl, a, b, Theme().raised, false, 3.0f);
      DrawColorPair(dl, a, cw, ch, Packed(fg), Packed(tool.backgroundColor), dragged);
    } else {
      RegisterToolRect(value, a, b);
      if (hovered && !g_tools.drag) ToolTooltip(value);
      const bool active = std::int32_t(tool.activeTool) == value;
      DrawPanelRect(dl, a, b, active ? Theme().sunken : Theme().raised, active, 3.0f);
      const ImU32 col = dragged ? Theme().muted : (active ? Theme().accent : Theme().dimText);
      DrawToolGlyph(dl, value, ImVec2((a.x + b.x) / 2, a.y + (ch - 13) / 2), col);
      const char* label = ToolInfoFor(value).gridLabel;
      float size = 11.0f;
      const float lw = ImGui::GetFont()->CalcTextSizeA(size, 1e9f, 0.0f, label).x;
      // Shrinks a label that is too wide to fit the cell less 4 px: 60 px in a 50 px cell gives 11
      // * 46 / 60, about 8.4. The lw > 0 test keeps an empty label from dividing by zero in a tiny
      // cell.
      if (lw > cw - 4 && lw > 0) size = 11.0f * (cw - 4) / lw;
      const ImVec2 ls = ImGui::GetFont()->CalcTextSizeA(size, 1e9f, 0.0f, label);
      dl->AddText(ImGui::GetFont(), size, ImVec2((a.x + b.x - ls.x) / 2, b.y - 2 - ls.y), col, label);
    }
    if (k == target) dl->AddRect(a, b, Theme().accent, 3.0f, 0, 2.0f);
  }
  if (g_tools.drag && g_tools.pressedSlot >= 0) {
    const std::int32_t value = dock.toolOrder[std::size_t(g_tools.pressedSlot)];
    // The foreground list lies over all windows, so the dragged mark isn't clipped at the card's
    // edge.
    ImDrawList* fl = ImGui::GetForegroundDrawList();
    if (value == kSwapSlot)
      DrawColorPair(fl, ImVec2(io.MousePos.x - 14, io.MousePos.y - 14), 28, 28, Packed(fg),
                    Packed(tool.backgroundColor), false);
    else
      DrawToolGlyph(fl, value, io.MousePos, Theme().accent);
  }
  // The release is read from the mouse, so it counts wherever it happens. Without a drag the
  // pressed tool is picked; a drag let go outside the cells changes nothing.
  if (g_tools.pressedSlot >= 0 && io.MouseReleased[0]) {
    const std::int32_t slot = g_tools.pressedSlot;
    if (!g_tools.drag) {
      const std::int32_t value = dock.toolOrder[std::size_t(slot)];
      if (value == kSwapSlot)
        SwapBrushColours(app);
      else
        PickTool(app, value);
    } else if (target >= 0) {
      // The target cell is turned back into its place in toolOrder: with slots 0, 1, 3 visible,
      // cell 2 is place 3. The file is written only when RotateToolOrder reports success.
      const std::int32_t to = slots[std::size_t(target)];
      if (to != slot && RotateToolOrder(dock.toolOrder, slot, to)) static_cast<void>(SaveDockIni());  // a failure is told in a notice at the next frame
    }
    g_tools.pressedSlot = -1;
    g_tools.drag = false;
  }
  ImGui::SetCursorScreenPos(p);
  // Claims the grid's full height: 3 rows of 39 px take 117 + 4 + 2 = 123 px. The max keeps an
  // empty grid from counting a gap of -2.
  ImGui::Dummy(ImVec2(w, float(rows) * ch + 2.0f * float(std::max(0, rows - 1)) + 2.0f));
}

}  // namespace velmo
