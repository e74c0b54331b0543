// The brush card: tool marks, the brush box of library presets (pick, drag to reorder, a menu
// per chip), the active tool's settings, the fill options and the pen-dynamics editor. Library
// changes are requests served by the brush-file action; edits of the active preset are written
// back through the library when a control is let go.
#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/gui/fresh_text_field.h"
#include "editor/brush_card_edits.h"
#include "editor/curve_points.h"
#include "editor/palette_edits.h"
#include "editor/tool_order.h"
#include "ui/cards/card_widgets.h"
#include "ui/cards/cards.h"
#include "ui/dock_settings.h"
#include "ui/ellipsize_text.h"
#include "ui/theme.h"
#include "ui/ui_rect_registry.h"
#include "ui/widgets.h"

namespace velmo {
namespace {

// What the card must remember from one frame to the next, since its controls are rebuilt each
// frame. -1 in pressedChip means no chip is held, and -1 in menuTarget means no menu has been
// opened yet. gripHeld is last frame's state of the seam grip, kept so that letting go can be
// noticed.
struct BrushCardState {
  std::int32_t pressedChip = -1;
  bool drag = false;
  float pressX = 0.0f, pressY = 0.0f;
  std::int32_t menuTarget = -1;
  char renameBuffer[64] = {};
  bool openRename = false;
  bool gripHeld = false;
  std::int32_t dynamicsTab = 0;
};
// One instance serves the whole card: the brush box and its dialogs use most of it, the
// pen-dynamics editor only dynamicsTab.
BrushCardState g_brush;

// Draws a small sample of the preset centred on c. Translucent discs go down before the solid one,
// so they read as a soft edge or a trail behind it.
void DrawChipGlyph(ImDrawList* dl, const BrushPreset& preset, ImVec2 c, ImU32 col) {
  // Squeezes the brush radius into a range that fits a chip: radius 0.5 gives about 2.02 px, 50
  // gives 3.75 and 100 gives 5.5.
  const float rr = preset.radius / 100.0f * 3.5f + 2.0f;
  switch (preset.mode) {
    case kBrushEraser: dl->AddCircle(c, rr, col, 20, 1.5f); break;
    case kBrushAirbrush:
      dl->AddCircleFilled(c, rr + 4, WithAlpha(col, 0x28), 24);
      dl->AddCircleFilled(c, rr + 1.5f, WithAlpha(col, 0x50), 24);
      dl->AddCircleFilled(c, rr, col, 24);
      break;
    case kBrushSmudge:
      dl->AddCircleFilled(ImVec2(c.x - rr * 1.6f, c.y), rr * 0.55f, WithAlpha(col, 0x40), 12);
      dl->AddCircleFilled(ImVec2(c.x - rr * 0.8f, c.y), rr * 0.8f, WithAlpha(col, 0x80), 16);
      dl->AddCircleFilled(c, rr, col, 24);
      break;
    default:
      if (preset.hardness < 0.75f) dl->AddCircleFilled(c, rr + 2.5f, WithAlpha(col, 0x48), 24);
      dl->AddCircleFilled(c, rr, preset.mode == kBrushMarker ? WithAlpha(col, 0xA8) : col, 24);
      // A preset with a tip image gets five faint dots around the disc, 72 degrees apart, starting
      // at 0.7 radians.
      if (!preset.tip.empty()) {
        for (int k = 0; k < 5; ++k) {
          const float a = 0.7f + float(k) * 2.0f * 3.14159265f / 5.0f;
          dl->AddCircleFilled(ImVec2(c.x + std::cos(a) * (rr + 2), c.y + std::sin(a) * (rr + 2)), 1.2f,
                              WithAlpha(col, 0x70), 8);
        }
      }
      break;
  }
}

// Lays out the chips, follows the press on them and turns the outcome into requests. The library
// is not changed here, so the count n and the indices stay valid for the whole call.
void DrawBrushBox(AppState& app) {
  BrushLibrary& lib = app.brushes;
  BrushRequests& req = app.requests.brushes;
  DockSettings& dock = Dock();
  const ImGuiIO& io = ImGui::GetIO();
  const std::int32_t n = lib.Count();
  const float w = ImGui::GetContentRegionAvail().x;
  const BrushBoxLayout box = ComputeBrushBox(w, n, dock.brushBox);
  const ImVec2 top = ImGui::GetCursorScreenPos();
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->AddRect(top, ImVec2(top.x + w, top.y + box.height), Theme().outline, 3.0f, 0, 1.0f);
  // A right click is only noted inside the scroll box. The popup is opened after the box has
  // ended, so that OpenPopup and BeginPopup work out its id at the same level.
  bool openMenu = false;
  // The chip under a drag, worked out anew each frame. It stays -1 without a drag or when the
  // scroll box is not drawn, and the release code below then moves nothing.
  std::int32_t target = -1;
  if (BeginScrollBox("##brushbox", box.height, ImVec2(5, 5))) {
    ImDrawList* bl = ImGui::GetWindowDrawList();
    const float inner = ImGui::GetContentRegionAvail().x;
    // Three columns with two gaps of 2 px: an inner width of 184 gives chips 60 wide and 51 high.
    const float cw = (inner - 4) / 3, ch = cw * 0.85f;
    const ImVec2 g = ImGui::GetCursorScreenPos();
    // The library may have shrunk since the press, so an index past its end is dropped before it
    // is used.
    if (g_brush.pressedChip >= n) g_brush.pressedChip = -1;
    // A press becomes a drag once the pointer has gone past the threshold from where it went down.
    // It then stays a drag even if the pointer comes back, so returning to the chip does not pick
    // it.
    if (g_brush.pressedChip >= 0 && io.MouseDown[0] && !g_brush.drag &&
        PastDragThreshold(io.MousePos.x - g_brush.pressX, io.MousePos.y - g_brush.pressY))
      g_brush.drag = true;
    if (g_brush.drag && g_brush.pressedChip >= 0)
      target = GridCellAt(io.MousePos.x, io.MousePos.y, g.x, g.y, cw, ch, 2.0f, 3, box.rows, n);
    const std::int32_t tool = std::int32_t(app.requests.tool.activeTool);
    for (std::int32_t i = 0; i < n; ++i) {
      const BrushPreset& preset = lib.presets[std::size_t(i)];
      // Chips fill row by row: index 4 lands in column 1 of row 1, both counted from 0.
      const ImVec2 a(g.x + float(i % 3) * (cw + 2), g.y + float(i / 3) * (ch + 2)), b(a.x + cw, a.y + ch);
      char id[24];
      // The id comes from the position, not the preset, so two presets of the same name do not
      // clash.
      std::snprintf(id, sizeof id, "##chip%d", int(i));
      ImGui::SetCursorScreenPos(a);
      // Dear ImGui asserts on an invisible button of zero size, so a very narrow dock still gets
      // at least 1 px each way.
      ImGui::InvisibleButton(id, ImVec2(std::max(1.0f, cw), std::max(1.0f, ch)));
      RegisterClippedUiRect("brush.chip" + std::to_string(i), {a.x, a.y}, {b.x, b.y});
      // The press point is kept for the threshold test above, which has already run this frame, so
      // a drag starts on the next frame at the earliest.
      if (ImGui::IsItemActivated()) {
        g_brush.pressedChip = i;
        g_brush.drag = false;
        g_brush.pressX = io.MousePos.x;
        g_brush.pressY = io.MousePos.y;
      }
      const bool hovered = ImGui::IsItemHovered();
      if (hovered && ImGui::IsMouseClicked(1)) {
        // Kept in the card's state because the menu and the rename dialog stay open over many
        // later frames.
        g_brush.menuTarget = i;
        openMenu = true;
      }
      // No tooltip while dragging, where it would cover the chips being aimed at.
      if (hovered && !g_brush.drag) {
        if (preset.mode == kBrushPen)
          Tooltip("%s\nrecolors with its palette swatch", preset.name.c_str());
        else
          Tooltip("%s", preset.name.c_str());
      }
      const bool active = BrushChipActive(preset.mode, tool, i, req.penPresetIndex, req.eraserPresetIndex);
      const bool dragged = g_brush.drag && g_brush.pressedChip == i;
      DrawPanelRect(bl, a, b, active ? Theme().sunken : Theme().raised, active, 4.0f);
      if (active) bl->AddRect(a, b, Theme().accent, 4.0f, 0, 1.5f);
      const ImU32 col = dragged ? Theme().muted : (active ? Theme().text : Theme().dimText);
      // Sets the sample in from the right and bottom edges: 14.25 px for a chip 60 px wide.
      const float gOff = cw * 0.25f * 0.75f + 3.0f;
      const ImVec2 gc(b.x - gOff, b.y - gOff);
      DrawChipGlyph(bl, preset, gc, col);
      // The name is cut 2 px short of the right edge and 37 px below the top, or at the chip's
      // bottom if that comes first.
      const ImVec4 clip(a.x, a.y, b.x - 2, std::min(b.y, a.y + 37));
      // Chips are narrow: the name in a small size, in lines broken between words; a word too
      // long for the chip, or more lines than it holds, ends in "..." (the tooltip has it whole).
      const float size = std::min(ImGui::GetFontSize(), 11.0f);
      ImFont* font = ImGui::GetFont();
      // Measures with the font and size the text is drawn in, otherwise the line breaks would not
      // match what is shown.
      const auto measure = [&](const std::string& t) { return font->CalcTextSizeA(size, FLT_MAX, 0.0f, t.c_str()).x; };
      // At least one line even on a tiny chip. With a 37 px clip and 11 px text, 35 / 11 rounds
      // down to 3 lines.
      const auto lines = std::int32_t(std::max(1.0f, std::floor((clip.w - a.y - 2.0f) / size)));
      float ly = a.y + 2;
      // The width of cw - 5 is the 3 px left margin plus the 2 px the clip takes on the right.
      for (const std::string& line : WrapWords(preset.name, cw - 5, lines, measure)) {
        bl->AddText(font, size, ImVec2(a.x + 3, ly), col, line.c_str(), nullptr, 0.0f, &clip);
        ly += size;
      }
      if (preset.mode == kBrushPen) {
        for (int k = 0; k < 3; ++k) {
          const ImVec2 s(a.x + 4 + 4.0f * float(k), gc.y - 1.5f);
          bl->AddRectFilled(s, ImVec2(s.x + 3, s.y + 3), dragged ? WithAlpha(Theme().accent, 0x40) : Theme().accent);
        }
      }
      // Drawn last, over the chip's own outline, so the drop place shows on the active chip too.
      if (i == target) bl->AddRect(a, b, Theme().accent, 4.0f, 0, 2.0f);
    }
    // The add chip.
    const ImVec2 a(g.x + float(n % 3) * (cw + 2), g.y + float(n / 3) * (ch + 2)), b(a.x + cw, a.y + ch);
    // It takes the cell after the last preset: with 4 presets, column 1 of row 1.
    ImGui::SetCursorScreenPos(a);
    if (ImGui::InvisibleButton("##addchip", ImVec2(std::max(1.0f, cw), std::max(1.0f, ch))))
      req.addPresetRequested = true;
    const bool addHovered = ImGui::IsItemHovered();
    if (addHovered) Tooltip("New brush from the current settings");
    DrawPanelRect(bl, a, b, Theme().raised, false, 4.0f);
    const ImVec2 c((a.x + b.x) / 2, (a.y + b.y) / 2);
    const float arm = ch * 0.18f;
    const ImU32 pc = addHovered ? Theme().text : Theme().dimText;
    bl->AddLine(ImVec2(c.x - arm, c.y), ImVec2(c.x + arm, c.y), pc, 2.0f);
    bl->AddLine(ImVec2(c.x, c.y - arm), ImVec2(c.x, c.y + arm), pc, 2.0f);
    // The chips were placed by absolute position, so the cursor goes back to the grid's corner and
    // one dummy item claims its full height for scrolling. The last row has no gap below it, hence
    // the - 2: two rows of 51 px take 104.
    ImGui::SetCursorScreenPos(g);
    ImGui::Dummy(ImVec2(std::max(1.0f, inner), float(box.rows) * (ch + 2) - 2));
    // The foreground list is not clipped to the box, so the dot follows the pointer outside it.
    if (g_brush.drag && g_brush.pressedChip >= 0)
      ImGui::GetForegroundDrawList()->AddCircleFilled(io.MousePos, 5.0f, Theme().accent);
    EndScrollBox();
  }
  // Outside the scroll box block, so a release ends the press even when the box is not drawn.
  // Without a drag it picks the chip; with one it moves the chip onto another. A drop on the same
  // chip or on no chip changes nothing.
  if (g_brush.pressedChip >= 0 && io.MouseReleased[0]) {
    if (!g_brush.drag) {
      req.pickPresetRequested = g_brush.pressedChip;
    } else if (target >= 0 && target != g_brush.pressedChip) {
      req.presetMoveFrom = g_brush.pressedChip;
      req.presetMoveTo = target;
    }
    g_brush.pressedChip = -1;
    g_brush.drag = false;
  }
  const float bottom = top.y + box.height;
  const bool held = DrawSeamGrip("##brushboxseam", top.x, bottom, w, 6.0f, true);
  DrawBadge(dl, top.x + w / 2, bottom + 2.0f, held);
  // The height follows the pointer, from one chip row plus 10 px up to the larger of the content
  // height and the default height. The box was laid out earlier in this call, so the new height
  // shows on the next frame.
  if (held)
    dock.brushBox = std::min(std::max(io.MousePos.y - top.y, box.chipH + 10.0f),
                             std::max(box.contentHeight, box.defaultHeight));
  // Saved once, on the frame the grip is let go, instead of on each frame of the drag.
  if (g_brush.gripHeld && !held) static_cast<void>(SaveDockIni());  // a failure is told in a notice at the next frame
  g_brush.gripHeld = held;
  ImGui::SetCursorScreenPos(ImVec2(top.x, bottom + 8.0f));
  if (ImGui::SmallButton("Import brush...")) req.importPackRequested = true;
  if (ImGui::IsItemHovered()) Tooltip("Add a brush from a .vbrush file");

  if (openMenu) ImGui::OpenPopup("##chipmenu");
  if (ImGui::BeginPopup("##chipmenu")) {
    const std::int32_t t = g_brush.menuTarget;
    // Checked again because the library can change while the menu is open.
    if (t >= 0 && t < n) {
      ImGui::TextDisabled("%s", lib.presets[std::size_t(t)].name.c_str());
      ImGui::Separator();
      if (ImGui::MenuItem("Duplicate")) req.duplicatePresetRequested = t;
      if (ImGui::MenuItem("Rename...")) {
        // A name longer than 63 bytes is cut to fit and still ends in a null.
        std::snprintf(g_brush.renameBuffer, sizeof g_brush.renameBuffer, "%s", lib.presets[std::size_t(t)].name.c_str());
        // The dialog is opened after EndPopup. Opened here, its id would belong to the menu's
        // window and BeginPopupModal below would not find it.
        g_brush.openRename = true;
      }
      ImGui::Separator();
      if (ImGui::MenuItem("Export brush...")) req.exportPresetRequested = t;
      ImGui::Separator();
      if (ImGui::MenuItem("Delete")) req.deletePresetRequested = t;
    }
    ImGui::EndPopup();
  }
  if (g_brush.openRename) {
    // Cleared before opening, so that one menu choice opens the dialog once.
    g_brush.openRename = false;
    ImGui::OpenPopup("Rename brush");
  }
  if (ImGui::BeginPopupModal("Rename brush", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
    if (ImGui::IsWindowAppearing()) {
      ForgetIdleTextEdit();
      // Focus goes to the next item, the name field, and only on the first frame; asking on each
      // frame would keep pulling it back from the buttons.
      ImGui::SetKeyboardFocusHere();
    }
    ImGui::SetNextItemWidth(220.0f);
    // With this flag the field returns true on Enter, not on each keystroke, so typing does not
    // commit the name.
    bool commit = ImGui::InputText("##rn", g_brush.renameBuffer, sizeof g_brush.renameBuffer,
                                   ImGuiInputTextFlags_EnterReturnsTrue);
    if (ImGui::Button("Rename")) commit = true;
    ImGui::SameLine();
    if (ImGui::Button("Cancel")) ImGui::CloseCurrentPopup();
    // An empty name leaves the dialog open. The index is checked again in case the library shrank
    // while the dialog was up.
    if (commit && g_brush.renameBuffer[0] != '\0' && g_brush.menuTarget >= 0 && g_brush.menuTarget < n) {
      req.renamePresetRequested = g_brush.menuTarget;
      req.renameText = g_brush.renameBuffer;
      ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
  }
}

// One slider on a preset field: stored through the library when the edit ends.
void PresetSlider(const char* label, float& field, float lo, float hi, const char* text, bool gradient, float scale,
                  bool& stored) {
  bool released = false;
  DrawLabeledSlider(label, field, lo, hi, text, gradient, scale, true, &released);
  // Only ever raised, never cleared here, so one flag gathers the releases of several sliders and
  // the caller writes once.
  if (released) stored = true;
}

// Pass 0 draws the tip row and pass 1 the paper row. A choice goes through SetActiveTip or
// SetActivePaper and does not raise stored; only the two paper sliders do.
void DrawTipAndPaper(AppState& app, BrushPreset& preset, bool& stored) {
  BrushLibrary& lib = app.brushes;
  const float w = ImGui::GetContentRegionAvail().x;
  for (int paper = 0; paper < 2; ++paper) {
    std::string& name = paper ? preset.texture : preset.tip;
    const char* none = paper ? "(none)" : "(round)";
    // Leaves room for the 60 px Import button and the 4 px gap: 200 px across gives a list 136
    // wide.
    ImGui::SetNextItemWidth(std::max(20.0f, w - 60 - 4));
    if (ImGui::BeginCombo(paper ? "##tex" : "##tip", name.empty() ? none : name.c_str())) {
      if (ImGui::Selectable(none, name.empty())) {
        static_cast<void>(paper ? SetActivePaper(app, "") : SetActiveTip(app, ""));  // a failed write is told in a notice
      }
      for (const std::string& item : paper ? lib.TextureNames() : lib.TipNames()) {
        if (ImGui::Selectable(item.c_str(), item == name))
          static_cast<void>(paper ? SetActivePaper(app, item) : SetActiveTip(app, item));  // a failed write is told in a notice
      }
      ImGui::EndCombo();
    }
    ImGui::SameLine(0, 4);
    // Both buttons read Import; the part after ## keeps their ids apart.
    if (ImGui::Button(paper ? "Import##tex" : "Import##tip", ImVec2(60, 0))) {
      (paper ? app.requests.brushes.importPaperRequested : app.requests.brushes.importTipRequested) = true;
    }
    if (ImGui::IsItemHovered()) Tooltip(paper ? "Bring in a PNG as paper grain" : "Bring in a PNG as a new brush tip");
  }
  // Strength and scale are shown only while a paper is chosen.
  if (!preset.texture.empty()) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f%%", double(preset.textureStrength * 100));
    PresetSlider("Grain", preset.textureStrength, 0.0f, 1.0f, text, false, 100.0f, stored);
    std::snprintf(text, sizeof text, "%.2fx", double(preset.textureScale));
    PresetSlider("Scale", preset.textureScale, 0.25f, 4.0f, text, false, 1.0f, stored);
  }
}

void Heading(const char* text) {
  ImGui::Dummy(ImVec2(1, 4));
  ImGui::TextDisabled("%s", text);
}

}  // namespace

// The whole-number options pass through a float for the slider and go back through their setters
// only when it reports a change. These are settings of the fill, not of the preset, so nothing
// here asks for a preset write.
void DrawFillOptions(AppState& app) {
  FillSettings& fill = app.requests.fill;
  char text[24];
  float v = float(fill.options.tolerance);
  std::snprintf(text, sizeof text, "%d", int(fill.options.tolerance));
  if (DrawLabeledSlider("Tolerance", v, 0, 255, text, false, 1.0f)) SetFillTolerance(fill, v);
  v = float(fill.options.grow);
  std::snprintf(text, sizeof text, "%d px", int(fill.options.grow));
  if (DrawLabeledSlider("Grow", v, 0, 8, text, false, 1.0f)) SetFillGrow(fill, v);
  v = float(fill.options.gapClose);
  const std::string gap = CloseGapText(fill.options.gapClose);
  if (DrawLabeledSlider("Close Gap", v, 0, 8, gap.c_str(), false, 1.0f)) SetFillCloseGap(fill, v);
  const float w = ImGui::GetContentRegionAvail().x;
  const ImVec2 p = ImGui::GetCursorScreenPos();
  // Three chips with two gaps of 4 px: a width of 200 gives 64 each.
  const float cw = (w - 8) / 3;
  // These two options are stored as numbers but the chips toggle a bool, so they are copied out
  // and written back as 1 or 0 on a change. merged is handed over directly.
  bool contiguous = fill.options.contiguous != 0, smooth = fill.options.soften != 0;
  if (DrawToggleChip("Contig", contiguous, p, cw, "Only the patch you clicked, not every pixel that colour"))
    fill.options.contiguous = contiguous ? 1 : 0;
  DrawToggleChip("Merged", fill.merged, ImVec2(p.x + cw + 4, p.y), cw,
                 "Read the flattened frame, so lineart on another layer still stops the fill");
  if (DrawToggleChip("Smooth", smooth, ImVec2(p.x + 2 * (cw + 4), p.y), cw, "Soften the region edge by a pixel"))
    fill.options.soften = smooth ? 1 : 0;
  // The chips sit at absolute positions; this puts the cursor back and reserves their row, so that
  // what follows starts below them.
  ImGui::SetCursorScreenPos(p);
  ImGui::Dummy(ImVec2(w, 20));
}

// Edits one of the preset's four response curves, chosen by the tab, and previews it below. The
// curve is changed in place; stored tells the caller to write the preset back.
void DrawPenDynamics(AppState& app, BrushPreset& preset, bool& stored) {
  static_cast<void>(app);
  static const char* const kTabs[4] = {"Press>Sz", "Press>Fl", "Speed>Sz", "Tilt>Sz"};
  const float w = ImGui::GetContentRegionAvail().x;
  const ImVec2 p = ImGui::GetCursorScreenPos();
  const float tw = (w - 2) / 2;
  for (int t = 0; t < 4; ++t) {
    char id[24];
    std::snprintf(id, sizeof id, "##ptgt%d", t);
    // Two by two: tab 3 sits in the second column, 20 px down.
    const ImVec2 at(p.x + float(t % 2) * (tw + 2), p.y + float(t / 2) * 20.0f);
    if (DrawTabButton(id, kTabs[t], at, ImVec2(tw, 18), g_brush.dynamicsTab == t)) g_brush.dynamicsTab = t;
  }
  ImGui::SetCursorScreenPos(p);
  // The tab rows end 38 px down (20 + 18); the other 5 px are space below them.
  ImGui::Dummy(ImVec2(w, 43));

  // Fetched after the tabs are drawn, so a click on a tab shows its curve in the same frame. It is
  // a reference into the preset, so the controls below edit the preset itself.
  DynamicsCurve& block = DynamicsBlock(preset, g_brush.dynamicsTab);
  const char* suffix = DynamicsSuffix(g_brush.dynamicsTab);
  static const char* const kModes[4] = {"Lin", "In", "Out", "S"};
  const ImVec2 m = ImGui::GetCursorScreenPos();
  const float mw = (w - 6) / 4;
  // While the ease cannot be edited, Lin is the one lit, whatever mode the curve holds.
  const std::int32_t mode = EaseEditable(block) ? block.mode : 0;
  for (int k = 0; k < 4; ++k) {
    char id[24];
    std::snprintf(id, sizeof id, "##ez%s%d", suffix, k);
    // Clicking the mode the curve already has does not cause a write.
    if (DrawTabButton(id, kModes[k], ImVec2(m.x + float(k) * (mw + 2), m.y), ImVec2(mw, 18), mode == k) &&
        block.mode != k) {
      block.mode = k;
      stored = true;
    }
  }
  ImGui::SetCursorScreenPos(m);
  ImGui::Dummy(ImVec2(w, 23));
  char text[24];
  std::snprintf(text, sizeof text, "%.2f", double(block.strength));
  bool released = false;
  DrawLabeledSlider("Ease", block.strength, 0.0f, 1.0f, text, false, 1.0f, EaseEditable(block), &released);
  std::snprintf(text, sizeof text, "%.0f%%", double(block.lo * 100));
  DrawLabeledSlider("Toe", block.lo, 0.0f, 1.0f, text, false, 100.0f, true, &released);
  std::snprintf(text, sizeof text, "%.0f%%", double(block.hi * 100));
  DrawLabeledSlider("Ceiling", block.hi, 0.0f, 1.0f, text, true, 100.0f, true, &released);
  if (released) stored = true;

  const ImVec2 b = ImGui::GetCursorScreenPos();
  ImDrawList* dl = ImGui::GetWindowDrawList();
  DrawPanelRect(dl, b, ImVec2(b.x + w, b.y + 74), Theme().sunken, true, 3.0f);
  // The diagonal from bottom left to top right is a straight response, there to compare the curve
  // with.
  dl->AddLine(ImVec2(b.x + 1, b.y + 73), ImVec2(b.x + w - 1, b.y + 1), Theme().muted, 1.0f);
  const auto pts = CurvePreviewPoints(block, b.x, b.y, w);
  // A line of N segments has N + 1 points. The preview must not return more than that, or the copy
  // below would run past the array.
  ImVec2 line[kCurvePreviewSegments + 1];
  for (std::size_t i = 0; i < pts.size(); ++i) line[i] = ImVec2(pts[i].x, pts[i].y);
  dl->AddPolyline(line, kCurvePreviewSegments + 1, Theme().accent, 0, 1.75f);
  // Reserves the 74 px panel and 4 px below it.
  ImGui::Dummy(ImVec2(w, 78));
}

// Draws the card from top to bottom, with the settings that suit the active tool. Edits to the
// preset only raise stored on the way, and the single write comes at the end.
void DrawBrushCard(AppState& app) {
  DrawToolMarks(app);
  // With no presets the box is left out, and so is the tip and paper section further down; the
  // sliders still work on what ActiveBrush returns.
  if (app.brushes.Count() > 0) DrawBrushBox(app);
  const std::int32_t tool = std::int32_t(app.requests.tool.activeTool);
  BrushPreset& preset = ActiveBrush(app);
  bool stored = false;
  char text[32];
  ImGui::Dummy(ImVec2(1, 2));
  if (tool == 0 || tool == 1 || tool == 4) {
    std::snprintf(text, sizeof text, "%.0f px", double(preset.radius));
    PresetSlider("Size", preset.radius, 0.5f, 100.0f, text, true, 1.0f, stored);
    std::snprintf(text, sizeof text, "%.0f%%", double(preset.hardness * 100));
    PresetSlider("Hardness", preset.hardness, 0.0f, 1.0f, text, false, 100.0f, stored);
    std::snprintf(text, sizeof text, "%.0f%%", double(preset.opacity * 100));
    PresetSlider("Opacity", preset.opacity, 0.0f, 1.0f, text, false, 100.0f, stored);
    std::snprintf(text, sizeof text, "%.0f%%", double(preset.flow * 100));
    PresetSlider("Flow", preset.flow, 0.0f, 1.0f, text, false, 100.0f, stored);
    Heading("PEN DYNAMICS");
    DrawPenDynamics(app, preset, stored);
    if (app.brushes.Count() > 0) {
      Heading("TIP & PAPER");
      DrawTipAndPaper(app, preset, stored);
    }
  } else if (tool == 2) {
    // Of the preset's own settings this tool shows only the opacity; the rest are the shared fill
    // options.
    std::snprintf(text, sizeof text, "%.0f%%", double(preset.opacity * 100));
    PresetSlider("Opacity", preset.opacity, 0.0f, 1.0f, text, false, 100.0f, stored);
    ImGui::Dummy(ImVec2(1, 6));
    DrawFillOptions(app);
  } else if (tool == 8) {
    DrawFillOptions(app);
  } else if (tool == 5) {
    // The camera's controls live in another card, so this one only points there, or offers to show
    // that card when it is hidden.
    if (IsCardShown(kCardCamera)) {
      ImGui::TextDisabled("(Camera has its own panel)");
    } else if (ImGui::SmallButton("Show the Camera panel")) {
      SetCardShown(kCardCamera, true);
    }
  } else {
    ImGui::TextDisabled("(%s has no settings)", ToolInfoFor(tool).displayName);
  }
  if (stored) static_cast<void>(StoreActivePreset(app));  // a failed write is told in a notice
}

}  // namespace velmo
