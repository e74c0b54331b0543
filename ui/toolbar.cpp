#include "ui/toolbar.h"

#include <numbers>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ui/dock_settings.h"
#include "ui/shortcut_dispatch.h"
#include "ui/strip_buttons.h"
#include "ui/theme.h"
#include "ui/ui_rect_registry.h"
#include "ui/widgets.h"

namespace velmo {
namespace {

constexpr float kStep = 27.0f;  // 24-pixel buttons with 3-pixel gaps

}  // namespace

void DrawToolbar(AppState& app, float x, float y, float width) {
  if (width <= 0.0f) return;
  ExportSettings& r = app.requests;
  ImGui::SetNextWindowPos(ImVec2(x, y));
  ImGui::SetNextWindowSize(ImVec2(width, 30.0f));
  ImGui::PushStyleColor(ImGuiCol_WindowBg, ImGui::ColorConvertU32ToFloat4(Theme().panel));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  if (ImGui::Begin("##toolbar", nullptr, kButtonStripFlags)) {
    const float by = y + 3.0f;
    float bx = x + 14.0f;
    const History& h = app.editor.history;
    const std::int32_t kind = SelectionKind(app);
    const bool canPaste = app.editor.clipFrames > 0 || r.clipboard.pixelClipReady;
    if (StripButton("##tbundo", "toolbar.undo", bx, by, 24, false, h.CanUndo() ? "Undo (Ctrl+Z)" : "Undo", Glyph::kUndo) &&
        h.CanUndo())
      r.film.undoRequested = true;
    bx += kStep;
    if (StripButton("##tbredo", "toolbar.redo", bx, by, 24, false, h.CanRedo() ? "Redo (Ctrl+Y)" : "Redo", Glyph::kRedo) &&
        h.CanRedo())
      r.film.redoRequested = true;
    bx += kStep;
    if (StripButton("##tbcopy", "toolbar.copy", bx, by, 24, false, kind != kSelectionNothing ? "Copy (Ctrl+C)" : "Copy",
                    Glyph::kCopy))
      RequestCopy(app, false);
    bx += kStep;
    if (StripButton("##tbpaste", "toolbar.paste", bx, by, 24, false, canPaste ? "Paste (Ctrl+V)" : "Paste", Glyph::kPaste))
      RequestPaste(app);
    bx += kStep + 8.0f;
    DrawEtchedDivider(ImGui::GetWindowDrawList(), bx - 6.0f, y);
    if (StripButton("##tbshift", "toolbar.shift", bx, by, 24, r.tool.stickyShift,
                    "Sticky Shift - stays held until tapped off", Glyph::kShift))
      r.tool.stickyShift = !r.tool.stickyShift;
    bx += kStep;
    if (StripButton("##tbctrl", "toolbar.ctrl", bx, by, 24, r.tool.stickyCtrl, "Sticky Ctrl - stays held until tapped off",
                    Glyph::kCtrl))
      r.tool.stickyCtrl = !r.tool.stickyCtrl;

    // The view group sits 270 pixels from the right end, or further left when the rotate, flip
    // and stabilizer controls would otherwise run past the strip.
    constexpr float kViewGroupWidth = 5 * kStep + kStep + 43.0f + 23.0f + 2 * kStep + 62.0f;
    bx = std::min(x + width - 270.0f, x + width - kViewGroupWidth - 8.0f);
    if (StripButton("##tbzoomout", "toolbar.zoomout", bx, by, 24, false, "Zoom out", Glyph::kMinus))
      r.view.viewRequest = ViewRequest::kZoomOut;
    bx += kStep;
    if (StripButton("##tbzoom", "toolbar.zoom", bx, by, 24, false, "Reset zoom to 100% (1)", Glyph::kNone, "1:1"))
      r.view.viewRequest = ViewRequest::kActualSize;
    bx += kStep;
    if (StripButton("##tbzoomin", "toolbar.zoomin", bx, by, 24, false, "Zoom in", Glyph::kPlus))
      r.view.viewRequest = ViewRequest::kZoomIn;
    bx += kStep;
    if (StripButton("##tbfit", "toolbar.fit", bx, by, 24, false, "Fit canvas to the window (0)", Glyph::kFit))
      r.view.viewRequest = ViewRequest::kFit;
    bx += kStep;
    if (StripButton("##tbdim", "toolbar.dim", bx, by, 24, Dock().dim, "Dim canvas", Glyph::kDim)) {
      Dock().dim = !Dock().dim;
      static_cast<void>(SaveDockIni());
    }
    bx += kStep;
    if (StripButton("##tbrotl", "toolbar.rotl", bx, by, 24, false, "Rotate the paper left 11.25\xC2\xB0", Glyph::kRotateLeft))
      r.view.rotateSteps -= 1;
    bx += kStep;
    const float degrees = r.view.shownRotation * 180.0f / std::numbers::pi_v<float>;
    char angle[16];
    std::snprintf(angle, sizeof angle, "%.1f\xC2\xB0", double(degrees));
    const bool tilted = std::fabs(degrees) > 0.05f;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    DrawPanelRect(dl, ImVec2(bx, by), ImVec2(bx + 40, by + 24), tilted ? Theme().sunken : Theme().column, tilted, 4.0f);
    const ImVec2 ts = ImGui::CalcTextSize(angle);
    dl->AddText(ImVec2(bx + (40 - ts.x) / 2, by + (24 - ts.y) / 2), tilted ? Theme().accent : Theme().dimText, angle);
    bx += 43.0f;
    if (StripButton("##tbrothome", nullptr, bx, by, 20, false, "Level the paper", Glyph::kLevel))
      r.view.resetRotationRequested = true;
    bx += 23.0f;
    if (StripButton("##tbrotr", "toolbar.rotr", bx, by, 24, false, "Rotate the paper right 11.25\xC2\xB0", Glyph::kRotateRight))
      r.view.rotateSteps += 1;
    bx += kStep;
    if (StripButton("##tbflip", "toolbar.flip", bx, by, 24, r.view.shownFlip, "Flip the view horizontally (/)", Glyph::kFlip))
      r.view.flipRequested = true;
    bx += kStep;
    // Stabilizer level of the current preset.
    BrushPreset& preset = CurrentPreset(app);
    ImGui::SetCursorScreenPos(ImVec2(bx, by + 1));
    ImGui::SetNextItemWidth(62.0f);
    char current[8];
    std::snprintf(current, sizeof current, "s-%d", int(preset.stabilizer));
    if (ImGui::BeginCombo("##tbstab", current)) {
      for (int level = 0; level <= 15; ++level) {
        char item[8];
        std::snprintf(item, sizeof item, "s-%d", level);
        if (ImGui::Selectable(item, preset.stabilizer == level)) preset.stabilizer = level;
      }
      ImGui::EndCombo();
    }
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_DelayNormal))
      Tooltip("%s", "Stroke stabilizer - how hard the line is pulled straight");
    RegisterUiRect("toolbar.stab", UiPoint{ImGui::GetItemRectMin().x, ImGui::GetItemRectMin().y},
                   UiPoint{ImGui::GetItemRectMax().x, ImGui::GetItemRectMax().y});
  }
  ImGui::End();
  ImGui::PopStyleVar(2);
  ImGui::PopStyleColor();
}

}  // namespace velmo
