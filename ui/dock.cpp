#include "ui/dock.h"

#include <imgui.h>

#include <cstdio>

#include "editor/file_jobs.h"
#include "editor/scene_edits.h"
#include "ui/cards/cards.h"
#include "ui/dock_settings.h"
#include "ui/strip_buttons.h"
#include "ui/theme.h"
#include "ui/ui_rect_registry.h"
#include "ui/widgets.h"

namespace velmo {
namespace {

constexpr ImGuiWindowFlags kColumnFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                          ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                                          ImGuiWindowFlags_NoFocusOnAppearing;

// The Scenes header's "all" and "none": include or leave out every cut of the film.
void DrawIncludeAllButtons(AppState& app, ImVec2 at, float w) {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const float th = ImGui::GetTextLineHeight();
  float x = at.x + w - 18.0f;
  for (int i = 1; i >= 0; --i) {
    const char* label = i ? "none" : "all";
    const float bw = ImGui::CalcTextSize(label).x + 8.0f;
    x -= bw + 4.0f;
    ImGui::SetCursorScreenPos(ImVec2(x, at.y + 1));
    const bool clicked = ImGui::InvisibleButton(i ? "##scnone" : "##scall", ImVec2(bw, 16.0f));
    const bool hovered = ImGui::IsItemHovered();
    DrawPanelRect(dl, ImVec2(x, at.y + 1), ImVec2(x + bw, at.y + 17), hovered ? Theme().hover : Theme().raised, false,
                  3.0f);
    dl->AddText(ImVec2(x + 4, at.y + (18 - th) / 2), hovered ? Theme().text : Theme().dimText, label);
    if (clicked && !FilmBusy(app)) static_cast<void>(SetAllCutsIncluded(app.editor, i == 0));
  }
  ImGui::SetCursorScreenPos(ImVec2(at.x, at.y + 18.0f));
  ImGui::Dummy(ImVec2(0.0f, 0.0f));
}

void DrawCardHeader(AppState& app, std::int32_t card) {
  DockSettings& dock = Dock();
  char id[24];
  std::snprintf(id, sizeof id, "##sechdr%d", int(card));
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const float w = ImGui::GetContentRegionAvail().x;
  if (card == kCardScenes) ImGui::SetNextItemAllowOverlap();  // the "all" and "none" buttons sit on it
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
  if (card == kCardScenes) DrawIncludeAllButtons(app, at, w);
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
        if (!dock.folded[std::size_t(card)]) DrawCardBody(app, card);
        ImGui::EndChild();
        ImGui::PopStyleColor();
        ImGui::PopStyleVar(3);
      }
      // A lesson pointing at a control scrolled out of this column brings it into view.
      UiPoint a, b;
      if (TakeUiRectReveal(x, x + width, a, b)) {
        const float top = ImGui::GetWindowPos().y, bottom = top + ImGui::GetWindowHeight();
        ImGui::SetScrollY(ImGui::GetScrollY() + RevealScrollDelta(a.y, b.y, top, bottom));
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
