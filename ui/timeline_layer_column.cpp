// The layer column: group header rows and layer rows with their eye and lock toggles, the click
// that makes a layer active and the layer popup. Every change here marks the film changed; a
// right-click makes its layer the active one first, so the popup's requests act on that layer.
#include <imgui.h>

#include <cstdio>

#include "editor/app_state.h"
#include "ui/theme.h"
#include "ui/timeline_parts.h"
#include "ui/widgets.h"

namespace velmo {
namespace {

constexpr std::uint32_t kGroupStripes[6] = {0xFF3D9AD6u, 0xFF4EC07Cu, 0xFFB0C93Du,
                                            0xFFD66FB0u, 0xFF7A5CD6u, 0xFFD68F5Cu};

// An edit outside the history still marks the film changed and redraws.
void Touched(AppState& app) {
  app.editor.MarkChanged();
  app.editor.MarkRedraw();
}

bool Toggle(const char* id, float x, float y, bool on, const char* tooltip) {
  ImGui::SetCursorScreenPos(ImVec2(x, y));
  const bool pressed = ImGui::InvisibleButton(id, ImVec2(15, 15));
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const std::uint32_t c = ImGui::IsItemHovered() ? Theme().text : Theme().dimText;
  dl->AddRect(ImVec2(x + 1, y + 1), ImVec2(x + 14, y + 14), c, 3.0f);
  if (on) dl->AddRectFilled(ImVec2(x + 4, y + 4), ImVec2(x + 11, y + 11), c, 2.0f);
  if (ImGui::IsItemHovered() && tooltip) Tooltip("%s", tooltip);
  return pressed;
}

void LayerPopup(AppState& app, std::int32_t index) {
  char id[32];
  std::snprintf(id, sizeof id, "##lprop%d", index);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(8, 8));
  if (ImGui::BeginPopup(id)) {
    Document& doc = app.editor.document;
    Layer* l = doc.LayerAt(index);
    if (l == nullptr) {
      ImGui::EndPopup();
      ImGui::PopStyleVar();
      return;
    }
    float opacity = l->opacity * 100.0f;
    ImGui::SetNextItemWidth(160);
    if (ImGui::SliderFloat("##lop", &opacity, 0.0f, 100.0f, "Opacity  %.0f%%")) {
      l->opacity = opacity / 100.0f;
      Touched(app);
    }
    const char* blends[] = {"Normal", "Multiply", "Screen", "Add", "Overlay", "Color"};
    int blend = l->blend;
    ImGui::SetNextItemWidth(160);
    if (ImGui::Combo("##lbl", &blend, blends, 6)) {
      l->blend = blend;
      Touched(app);
    }
    if (ImGui::Checkbox("Lock", &l->locked)) Touched(app);
    if (ImGui::Checkbox("Visible", &l->visible)) Touched(app);
    if (ImGui::Checkbox("Alpha lock", &l->alphaLock)) Touched(app);
    if (ImGui::Checkbox("Clip to layer below", &l->clip)) Touched(app);
    ImGui::Separator();
    LayerRequests& r = app.requests.layers;
    const std::int32_t count = doc.LayerCount();
    if (ImGui::MenuItem("Move up", nullptr, false, index + 1 < count)) {
      r.moveLayerFrom = index;
      r.moveLayerTo = index + 1;
    }
    if (ImGui::MenuItem("Move down", nullptr, false, index > 0)) {
      r.moveLayerFrom = index;
      r.moveLayerTo = index - 1;
    }
    if (ImGui::MenuItem("Add Layer")) r.newLayerRequested = true;
    if (app.requests.tool.lineworkEnabled && ImGui::MenuItem("Add Linework Layer")) r.newLineworkLayerRequested = true;
    if (ImGui::MenuItem("Remove Layer", nullptr, false, count >= 2)) r.deleteLayerRequested = true;
    if (ImGui::MenuItem("Duplicate Layer", nullptr, false, !l->locked)) r.duplicateLayerRequested = true;
    const Layer* below = doc.LayerAt(index - 1);
    if (ImGui::MenuItem("Merge Down", nullptr, false, below != nullptr && !below->locked && !l->locked))
      r.mergeDownRequested = true;
    ImGui::EndPopup();
  }
  ImGui::PopStyleVar();
}

}  // namespace

