#include "ui/dock.h"

#include <imgui.h>

#include <cstdio>

#include "ui/dock_settings.h"
#include "ui/strip_buttons.h"
#include "ui/theme.h"
#include "ui/widgets.h"

namespace velmo {
namespace {

constexpr ImGuiWindowFlags kColumnFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                          ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                                          ImGuiWindowFlags_NoFocusOnAppearing;

void DrawCardHeader(AppState& app, std::int32_t card) {
  DockSettings& dock = Dock();
  char id[24];
  std::snprintf(id, sizeof id, "##sechdr%d", int(card));
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const float w = ImGui::GetContentRegionAvail().x;
  if (ImGui::InvisibleButton(id, ImVec2(w > 1 ? w : 1, 18.0f))) {
    dock.folded[std::size_t(card)] = !dock.folded[std::size_t(card)];
    static_cast<void>(SaveDockIni());
  }
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const float th = ImGui::GetTextLineHeight();
  float end = DrawSpacedCaps(dl, ImVec2(at.x, at.y + (18 - th) / 2), Theme().secondary, CardTitle(card), 1.5f);
  if (card == kCardBrush) {
    char extra[96];
    std::snprintf(extra, sizeof extra, "  \xC2\xB7 %s", app.pen.name.c_str());
    dl->AddText(ImVec2(end, at.y + (18 - th) / 2), Theme().dimText, extra);
  }
  DrawFoldChevron(dl, ImVec2(at.x + w - 6, at.y + 9), !dock.folded[std::size_t(card)], Theme().dimText);
}

}  // namespace

void DrawDockColumn(AppState& app, float x, float y, float width, float height, int side) {
  EnsureDockLoaded();
  if (width <= 0.0f || height <= 0.0f) return;
  DockSettings& dock = Dock();
  const bool left = side == kSideLeft;
  ImGui::SetNextWindowPos(ImVec2(x, y));
  ImGui::SetNextWindowSize(ImVec2(width, height));
  ImGui::PushStyleColor(ImGuiCol_WindowBg, ImGui::ColorConvertU32ToFloat4(Theme().column));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  if (dock.collapsed[std::size_t(side)]) {
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    if (ImGui::Begin(left ? "##dockLc" : "##dockRc", nullptr, kColumnFlags)) {
      if (StripButton(left ? "##openL" : "##openR", nullptr, x, y + 4, width, false, "Expand panel",
                      left ? Glyph::kExpand : Glyph::kCollapse)) {
        dock.collapsed[std::size_t(side)] = false;
        static_cast<void>(SaveDockIni());
      }
    }
    ImGui::End();
    ImGui::PopStyleVar();
  } else {
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(6, 4));
    if (ImGui::Begin(left ? "##dockL" : "##dockR", nullptr, kColumnFlags | ImGuiWindowFlags_NoScrollbar)) {
      // Header row with the collapse chevron.
      if (StripButton(left ? "##foldL" : "##foldR", nullptr, left ? x + width - 22 : x + 2, y + 1, 20, false,
                      "Collapse panel", left ? Glyph::kCollapse : Glyph::kExpand)) {
        dock.collapsed[std::size_t(side)] = true;
        static_cast<void>(SaveDockIni());
      }
      ImGui::SetCursorScreenPos(ImVec2(x + 6, y + 27));
      ImGui::BeginChild("##dockbody", ImVec2(0, 0), ImGuiChildFlags_None);
      for (std::int32_t i = 0; i < kDockCardCount; ++i) {
        const std::int32_t card = dock.order[std::size_t(i)];
        if (!dock.shown[std::size_t(card)] || dock.side[std::size_t(card)] != side) continue;
        char id[16];
        std::snprintf(id, sizeof id, "##card%d", int(card));
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(9, 7));
        ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, 8.0f);
        ImGui::PushStyleVar(ImGuiStyleVar_ChildBorderSize, 1.0f);
        ImGui::PushStyleColor(ImGuiCol_ChildBg, ImGui::ColorConvertU32ToFloat4(Theme().panel));
        ImGui::BeginChild(id, ImVec2(0, 0),
                          ImGuiChildFlags_Borders | ImGuiChildFlags_AlwaysUseWindowPadding | ImGuiChildFlags_AutoResizeY);
        DrawCardHeader(app, card);
        ImGui::EndChild();
        ImGui::PopStyleColor();
        ImGui::PopStyleVar(3);
      }
      ImGui::EndChild();
    }
    ImGui::End();
    ImGui::PopStyleVar();
  }
  ImGui::PopStyleVar();
  ImGui::PopStyleColor();
}

}  // namespace velmo
