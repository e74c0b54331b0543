/*
 * Draws the toolbar strip and turns its clicks into requests or setting changes. DrawToolbar lays
 * the items out for the current width on each pass, draws those that fit through DrawToolbarItem,
 * and leaves the folded ones to DrawOverflow, which draws them in a popup by the same function.
 * Undo, zoom, rotation and flip clicks only leave a request in app.requests, while the sticky
 * keys, the dim setting and the stabilizer level change at once.
 */
#include "ui/toolbar.h"

#include <numbers>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ui/chrome_layout.h"
#include "ui/dock_settings.h"
#include "ui/shortcut_dispatch.h"
#include "ui/strip_buttons.h"
#include "ui/theme.h"
#include "ui/toolbar_layout.h"
#include "ui/ui_rect_registry.h"
#include "ui/widgets.h"

namespace velmo {
namespace {

constexpr const char* kMorePopup = "##tbmore";
// Added on both sides of the folded items, so it counts twice in the popup's width and height.
constexpr float kMorePad = 4.0f;  // around the items of the chevron's strip

// The angle between the rotate buttons: "%.1f°", lit while the paper is turned.
void DrawAngleField(const AppState& app, float x, float y) {
  const float degrees = app.requests.view.shownRotation * 180.0f / std::numbers::pi_v<float>;
  char angle[16];
  std::snprintf(angle, sizeof angle, "%.1f\xC2\xB0", double(degrees));
  // The limit matches the one-decimal text: below 0.05 degrees it rounds to 0.0, so the field
  // lights up about when a turn can be read from it.
  const bool tilted = std::fabs(degrees) > 0.05f;
  const float w = ToolbarItemWidth(kTbAngle);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  DrawPanelRect(dl, ImVec2(x, y), ImVec2(x + w, y + 24), tilted ? Theme().sunken : Theme().column, tilted, 4.0f);
  const ImVec2 ts = ImGui::CalcTextSize(angle);
  dl->AddText(ImVec2(x + (w - ts.x) / 2, y + (24 - ts.y) / 2), tilted ? Theme().accent : Theme().dimText, angle);
  RegisterUiRect("toolbar.angle", UiPoint{x, y}, UiPoint{x + w, y + 24});
}

// The stabilizer level of the current preset.
void DrawStabilizer(AppState& app, float x, float y) {
  // A reference, so a level picked below is written straight into the current preset.
  BrushPreset& preset = CurrentPreset(app);
  ImGui::SetCursorScreenPos(ImVec2(x, y + 1));
  ImGui::SetNextItemWidth(ToolbarItemWidth(kTbStabilizer));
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
  // The combo sets its own height, so its drawn rectangle is published instead of one worked out
  // from x and y.
  RegisterUiRect("toolbar.stab", UiPoint{ImGui::GetItemRectMin().x, ImGui::GetItemRectMin().y},
                 UiPoint{ImGui::GetItemRectMax().x, ImGui::GetItemRectMax().y});
}

// One item with its top-left at (x, y), the same whether in the strip or the chevron's strip.
void DrawToolbarItem(AppState& app, std::int32_t item, float x, float y) {
  ExportSettings& r = app.requests;
  const History& h = app.editor.history;
  switch (item) {
    case kTbUndo:
      // The button is drawn even with nothing to undo; the second CanUndo test keeps such a click
      // from leaving a request. Redo works the same way.
      if (StripButton("##tbundo", "toolbar.undo", x, y, 24, false, h.CanUndo() ? "Undo (Ctrl+Z)" : "Undo", Glyph::kUndo) &&
          h.CanUndo())
        r.film.undoRequested = true;
      break;
    case kTbRedo:
      if (StripButton("##tbredo", "toolbar.redo", x, y, 24, false, h.CanRedo() ? "Redo (Ctrl+Y)" : "Redo", Glyph::kRedo) &&
          h.CanRedo())
        r.film.redoRequested = true;
      break;
    case kTbCopy:
      // The selection decides only whether the tooltip names the shortcut; a click goes to
      // RequestCopy either way.
      if (StripButton("##tbcopy", "toolbar.copy", x, y, 24, false,
                      SelectionKind(app) != kSelectionNothing ? "Copy (Ctrl+C)" : "Copy", Glyph::kCopy))
        RequestCopy(app, false);
      break;
    case kTbPaste: {
      // Either copied frames or a ready pixel clip make the tooltip offer the shortcut. The click
      // itself is passed on without this test.
      const bool canPaste = app.editor.clipFrames > 0 || r.clipboard.pixelClipReady;
      if (StripButton("##tbpaste", "toolbar.paste", x, y, 24, false, canPaste ? "Paste (Ctrl+V)" : "Paste", Glyph::kPaste))
        RequestPaste(app);
      break;
    }
    case kTbShift:
      // The flag is both what the button shows and what it flips, so it stays set across frames
      // until the next click.
      if (StripButton("##tbshift", "toolbar.shift", x, y, 24, r.tool.stickyShift,
                      "Sticky Shift - stays held until tapped off", Glyph::kShift))
        r.tool.stickyShift = !r.tool.stickyShift;
      break;
    case kTbCtrl:
      if (StripButton("##tbctrl", "toolbar.ctrl", x, y, 24, r.tool.stickyCtrl, "Sticky Ctrl - stays held until tapped off",
                      Glyph::kCtrl))
        r.tool.stickyCtrl = !r.tool.stickyCtrl;
      break;
    case kTbZoomOut:
      // The view buttons share one viewRequest field, so a later request replaces an earlier one
      // that has not been taken yet.
      if (StripButton("##tbzoomout", "toolbar.zoomout", x, y, 24, false, "Zoom out", Glyph::kMinus))
        r.view.viewRequest = ViewRequest::kZoomOut;
      break;
    case kTbZoom:
      if (StripButton("##tbzoom", "toolbar.zoom", x, y, 24, false, "Reset zoom to 100% (1)", Glyph::kNone, "1:1"))
        r.view.viewRequest = ViewRequest::kActualSize;
      break;
    case kTbZoomIn:
      if (StripButton("##tbzoomin", "toolbar.zoomin", x, y, 24, false, "Zoom in", Glyph::kPlus))
        r.view.viewRequest = ViewRequest::kZoomIn;
      break;
    case kTbFit:
      if (StripButton("##tbfit", "toolbar.fit", x, y, 24, false, "Fit canvas to the window (0)", Glyph::kFit))
        r.view.viewRequest = ViewRequest::kFit;
      break;
    case kTbDim:
      if (StripButton("##tbdim", "toolbar.dim", x, y, 24, Dock().dim, "Dim canvas", Glyph::kDim)) {
        // Dimming belongs to the dock settings, not to the requests, so it is written out as soon
        // as it changes.
        Dock().dim = !Dock().dim;
        static_cast<void>(SaveDockIni());  // a failure is told in a notice at the next frame
      }
      break;
    case kTbRotateLeft:
      if (StripButton("##tbrotl", "toolbar.rotl", x, y, 24, false, "Rotate the paper left 11.25\xC2\xB0",
                      Glyph::kRotateLeft))
        r.view.rotateSteps -= 1;
      break;
    case kTbAngle: DrawAngleField(app, x, y); break;
    case kTbLevel:
      if (StripButton("##tbrothome", "toolbar.level", x, y, ToolbarItemWidth(kTbLevel), false, "Level the paper",
                      Glyph::kLevel))
        r.view.resetRotationRequested = true;
      break;
    case kTbRotateRight:
      if (StripButton("##tbrotr", "toolbar.rotr", x, y, 24, false, "Rotate the paper right 11.25\xC2\xB0",
                      Glyph::kRotateRight))
        r.view.rotateSteps += 1;
      break;
    case kTbFlip:
      // Lit by the flip the view reports as shown; the click only asks for a change and does not
      // touch that state.
      if (StripButton("##tbflip", "toolbar.flip", x, y, 24, r.view.shownFlip, "Flip the view horizontally (/)", Glyph::kFlip))
        r.view.flipRequested = true;
      break;
    case kTbStabilizer: DrawStabilizer(app, x, y); break;
    default: break;
  }
}

// The "more" button at the strip's right end and the strip it opens below it with the folded items.
void DrawOverflow(AppState& app, const ToolbarLayout& layout, float x, float y) {
  const float cx = x + layout.chevronX;
  // Read before the click is handled, so the button lights from the pass after the one that opens
  // the popup.
  const bool open = ImGui::IsPopupOpen(kMorePopup);
  if (StripButton("##tbmorebtn", "toolbar.more", cx, y + 3.0f, kToolbarButton, open, "More view controls", Glyph::kMore))
    ImGui::OpenPopup(kMorePopup);
  // Right-aligned under the chevron, as wide as the items it holds.
  ImGui::SetNextWindowPos(ImVec2(cx + kToolbarButton, y + kToolbarHeight), ImGuiCond_Always, ImVec2(1.0f, 0.0f));
  // With flip and the stabilizer folded, the items take 24 + 3 + 62 = 89 pixels, which makes the
  // popup 97 by 32.
  ImGui::SetNextWindowSize(ImVec2(layout.foldedWidth + 2 * kMorePad, kToolbarButton + 2 * kMorePad));
  // Items are placed by screen position with kMorePad added by hand, so ImGui's own padding is
  // turned off. The matching pop stands outside the popup's block because the push happens whether
  // or not the popup is open.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  if (ImGui::BeginPopup(kMorePopup, ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse)) {
    const ImVec2 at = ImGui::GetWindowPos();
    // The edit group and the sticky keys never fold, so the search starts at the first view item.
    // A folded slot's x counts from the first folded item, not from the toolbar's edge, which is
    // why the popup's own position is added.
    for (std::int32_t i = kTbFirstViewItem; i < kToolbarItemCount; ++i)
      if (layout.items[i].folded) DrawToolbarItem(app, i, at.x + kMorePad + layout.items[i].x, at.y + kMorePad);
    ImGui::EndPopup();
  }
  ImGui::PopStyleVar();
}

}  // namespace

