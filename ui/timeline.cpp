// The timeline panel, in drawing order: header (fold, title, animatic, zoom), fills, cut band,
// layer buttons, cut-end handles, ruler, the held cut end's length label, grid, onion-skin range
// (clipped to the cells), then inside the rows clip the layer column and the cells (clipped to the
// cells area), the camera and sound rows, cut boundaries, the playhead, the scrollbars and the corner.
#include "ui/timeline.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "editor/app_state.h"
#include "ui/chrome_layout.h"
#include "ui/dock_settings.h"
#include "ui/ellipsize_text.h"
#include "ui/keymap.h"
#include "ui/strip_buttons.h"
#include "ui/theme.h"
#include "ui/timeline_header_layout.h"
#include "ui/timeline_parts.h"
#include "ui/ui_rect_registry.h"
#include "ui/widgets.h"

namespace velmo {
namespace {

// NoDecoration removes ImGui's own scrollbars, which DrawScrollbars replaces, and
// NoScrollWithMouse leaves the wheel to HandleZoomAndScroll.
constexpr ImGuiWindowFlags kPanelFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                         ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                                         ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoScrollWithMouse;

// Gathers every scroll and zoom input that arrives before drawing: a pending zoom request, the
// wheel, the keys and the playhead during playback. It runs ahead of the drawing calls so that the
// whole panel is painted with one scroll and one cell width.
void HandleZoomAndScroll(AppState& app, TimelineLayout& layout, TimelineView& view) {
  TimelineState& t = app.requests.timeline;
  // A factor of 1 means no request is waiting. It is put back to 1 once used, or the same zoom
  // would be applied again every frame.
  if (t.timelineZoomFactor != 1.0f) {
    SetCellWidth(layout, view, t.timelineZoomFactor, t.timelineZoomAnchorX);
    t.timelineZoomFactor = 1.0f;
  }
  const ImGuiIO& io = ImGui::GetIO();
  const ImVec2 m = io.MousePos;
  // The flag keeps the wheel working while an item is held, such as during a drag in the sheet.
  const bool inPanel = ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
  if (inPanel && io.MouseWheel != 0.0f) {
    // The column test has no lower limit, while the cells end at rowsBottom, so the wheel does
    // nothing over the horizontal scrollbar. Over the header neither test holds.
    const bool overColumn = m.x < layout.cellsLeft && m.y >= layout.y + kTlHeaderHeight;
    const bool overCells = m.x >= layout.cellsLeft && m.y >= layout.y + kTlHeaderHeight && m.y < layout.rowsBottom;
    const bool pixelStep = app.requests.view.wheelPixelStep;
    if (overColumn) {
      ScrollTimelineRows(view, io.MouseWheel, pixelStep, ImGui::GetFontSize());
    } else if (overCells) {
      // Shift moves three columns a notch: with 20 px cells, one notch up lowers the scroll by 60.
      // Without a modifier the width is multiplied by the step raised to the wheel amount, so two
      // notches zoom by its square and a notch down by its inverse, anchored at the pointer.
      if (io.KeyShift) view.scroll -= io.MouseWheel * layout.cellWidth * 3.0f;
      else if (io.KeyAlt) ScrollTimelineRows(view, io.MouseWheel, pixelStep, ImGui::GetFontSize());
      else SetCellWidth(layout, view, std::pow(kTlZoomStep, io.MouseWheel), m.x);
    }
  }
  // The zoom keys wait while a field has the keyboard or Preferences listens for a chord.
  if (!io.WantTextInput && !Keymap::IsSuspended()) {
    // ColumnX gives a column's left edge, so half a cell more anchors the key zoom at the middle
    // of the current frame.
    const float anchor = ColumnX(layout, layout.currentFrame) + layout.cellWidth * 0.5f;
    if (ImGui::IsKeyPressed(ImGuiKey_Equal, true) || ImGui::IsKeyPressed(ImGuiKey_KeypadAdd, true))
      SetCellWidth(layout, view, kTlZoomStep, anchor);
    if (ImGui::IsKeyPressed(ImGuiKey_Minus, true) || ImGui::IsKeyPressed(ImGuiKey_KeypadSubtract, true))
      SetCellWidth(layout, view, kTlZoomStepOut, anchor);
  }
  // Comes after the zoom so that following the playhead uses the final cell width, and before the
  // clamp so that the result stays in range.
  if (app.requests.playback.playing) FollowPlayhead(layout, view, layout.currentFrame);
  ClampTimelineScroll(layout, view);
  // The layout was computed before these inputs changed the view. Without this copy the parts that
  // read layout.scroll, such as the grid, would be drawn with the old scroll.
  layout.scroll = view.scroll;
}

// Paints only the background, so the caller draws its symbol after this returns or the fill would
// cover it. Unlike StripButton, it shows the tooltip without a delay.
bool SmallButton(const char* id, float x, float y, float w, float h, const char* tooltip, const char* name = nullptr) {
  ImGui::SetCursorScreenPos(ImVec2(x, y));
  const bool pressed = ImGui::InvisibleButton(id, ImVec2(w, h));
  const bool hovered = ImGui::IsItemHovered();
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->AddRectFilled(ImVec2(x, y), ImVec2(x + w, y + h), hovered ? Theme().hover : Theme().raised, 3.0f);
  if (hovered && tooltip) Tooltip("%s", tooltip);
  if (name != nullptr) RegisterUiRect(name, UiPoint{x, y}, UiPoint{x + w, y + h});
  return pressed;
}

// Flooring and adding a half puts the centre in the middle of a pixel, which keeps the thin
// strokes even: x 10 and width 18 give 19.5.
void DrawPlusMinus(float x, float y, float w, float h, bool plus) {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const float cx = std::floor(x + w * 0.5f) + 0.5f, cy = std::floor(y + h * 0.5f) + 0.5f;
  dl->AddLine(ImVec2(cx - 4, cy), ImVec2(cx + 4, cy), Theme().text, 1.5f);
  if (plus) dl->AddLine(ImVec2(cx, cy - 4), ImVec2(cx, cy + 4), Theme().text, 1.5f);
}

// The legend's words; the in-between one shows only while that feature is available.
constexpr const char* kLegendWords[] = {"key", "inbetween (AI)", "hold", "loop", "cel #"};

// Must add up the same advance as DrawLegend, since the header reserves its room from this sum: 14
// px for the marker, the word, then a 10 px gap. A 20 px word takes 44.
float LegendWidth(const AppState& app) {
  const bool ai = app.requests.inbetween.inbetweenAvailable;
  float width = 0.0f;
  for (int i = 0; i < 5; ++i)
    if (i != 1 || ai) width += 14.0f + ImGui::CalcTextSize(kLegendWords[i]).x + 10.0f;
  return width;
}

// The legend from `left`; it ends 31 px left of the panel's right edge.
void DrawLegend(const AppState& app, const TimelineLayout& layout, float left) {
  const bool ai = app.requests.inbetween.inbetweenAvailable;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const float cy = layout.y + kTlHeaderHeight * 0.5f;
  float x = left;
  // The index ties each marker to its word in kLegendWords, so reordering the words means
  // reordering the tests below. Skipping the in-between entry does not advance x, so no hole is
  // left.
  for (int i = 0; i < 5; ++i) {
    if (i == 1 && !ai) continue;
    const float sx = x + 5.0f;
    // Literal colours are packed like ThemeColors, alpha first and red last: 0xFF225C7A is opaque
    // with red 7A, green 5C and blue 22.
    if (i == 0) DrawDiamond(dl, sx, cy, 4.5f, 0xFF225C7Au, Theme().outline);
    if (i == 1) DrawDiamond(dl, sx, cy, 4.5f, 0xFF805F1Cu, Theme().accent);
    if (i == 2) dl->AddRectFilled(ImVec2(sx - 5, cy - 4), ImVec2(sx + 5, cy + 4), Theme().raised, 1.0f);
    if (i == 3) dl->AddRectFilled(ImVec2(sx - 5, cy - 4), ImVec2(sx + 5, cy + 4), 0x1F61B657u);
    if (i == 4) dl->AddText(ImVec2(sx - 4, cy - ImGui::GetFontSize() * 0.5f), Theme().dimText, "3");
    dl->AddText(ImVec2(x + 14.0f, cy - ImGui::GetFontSize() * 0.5f), Theme().dimText, kLegendWords[i]);
    x += 14.0f + ImGui::CalcTextSize(kLegendWords[i]).x + 10.0f;
  }
  RegisterUiRect("timeline.legend", UiPoint{left, layout.y + 3.0f}, UiPoint{x, layout.y + kTlHeaderHeight - 3.0f});
}

// "generating · %d left · %d%%" while in-between jobs wait; empty otherwise.
std::string GenerateProgressText(const AppState& app) {
  const InbetweenState& s = app.requests.inbetween;
  if (!s.inbetweenAvailable || s.inbetweenPendingCount <= 0) return {};
  char text[64];
  // The two escaped bytes are a middle dot in UTF-8. The space after them also ends the hex
  // escape, which would otherwise swallow a following hex digit. A progress of 0.426 reads 43%.
  std::snprintf(text, sizeof text, "generating \xC2\xB7 %d left \xC2\xB7 %d%%", s.inbetweenPendingCount,
                int(std::lround(double(s.inbetweenProgress) * 100.0)));
  return text;
}

// The in-between "Generate" button and, while jobs wait, how many and how far (shortened to its room).
void DrawGenerate(AppState& app, const HeaderLayout& at, float y, const std::string& progress) {
  InbetweenState& s = app.requests.inbetween;
  ImGui::SetCursorScreenPos(ImVec2(at.generateX, y));
  if (ImGui::Button("Generate##generate", ImVec2(kHeaderGenerateWidth, 18))) {
    // The click only raises a flag and notes the button's top left corner as the popup's anchor;
    // no popup is opened here.
    s.generatePopupOpen = true;
    s.generatePopupAnchor = {at.generateX, y};
  }
  RegisterUiRect("timeline.generate", UiPoint{at.generateX, y}, UiPoint{at.generateX + kHeaderGenerateWidth, y + 18});
  if (at.progressWidth <= 0.0f || progress.empty()) return;
  const std::string shown = EllipsizeText(progress.c_str(), at.progressWidth);
  ImGui::GetWindowDrawList()->AddText(ImVec2(at.progressX, y + 1), Theme().dimText, shown.c_str());
  // The registered rect is measured from the shortened text, not from the full room it was given.
  RegisterUiRect("timeline.progress", UiPoint{at.progressX, y + 1},
                 UiPoint{at.progressX + ImGui::CalcTextSize(shown.c_str()).x, y + 1 + ImGui::GetFontSize()});
}

// The folded sheet's layer picker as wide as its label (the layer's name, at most 140 px).
float FoldedLayerPickerWidth(const AppState& app) {
  // With no active layer the width is 0. Otherwise the padding counts on both sides: a 60 px name
  // with the style's 6 px padding asks for 72.
  const Layer* active = app.editor.document.LayerAt(app.editor.activeLayer);
  if (active == nullptr) return 0.0f;
  const std::string name = EllipsizeText(active->name.c_str(), 140.0f);
  return ImGui::CalcTextSize(name.c_str()).x + 2.0f * ImGui::GetStyle().FramePadding.x;
}

// While the sheet is folded: the active layer's name, a click away from picking another.
void DrawFoldedLayerPicker(AppState& app, float x, float y, float width) {
  Editor& ed = app.editor;
  const Layer* active = ed.document.LayerAt(ed.activeLayer);
  if (active == nullptr) return;
  const float pad = 2.0f * ImGui::GetStyle().FramePadding.x;
  // Shortened again here because the header may grant less than was asked for: a width of 100 with
  // 12 px of padding leaves 88 for the name.
  const std::string name = EllipsizeText(active->name.c_str(), std::min(140.0f, width - pad));
  ImGui::SetCursorScreenPos(ImVec2(x, y));
  // ImGui hashes the whole label, so this button's id changes with the layer's name. The popup has
  // a fixed id of its own and is not affected.
  if (ImGui::Button((name + "##foldlayer").c_str(), ImVec2(width, 18))) ImGui::OpenPopup("##foldpick");
  RegisterUiRect("timeline.foldlayer", UiPoint{x, y}, UiPoint{x + width, y + 18});
  // Asks about the button, so it has to come before the popup adds items of its own.
  if (ImGui::IsItemHovered()) {
    if (active->locked) Tooltip("Drawing on %s \xC2\xB7 locked, refuses the pen \xC2\xB7 click to switch", active->name.c_str());
    else if (active->visible) Tooltip("Drawing on %s \xC2\xB7 click to switch layers", active->name.c_str());
    else Tooltip("Drawing on %s \xC2\xB7 hidden, ink lands unseen \xC2\xB7 click to switch", active->name.c_str());
  }
  if (ImGui::BeginPopup("##foldpick")) {
    // Runs from the highest index down to 0, so the last layer of the document heads the list.
    for (std::int32_t l = ed.document.LayerCount() - 1; l >= 0; --l) {
      const Layer* layer = ed.document.LayerAt(l);
      char item[160];
      // The index after ## is not shown but gives layers of the same name separate ids.
      std::snprintf(item, sizeof item, "%s%s%s##fl%d", layer->name.c_str(), layer->locked ? " \xC2\xB7 locked" : "",
                    layer->visible ? "" : " \xC2\xB7 hidden", l);
      if (ImGui::MenuItem(item, nullptr, l == ed.activeLayer)) ed.activeLayer = l;
    }
    ImGui::EndPopup();
  }
}

// Measures its texts first, lets LayOutTimelineHeader share out the width, then draws each control
// at the place it was given. Clicks on the fold, animatic and zoom buttons change the dock or the
// view directly.
void DrawHeader(AppState& app, TimelineLayout& layout, TimelineView& view) {
  DockSettings& dock = Dock();
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ThemeColors& t = Theme();
  dl->AddRectFilled(ImVec2(layout.x, layout.y), ImVec2(layout.x + layout.w, layout.y + kTlHeaderHeight), t.panel);
  dl->AddLine(ImVec2(layout.x, layout.y), ImVec2(layout.x + layout.w, layout.y), t.outline, 1.0f);
  const Document& doc = app.editor.document;
  char title[160];
  // A negative segment means that the playhead stands in no cut, so the title goes without a cut
  // name.
  if (layout.currentSegment >= 0)
    std::snprintf(title, sizeof title, "Timeline \xC2\xB7 Dope Sheet - C %s",
                  doc.CutAt(layout.segments[std::size_t(layout.currentSegment)].cutIndex)->name.c_str());
  else
    std::snprintf(title, sizeof title, "Timeline \xC2\xB7 Dope Sheet");
  const std::string progress = GenerateProgressText(app);
  HeaderInputs in;
  in.x = layout.x;
  in.w = layout.w;
  in.titleWidth = ImGui::CalcTextSize(title).x;
  in.generate = app.requests.inbetween.inbetweenAvailable;
  // Widths are left at 0 for controls that have nothing to show.
  in.progressWidth = progress.empty() ? 0.0f : ImGui::CalcTextSize(progress.c_str()).x;
  in.folded = dock.timelineFolded;
  in.pickerWidth = in.folded ? FoldedLayerPickerWidth(app) : 0.0f;
  in.legendWidth = LegendWidth(app);
  const HeaderLayout at = LayOutTimelineHeader(in);

  const char* foldTip = dock.timelineFolded ? "Show the dope sheet" : "Hide the dope sheet";
  const Glyph glyph = dock.timelineFolded ? Glyph::kExpand : Glyph::kCollapse;
  bool flip = StripButton("##tlfold", "timeline.fold", at.foldX, layout.y, 18, false, foldTip, glyph);
  // Uses |= rather than a short-circuiting test so that the second button is drawn even when the
  // first was pressed. Each has its own id, and either one flips the fold.
  flip |= StripButton("##tlfold2", "timeline.fold2", at.fold2X, layout.y, 18, false, foldTip, glyph);
  if (flip) {
    dock.timelineFolded = !dock.timelineFolded;
    static_cast<void>(SaveDockIni());  // a failure is told in a notice at the next frame
  }
  // The title gives way to the controls: shortened with "...", left out when not even that fits.
  const std::string shown = EllipsizeText(title, at.titleWidth);
  const float shownWidth = ImGui::CalcTextSize(shown.c_str()).x;
  if (shownWidth <= at.titleWidth) {
    const float ty = layout.y + (kTlHeaderHeight - ImGui::GetFontSize()) * 0.5f;
    dl->AddText(ImVec2(at.titleX, ty), t.text, shown.c_str());
    RegisterUiRect("timeline.title", UiPoint{at.titleX, ty}, UiPoint{at.titleX + shownWidth, ty + ImGui::GetFontSize()});
  }
  if (in.generate) DrawGenerate(app, at, layout.y + 3, progress);
  if (at.pickerWidth > 0.0f) DrawFoldedLayerPicker(app, at.pickerX, layout.y + 3, at.pickerWidth);
  if (at.legendShown) DrawLegend(app, layout, at.legendX);
  const float animX = at.animaticX;
  if (SmallButton("##animatic", animX, layout.y + 3, 24, 18,
                  view.animatic ? "Back to the dope sheet" : "Animatic: a thumbnail of every cut", "timeline.animatic"))
    view.animatic = !view.animatic;
  // A 12 by 10 px frame centred on the 24 by 18 button. It is drawn after the click was handled,
  // so its colour already follows the new state.
  dl->AddRect(ImVec2(animX + 6, layout.y + 7), ImVec2(animX + 18, layout.y + 17), view.animatic ? t.accent : t.dimText);
  if (dock.timelineFolded) return;
  // The buttons zoom about the middle of the cells, since the pointer is up on the header, whereas
  // the wheel zooms about the pointer and the keys about the current frame.
  const float mid = layout.cellsLeft + layout.cellsWidth * 0.5f;
  if (SmallButton("##tlzoomin", at.zoomInX, layout.y + 3, 18, 18, "Spread the sheet out  ( + )", "timeline.zoomin"))
    SetCellWidth(layout, view, kTlZoomStep, mid);
  DrawPlusMinus(at.zoomInX, layout.y + 3, 18, 18, true);
  if (SmallButton("##tlzoomout", at.zoomOutX, layout.y + 3, 18, 18, "Pack the sheet tighter  ( - )", "timeline.zoomout"))
    SetCellWidth(layout, view, kTlZoomStepOut, mid);
  DrawPlusMinus(at.zoomOutX, layout.y + 3, 18, 18, false);
}

void DrawGrid(const TimelineLayout& layout) {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  // Starts near the first visible column instead of at 0: a scroll of 205 with 20 px cells begins
  // at column 10. The loop includes totalFrames, because the last frame needs a line on its right
  // edge too.
  const std::int32_t first = std::max(0, std::int32_t((layout.scroll - 1.0f) / layout.cellWidth));
  for (std::int32_t k = first; k <= layout.totalFrames; ++k) {
    const float x = std::floor(ColumnX(layout, k));
    // The grid is drawn outside the clip rects, so lines left of the cells have to be skipped by
    // hand.
    if (x < layout.cellsLeft - 1.0f) continue;
    if (x > layout.x + layout.w) break;
    // A faint white line at 0 and then at 5, 11, 17 and so on, before every sixth frame; the rest
    // are translucent black.
    const std::uint32_t c = (k == 0 || (k + 1) % 6 == 0) ? 0x0FFFFFFFu : 0x5A000000u;
    dl->AddRectFilled(ImVec2(x, layout.rowsTop), ImVec2(x + 1, layout.rowsBottom - 1), c);
  }
}

void DrawOnionRange(const AppState& app, const TimelineLayout& layout) {
  const OnionSettings& o = app.requests.onion;
  if (!o.on || layout.totalFrames < 1 || (o.framesBefore <= 0 && o.framesAfter <= 0)) return;
  // The right bound is exclusive, hence the extra 1: at frame 10 with 2 before and 3 after, the
  // range runs from column 8 up to the left edge of 14. Both ends are held within the sheet.
  const std::int32_t left = std::max(0, layout.currentFrame - o.framesBefore);
  const std::int32_t right = std::min(layout.totalFrames, layout.currentFrame + o.framesAfter + 1);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const float x0 = ColumnX(layout, left), x1 = ColumnX(layout, right);
  dl->AddRectFilled(ImVec2(x0, layout.rowsTop), ImVec2(x1, layout.rowsBottom), 0x0FD68F3Du);
  // Dashes of 4 px with 3 px gaps, the last one cut at the rows' bottom. The left edge is red and
  // the right one green, at half opacity.
  for (float y = layout.rowsTop; y < layout.rowsBottom; y += 7.0f) {
    dl->AddRectFilled(ImVec2(x0, y), ImVec2(x0 + 1, std::min(y + 4, layout.rowsBottom)), 0x804C57E2u);
    dl->AddRectFilled(ImVec2(x1 - 1, y), ImVec2(x1, std::min(y + 4, layout.rowsBottom)), 0x8061B657u);
  }
}

void DrawPlayhead(const TimelineLayout& layout) {
  float left = 0.0f, right = 0.0f;
  // When there is no span for the head, the line is left out as well.
  if (!PlayheadHeadSpan(layout, left, right)) return;
  const float x = (left + right) * 0.5f;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  // The wide translucent line goes down first as a glow, and the solid 2 px line is drawn over it.
  dl->AddLine(ImVec2(x, layout.rowsBottom - 1), ImVec2(x, layout.bandTop), 0x3CD68F3Du, 5.0f);
  dl->AddLine(ImVec2(x, layout.rowsBottom - 1), ImVec2(x, layout.bandTop), Theme().accent, 2.0f);
  dl->AddTriangleFilled(ImVec2(left, layout.bandTop), ImVec2(right, layout.bandTop), ImVec2(x, layout.bandTop + 6),
                        Theme().accent);
}

// Both buttons only raise a request in the app state; the document is not changed while the sheet
// is being drawn from it.
void DrawLayerButtons(AppState& app, const TimelineLayout& layout) {
  const float top = layout.rowsTop - 20.0f;
  if (SmallButton("##lyradd", layout.x + 6, top, 18, 16, "New layer")) app.requests.layers.newLayerRequested = true;
  DrawPlusMinus(layout.x + 6, top, 18, 16, true);
  // A click with a single layer left is ignored, so a delete is not requested for the last one.
  if (SmallButton("##lyrdel", layout.x + 25, top, 18, 16, "Delete active layer") &&
      app.editor.document.LayerCount() > 1)
    app.requests.layers.deleteLayerRequested = true;
  DrawPlusMinus(layout.x + 25, top, 18, 16, false);
}

// Runs after the rows and cells are painted, so a drag on either bar changes the view now and
// shows in the sheet at the next frame. The vertical bar counts in rows, the horizontal one in
// pixels.
void DrawScrollbars(const TimelineLayout& layout, TimelineView& view) {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const float right = layout.x + layout.w, bottom = layout.y + layout.h;
  float next = 0.0f;
  // The bar works in fractions of a row, and the result is rounded to the nearest whole one, as
  // the first row is an integer.
  if (DrawScrollbar(dl, "tlv", ImVec2(right - kTlScrollbarSize, layout.y + kTlHeaderHeight),
                    ImVec2(right, layout.rowsBottom), true, 0.0f, float(layout.totalRows), float(layout.firstRow),
                    float(layout.firstRow + layout.fullRows), next, true))
    view.firstRow = std::int32_t(std::lround(next));
  // The range is never smaller than the visible width: 300 px of content in an 800 px view gives a
  // range of 800, so the thumb's span does not exceed its track.
  if (DrawScrollbar(dl, "tlh", ImVec2(layout.cellsLeft, bottom - kTlScrollbarSize),
                    ImVec2(right - kTlScrollbarSize, bottom), false, 0.0f,
                    std::max(layout.contentWidth, layout.cellsWidth), view.scroll, view.scroll + layout.cellsWidth,
                    next, true))
    view.scroll = next;
  dl->AddRectFilled(ImVec2(right - kTlScrollbarSize, bottom - kTlScrollbarSize), ImVec2(right, bottom),
                    Theme().panel);
}

// The strip's top edge: dragging it sets the strip's height, kept in dock.ini when the drag ends.
void DrawStripSeam(float x, float y, float w) {
  // Remembers the previous frame's grip state, so the settings are written once when the drag ends
  // and not on every frame of it.
  static bool held = false;
  DockSettings& dock = Dock();
  if (dock.timelineFolded) return;
  const bool now = DrawSeamGrip("##tlseam", x, y, w, 5.0f, true);
  // The strips are laid out at the window's minimum height at least (ui/chrome_layout.h).
  const float height = std::max(ImGui::GetIO().DisplaySize.y, kChromeMinHeight);
  // This frame's rect was already passed in by the caller, so the new height can only show from
  // the next frame on.
  if (now) dock.timelineHeight = TimelineHeightForSeam(height, ImGui::GetIO().MousePos.y);
  if (held && !now) static_cast<void>(SaveDockIni());  // a failure is told in a notice at the next frame
  held = now;
}

// The panel; answers whether the sheet's parts were drawn (not folded, not hidden).
bool DrawTimelineWindow(AppState& app, float x, float y, float w, float h) {
  bool drawn = false;
  ImGui::SetNextWindowPos(ImVec2(x, y));
  ImGui::SetNextWindowSize(ImVec2(w, h));
  // Pushed before Begin, which reads the background, padding and border as it opens the window.
  ImGui::PushStyleColor(ImGuiCol_WindowBg, ImGui::ColorConvertU32ToFloat4(Theme().column));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  if (ImGui::Begin("##timeline", nullptr, kPanelFlags)) {
    TimelineView& view = TimelineViewState();
    // Submitted ahead of the header, whose fold buttons start at the same y: where items overlap,
    // ImGui gives the hover to the earlier one.
    DrawStripSeam(x, y, w);
    TimelineLayout layout;
    Editor& ed = app.editor;
    ComputeTimelineLayout(&ed.document, ed.playhead, view, x, y, w, h, layout);
    // Read once, before the header's fold button can flip the setting, so the body drawn below
    // matches the layout computed above; the sheet itself appears or goes at the next frame.
    const bool folded = Dock().timelineFolded;
    drawn = !folded;
    if (folded) SetSheetRect(FloatRect{});
    else {
      // Covers the layer column only, from under the header down to the end of the rows.
      const FloatRect sheet{x, y + kTlHeaderHeight, kTlLayerColumnWidth, layout.rowsBottom - (y + kTlHeaderHeight)};
      SetSheetRect(sheet);
      app.requests.timeline.sheetRect = sheet;
    }
    HandleZoomAndScroll(app, layout, view);
    DrawHeader(app, layout, view);
    if (!folded) {
      ImDrawList* dl = ImGui::GetWindowDrawList();
      const ThemeColors& t = Theme();
      dl->AddRectFilled(ImVec2(x, layout.bandTop), ImVec2(x + kTlLayerColumnWidth, y + h), t.panel);
      DrawCutBand(app, layout);
      DrawLayerButtons(app, layout);
      DrawCutEnds(app, layout);  // before the ruler's scrub button, so the handles take the press
      DrawRuler(app, layout);
      DrawCutEndLabel(layout);
      DrawGrid(layout);
      // Cells, holds, the onion range and the selection begin wherever their frames do, often
      // left of the view: they are cut at the cells' edge so the layer column stays readable.
      const ImVec2 cellsMin(layout.cellsLeft, layout.rowsTop), cellsMax(layout.cellsRight, layout.rowsBottom);
      // The last argument intersects with the clip already in force, and each push needs its own
      // pop, or later parts would be cut too.
      dl->PushClipRect(cellsMin, cellsMax, true);
      DrawOnionRange(app, layout);
      dl->PopClipRect();
      dl->PushClipRect(ImVec2(x, layout.rowsTop), ImVec2(x + w - kTlScrollbarSize, layout.rowsBottom), true);
      DrawLayerColumn(app, layout);
      DrawLayerDropTarget(app, layout);
      // Nested in the rows clip: only the cells are cut at the column's edge, and the pop brings
      // back the wider area for the camera and sound rows.
      dl->PushClipRect(cellsMin, cellsMax, true);
      DrawSheetCells(app, layout);
      dl->PopClipRect();
      DrawCameraKeyRow(app, layout);
      DrawAudioRows(app, layout);
      DrawCutBoundaries(layout);
      dl->PopClipRect();
      // Drawn after the rows clip is popped, because its line and head reach up over the ruler to
      // the cut band.
      DrawPlayhead(layout);
      DrawScrollbars(layout, view);
    }
  }
  // End is due even when Begin answered false, and the pops must match the two style variables and
  // the one colour pushed above.
  ImGui::End();
  ImGui::PopStyleVar(2);
  ImGui::PopStyleColor();
  return drawn;
}

}  // namespace

// A panel without a positive width and height is skipped entirely and counts as not drawn, just
// like a folded one.
void DrawTimeline(AppState& app, float x, float y, float w, float h) {
  bool drawn = false;
  if (w > 0.0f && h > 0.0f) drawn = DrawTimelineWindow(app, x, y, w, h);
  // A drag whose parts were not drawn this frame would never see its release: it ends here.
  if (!drawn && (SheetCellsDragLive() || CutBandDragLive() || CameraAudioDragLive())) {
    EndSheetCellsDrag(app);
    EndCutBandDrag(app);
    EndCameraAudioDrag(app);
  }
  // A camera key or sound held where its button was not drawn (scrolled away) never sees the
  // release either: the button up ends it.
  if (CameraAudioDragLive() && !ImGui::IsMouseDown(ImGuiMouseButton_Left)) EndCameraAudioDrag(app);
  // Worked out last, so a drag ended just above no longer counts as active.
  app.requests.timeline.sheetDragActive = SheetCellsDragLive() || CutBandDragLive() || CameraAudioDragLive();
}

}  // namespace velmo
