#include "ui/dock.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "editor/file_jobs.h"
#include "editor/scene_edits.h"
#include "ui/cards/card_widgets.h"
#include "ui/cards/cards.h"
#include "ui/dock_drag.h"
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

// The frame a drag ended in and its card: the release that ends a drag is no fold click.
struct DragEnd {
  int frame = -1;
  std::int32_t card = -1;
};
DragEnd g_dragEnd;

// A drag lasts while the left button is down; letting go keeps the order it reached.
void EndDockDragOnRelease() {
  DockDrag& drag = DockDragState();
  if (drag.card < 0 || ImGui::IsMouseDown(ImGuiMouseButton_Left)) return;
  g_dragEnd = DragEnd{ImGui::GetFrameCount(), drag.card};
  drag = DockDrag{};
  static_cast<void>(SaveDockIni());  // a failure is told in a notice at the next frame
}

void DrawCardHeader(AppState& app, std::int32_t card) {
  DockSettings& dock = Dock();
  DockDrag& drag = DockDragState();
  char id[24];
  std::snprintf(id, sizeof id, "##sechdr%d", int(card));
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const float w = ImGui::GetContentRegionAvail().x;
  if (card == kCardScenes) ImGui::SetNextItemAllowOverlap();  // the "all" and "none" buttons sit on it
  const bool clicked = ImGui::InvisibleButton(id, ImVec2(w > 1 ? w : 1, 18.0f));
  const bool justDragged = g_dragEnd.card == card && g_dragEnd.frame == ImGui::GetFrameCount();
  if (clicked && drag.card != card && !justDragged) {
    dock.folded[std::size_t(card)] = !dock.folded[std::size_t(card)];
    static_cast<void>(SaveDockIni());  // a failure is told in a notice at the next frame
  }
  if (ImGui::IsItemActive() && drag.card < 0 && !ImGui::IsItemHovered()) {
    const ImVec2 d = ImGui::GetMouseDragDelta(ImGuiMouseButton_Left, 0.0f);
    if (std::fabs(d.x) > 5.0f || std::fabs(d.y) > 5.0f) drag = DockDrag{card};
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

// The live part of a drag, once this column's cards are laid out: steps within the card's own
// column, the drop position when it hovers this column from the other side, and the label that
// follows the pointer outside its column.
void FollowDockDrag(int side, const ImVec2& min, const ImVec2& max, const std::vector<CardSpan>& spans) {
  DockDrag& drag = DockDragState();
  if (drag.card < 0) return;
  DockSettings& dock = Dock();
  const ImVec2 m = ImGui::GetIO().MousePos;
  const bool inside = m.x >= min.x && m.x < max.x && m.y >= min.y && m.y < max.y;
  if (dock.side[std::size_t(drag.card)] != side) {
    if (inside) {
      drag.dropColumn = side;
      drag.dropBefore = DockDropBefore(spans, m.y);
      // Where it would land: a line above that card, or below the last one.
      float y = spans.empty() ? min.y + 30.0f : spans.back().bottom + 3.0f;
      for (const CardSpan& s : spans)
        if (s.card == drag.dropBefore) y = s.top - 3.0f;
      ImGui::GetForegroundDrawList()->AddLine(ImVec2(min.x + 6, y), ImVec2(max.x - 6, y), Theme().accent, 2.0f);
    } else if (drag.dropColumn == side) {
      drag.dropColumn = -1;
    }
    return;
  }
  if (drag.dropColumn >= 0 && drag.dropColumn != side) {
    MoveCardToSide(dock, drag.card, drag.dropColumn, drag.dropBefore);
    drag.dropColumn = -1;
    return;
  }
  drag.step = inside ? DockDragStep(spans, drag.card, m.y) : 0;
  if (drag.step != 0) static_cast<void>(StepCardInOrder(dock, drag.card, drag.step));
  drag.step = 0;
  if (!inside) {
    // On a panel of its own: the label often passes over the white paper.
    ImDrawList* fg = ImGui::GetForegroundDrawList();
    const ImVec2 at(m.x + 14, m.y - 8), pad(7, 3);
    const float textEnd = DrawSpacedCaps(fg, at, 0, CardTitle(drag.card), 1.5f);  // measure only
    DrawPanelRect(fg, ImVec2(at.x - pad.x, at.y - pad.y),
                  ImVec2(textEnd + pad.x, at.y + ImGui::GetTextLineHeight() + pad.y), Theme().sunken, true, 4.0f);
    DrawSpacedCaps(fg, at, Theme().text, CardTitle(drag.card), 1.5f);
  }
}

}  // namespace

void DrawDockColumn(AppState& app, float x, float y, float width, float height, int side) {
  EnsureDockLoaded();
  EndDockDragOnRelease();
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
      if (StripButton(left ? "##openL" : "##openR", left ? kDockOpenLeftRect : kDockOpenRightRect, x, y + 4, width,
                      false, "Expand panel",
                      left ? Glyph::kExpand : Glyph::kCollapse)) {
        dock.collapsed[std::size_t(side)] = false;
        static_cast<void>(SaveDockIni());  // a failure is told in a notice at the next frame
      }
    }
    ImGui::End();
    ImGui::PopStyleVar();
  } else {
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(6, 4));
    if (ImGui::Begin(left ? "##dockL" : "##dockR", nullptr, kColumnFlags | ImGuiWindowFlags_NoScrollbar)) {
      // Header row with the collapse chevron.
      if (StripButton(left ? "##foldL" : "##foldR", left ? kDockFoldLeftRect : kDockFoldRightRect,
                      left ? x + width - 22 : x + 2, y + 1, 20, false, "Collapse panel",
                      left ? Glyph::kCollapse : Glyph::kExpand)) {
        dock.collapsed[std::size_t(side)] = true;
        static_cast<void>(SaveDockIni());  // a failure is told in a notice at the next frame
      }
      ImGui::SetCursorScreenPos(ImVec2(x + 6, y + 27));
      std::vector<CardSpan> spans;
      // The program's own scroll region and scrollbar, like every scrolled panel of the cards.
      if (BeginScrollBox("##dockbody", std::max(1.0f, y + height - 4.0f - (y + 27.0f)), ImVec2(0, 0))) {
        for (std::int32_t i = 0; i < kDockCardCount; ++i) {
          const std::int32_t card = dock.order[std::size_t(i)];
          if (!dock.shown[std::size_t(card)] || dock.side[std::size_t(card)] != side) continue;
          const bool dragged = DockDragState().card == card;
          char id[16];
          std::snprintf(id, sizeof id, "##card%d", int(card));
          ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(9, 7));
          ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, 8.0f);
          ImGui::PushStyleVar(ImGuiStyleVar_ChildBorderSize, 1.0f);
          ImGui::PushStyleColor(ImGuiCol_ChildBg, ImGui::ColorConvertU32ToFloat4(dragged ? Theme().sunken : Theme().panel));
          ImGui::PushStyleColor(ImGuiCol_Border, ImGui::ColorConvertU32ToFloat4(dragged ? Theme().accent : Theme().outline));
          ImGui::BeginChild(id, ImVec2(0, 0),
                            ImGuiChildFlags_Borders | ImGuiChildFlags_AlwaysUseWindowPadding |
                                ImGuiChildFlags_AutoResizeY);
          DrawCardHeader(app, card);
          if (!dock.folded[std::size_t(card)]) DrawCardBody(app, card);
          ImGui::EndChild();
          spans.push_back(CardSpan{card, ImGui::GetItemRectMin().y, ImGui::GetItemRectMax().y});
          ImGui::PopStyleColor(2);
          ImGui::PopStyleVar(3);
        }
        // A lesson pointing at a control scrolled out of this column brings it into view.
        UiPoint a, b;
        if (TakeUiRectReveal(x, x + width, a, b)) {
          const float top = ImGui::GetWindowPos().y, bottom = top + ImGui::GetWindowHeight();
          ImGui::SetScrollY(ImGui::GetScrollY() + RevealScrollDelta(a.y, b.y, top, bottom));
        }
        EndScrollBox();
      }
      FollowDockDrag(side, ImVec2(x, y), ImVec2(x + width, y + height), spans);
    }
    ImGui::End();
    ImGui::PopStyleVar();
  }
  ImGui::PopStyleVar();
  ImGui::PopStyleColor();
}

}  // namespace velmo