void DrawToolbar(AppState& app, float x, float y, float width) {
  // Leaves before anything is pushed, so the style stacks stay balanced.
  if (width <= 0.0f) return;
  ImGui::SetNextWindowPos(ImVec2(x, y));
  ImGui::SetNextWindowSize(ImVec2(width, kToolbarHeight));
  ImGui::PushStyleColor(ImGuiCol_WindowBg, ImGui::ColorConvertU32ToFloat4(Theme().panel));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  if (ImGui::Begin("##toolbar", nullptr, kButtonStripFlags)) {
    // The same width must go to the window and to the layout, since the layout places the view
    // group and the chevron from the right edge.
    const ToolbarLayout layout = LayOutToolbar(width);
    // The 3 pixels added to y centre a 24-pixel button in the 30-pixel strip.
    for (std::int32_t i = 0; i < kToolbarItemCount; ++i)
      if (!layout.items[i].folded) DrawToolbarItem(app, i, x + layout.items[i].x, y + 3.0f);
    DrawEtchedDivider(ImGui::GetWindowDrawList(), x + layout.dividerX, y);
    if (layout.overflow) DrawOverflow(app, layout, x, y);
  }
  // ImGui wants End after each Begin, even one that answered false, so it stays outside the block;
  // the pops below undo the two style variables and the one colour.
  ImGui::End();
  ImGui::PopStyleVar(2);
  ImGui::PopStyleColor();
}

}  // namespace velmo