void DrawLayerColumn(AppState& app, const TimelineLayout& layout) {
  Editor& ed = app.editor;
  Document& doc = ed.document;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ThemeColors& t = Theme();
  const float x = layout.x, w = kTlLayerColumnWidth;
  const float textDy = (kTlRowHeight - ImGui::GetFontSize()) * 0.5f;
  for (std::int32_t p = 0; p < layout.listRowsDrawn; ++p) {
    const TimelineRow& row = layout.rows[std::size_t(p + layout.firstRow)];
    const float y = RowY(layout, p);
    ImGui::PushID(p + layout.firstRow);
    if (row.layer < 0) {
      LayerGroup* g = doc.LayerGroupAt(row.group);
      dl->AddRectFilled(ImVec2(x, y), ImVec2(x + w, y + kTlRowHeight), t.raised);
      dl->AddRectFilled(ImVec2(x, y), ImVec2(x + 3, y + kTlRowHeight), kGroupStripes[row.group % 6]);
      char gid[24];
      std::snprintf(gid, sizeof gid, "##geye%d", row.group);
      if (Toggle(gid, x + 8, y + 7, g->visible,
                 g->visible ? "Hide every layer in this group" : "Group hidden \xC2\xB7 click to show")) {
        g->visible = !g->visible;
        Touched(app);
      }
      std::snprintf(gid, sizeof gid, "##ghdr%d", row.group);
      ImGui::SetCursorScreenPos(ImVec2(x + 28, y));
      if (ImGui::InvisibleButton(gid, ImVec2(w - 28, kTlRowHeight))) {
        g->folded = !g->folded;
        ed.MarkRedraw();
      }
      if (ImGui::IsItemHovered())
        Tooltip(g->folded ? "Unfold \xC2\xB7 drag: restack \xC2\xB7 right-click: rename \xC2\xB7 dissolve"
                          : "Fold \xC2\xB7 drag: restack \xC2\xB7 right-click: rename \xC2\xB7 dissolve");
      dl->AddText(ImVec2(x + 30, y + textDy), t.text, g->name.c_str());
      ImGui::PopID();
      continue;
    }
    Layer* l = doc.LayerAt(row.layer);
    const float indent = row.group >= 0 ? 8.0f : 0.0f;
    if (row.layer == ed.activeLayer)
      dl->AddRectFilledMultiColor(ImVec2(x, y), ImVec2(x + w, y + kTlRowHeight), 0xFF684D2Fu, 0xFF684D2Fu,
                                  0xFF564028u, 0xFF564028u);
    else
      dl->AddRectFilled(ImVec2(x, y), ImVec2(x + w, y + kTlRowHeight), t.panel);
    if (row.group >= 0) dl->AddRectFilled(ImVec2(x, y), ImVec2(x + 3, y + kTlRowHeight), kGroupStripes[row.group % 6]);
    char id[24];
    std::snprintf(id, sizeof id, "##eye%d", row.layer);
    if (Toggle(id, x + 6 + indent, y + 7, l->visible, l->visible ? "Hide this layer" : "Show this layer")) {
      l->visible = !l->visible;
      Touched(app);
    }
    std::snprintf(id, sizeof id, "##lock%d", row.layer);
    if (Toggle(id, x + 24 + indent, y + 7, l->locked, l->locked ? "Locked \xC2\xB7 click to unlock" : "Click to lock this layer")) {
      l->locked = !l->locked;
      Touched(app);
    }
    std::snprintf(id, sizeof id, "##lrow%d", row.layer);
    ImGui::SetCursorScreenPos(ImVec2(x + 44 + indent, y));
    if (ImGui::InvisibleButton(id, ImVec2(w - 44 - indent, kTlRowHeight),
                               ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight))
      ed.activeLayer = row.layer;
    const bool openMenu = ImGui::IsItemHovered() && ImGui::IsMouseClicked(ImGuiMouseButton_Right);
    if (openMenu) ed.activeLayer = row.layer;  // the popup acts on the layer that was right-clicked
    const std::uint32_t nameColour = l->visible ? t.text : t.dimText;
    dl->PushClipRect(ImVec2(x + 44 + indent, y), ImVec2(x + w - 4, y + kTlRowHeight), true);
    dl->AddText(ImVec2(x + 46 + indent, y + textDy), nameColour, l->name.c_str());
    dl->PopClipRect();
    dl->AddLine(ImVec2(x, y + kTlRowHeight - 0.5f), ImVec2(x + w, y + kTlRowHeight - 0.5f), 0x40000000u);
    ImGui::PopID();
    if (openMenu) {
      std::snprintf(id, sizeof id, "##lprop%d", row.layer);
      ImGui::OpenPopup(id);
    }
    LayerPopup(app, row.layer);
  }
}

}  // namespace velmo
