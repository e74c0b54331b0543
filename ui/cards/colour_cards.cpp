// The colour card (hue ring around a saturation / value square) and the values card (RGB or HSV
// sliders and a hex field). Both edit the active brush colour's R, G and B through one shared
// HSV state; the arithmetic is editor/colour_values.
#include <numbers>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "editor/colour_values.h"
#include "editor/palette_edits.h"
#include "ui/cards/card_widgets.h"
#include "ui/cards/cards.h"
#include "ui/dock_settings.h"
#include "ui/theme.h"
#include "ui/widgets.h"

namespace velmo {
namespace {


// Both cards work within one frame: sync the shared HSV state from the brush colour, draw from it,
// then write an edit straight back. The ring and the HSV sliders edit through that state, while
// the RGB sliders and the hex field change the colour bytes first and sync the state afterwards.
// The state must be synced before anything is drawn, or markers and tracks would show a colour the
// brush no longer has.
ImU32 HsvColour(float h, float s, float v) {
  std::uint8_t r, g, b;
  HsvToRgb(h, s, v, r, g, b);
  return IM_COL32(r, g, b, 255);
}

// Kept between frames because the text field edits `hex` in place. The buffer holds six digits and
// the terminator with one byte to spare.
struct ValuesCardState {
  char hex[8] = "000000";
  bool hexWasActive = false;
};
ValuesCardState g_values;

void DrawHueRing(BrushColor& colour, ImVec2 topLeft, float d) {
  ColourRingState& st = SharedColourRing();
  SyncHsvFromColour(st, colour);
  const RingGeometry g = MakeRingGeometry(topLeft.x, topLeft.y, d);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImVec2 c(g.cx, g.cy);
  // About three segments per pixel of outer radius: a radius of 60 gives 180, while a radius of 20
  // gives 60 and is raised to 128.
  const std::int32_t n = std::clamp(std::int32_t(g.outer * 3.0f), 128, 512);
  const ImDrawListFlags saved = dl->Flags;
  // Antialiased edges on neighbouring quads would leave faint seams around the ring, so they are
  // off for the fill and the saved flags come back before the outlines.
  dl->Flags &= ~ImDrawListFlags_AntiAliasedFill;
  for (std::int32_t i = 0; i < n; ++i) {
    // Hue 0 sits at the top and, with y pointing down, the falling angle runs counter-clockwise: a
    // quarter of the way round is the left side.
    const float a0 = -std::numbers::pi_v<float> / 2 - float(i) / float(n) * 2 * std::numbers::pi_v<float>;
    const float a1 = -std::numbers::pi_v<float> / 2 - float(i + 1) / float(n) * 2 * std::numbers::pi_v<float>;
    const ImU32 col = HsvColour((float(i) + 0.5f) / float(n), 1.0f, 1.0f);
    dl->AddQuadFilled(ImVec2(c.x + std::cos(a0) * g.inner, c.y + std::sin(a0) * g.inner),
                      ImVec2(c.x + std::cos(a0) * g.outer, c.y + std::sin(a0) * g.outer),
                      ImVec2(c.x + std::cos(a1) * g.outer, c.y + std::sin(a1) * g.outer),
                      ImVec2(c.x + std::cos(a1) * g.inner, c.y + std::sin(a1) * g.inner), col);
  }
  dl->Flags = saved;
  const ImU32 edge = IM_COL32(0x10, 0x0F, 0x0E, 255);
  dl->AddCircle(c, g.outer, edge, n, 2.0f);
  dl->AddCircle(c, g.inner, edge, n, 2.0f);
  const ImVec2 sq0(g.squareLeft, g.squareTop), sq1(g.squareLeft + g.side, g.squareTop + g.side);
  const ImU32 pure = HsvColour(st.hue, 1.0f, 1.0f);
  dl->AddRectFilledMultiColor(sq0, sq1, IM_COL32_WHITE, pure, pure, IM_COL32_WHITE);
  // The first gradient runs from white to the pure hue, left to right; this one lays black over it
  // from top to bottom. Together they give saturation across and value upwards.
  dl->AddRectFilledMultiColor(sq0, sq1, IM_COL32(0, 0, 0, 0), IM_COL32(0, 0, 0, 0), IM_COL32_BLACK, IM_COL32_BLACK);
  dl->AddRect(sq0, sq1, Theme().outline, 0, 0, 1.0f);
  const float mid = (g.inner + g.outer) / 2;
  // Must use the same angle formula as the segments, or the marker would sit on another hue. Hue
  // 0.5 lands at the bottom.
  const float ha = -std::numbers::pi_v<float> / 2 - st.hue * 2 * std::numbers::pi_v<float>;
  const ImVec2 hm(c.x + std::cos(ha) * mid, c.y + std::sin(ha) * mid);
  dl->AddCircleFilled(hm, 3.5f, IM_COL32_WHITE);
  dl->AddCircle(hm, 4.5f, IM_COL32(0x11, 0x11, 0x11, 255), 0, 1.0f);
  const ImVec2 sm(g.squareLeft + st.saturation * g.side, g.squareTop + (1 - st.value) * g.side);
  dl->AddCircle(sm, 4.0f, IM_COL32_WHITE, 12, 1.5f);
  dl->AddCircle(sm, 5.0f, IM_COL32(0x11, 0x11, 0x11, 255), 12, 1.0f);

  ImGui::SetCursorScreenPos(topLeft);
  ImGui::InvisibleButton("##huering", ImVec2(std::max(1.0f, d), std::max(1.0f, d)));
  const ImVec2 m = ImGui::GetIO().MousePos;
  // The part grabbed is settled at the press and kept until release, so a hue drag that strays
  // over the square still turns the hue. Mode 0 edits nothing.
  if (ImGui::IsItemActivated()) st.dragMode = RingDragModeAt(g, m.x, m.y);
  if (ImGui::IsItemActive() && st.dragMode != 0) {
    if (RingDragTo(st, g, st.dragMode, m.x, m.y)) SetColourFromHsv(st, colour);
  } else if (!ImGui::IsItemActive()) {
    st.dragMode = 0;
  }
}

bool ModeButton(const char* id, const char* label, ImVec2 pos, float width, bool selected) {
  return DrawTabButton(id, label, pos, ImVec2(width, 16.0f), selected);
}

}  // namespace

ColourRingState& SharedColourRing() {
  static ColourRingState state;
  return state;
}

void DrawColorCard(AppState& app) {
  const float w = ImGui::GetContentRegionAvail().x;
  // Below this width the card draws nothing and reserves no space.
  if (w < 20.0f) return;
  const ImVec2 p = ImGui::GetCursorScreenPos();
  DrawPanelRect(ImGui::GetWindowDrawList(), p, ImVec2(p.x + w, p.y + w), Theme().sunken, true, 4.0f);
  DrawHueRing(ActiveBrush(app).color, ImVec2(p.x + 5, p.y + 5), w - 10);
  ImGui::SetCursorScreenPos(p);
  ImGui::Dummy(ImVec2(w, w + 6));
}

void DrawValuesCard(AppState& app) {
  BrushColor& colour = ActiveBrush(app).color;
  ColourRingState& st = SharedColourRing();
  SyncHsvFromColour(st, colour);
  DockSettings& dock = Dock();
  const float w = ImGui::GetContentRegionAvail().x;
  const ImVec2 p = ImGui::GetCursorScreenPos();
  // A click on the mode already shown changes nothing, so the settings are written just on a real
  // switch.
  if (ModeButton("##mrgb", "RGB", p, w / 2, !dock.colorHsv) && dock.colorHsv) {
    dock.colorHsv = false;
    static_cast<void>(SaveDockIni());  // a failure is told in a notice at the next frame
  }
  if (ModeButton("##mhsv", "HSV", ImVec2(p.x + w / 2, p.y), w / 2, dock.colorHsv) && !dock.colorHsv) {
    dock.colorHsv = true;
    static_cast<void>(SaveDockIni());  // a failure is told in a notice at the next frame
  }
  ImGui::SetCursorScreenPos(p);
  ImGui::Dummy(ImVec2(w, 21));

  if (dock.colorHsv) {
    const HsvInts shown = HsvDisplay(st);
    HsvInts edited = shown;
    ImU32 hues[25];
    // 25 stops cover hue 0 to 1 in steps of 15 degrees; both ends are red, which suits a slider
    // that wraps.
    for (int k = 0; k <= 24; ++k) hues[k] = HsvColour(float(k) / 24.0f, 1.0f, 1.0f);
    const ImU32 sat[2] = {HsvColour(st.hue, 0.0f, float(shown.v) / 100.0f),
                          HsvColour(st.hue, 1.0f, float(shown.v) / 100.0f)};
    const ImU32 val[2] = {HsvColour(st.hue, float(shown.s) / 100.0f, 0.0f),
                          HsvColour(st.hue, float(shown.s) / 100.0f, 1.0f)};
    DrawValueSlider("H", edited.h, 359, true, hues, 25);
    DrawValueSlider("S", edited.s, 100, false, sat, 2);
    DrawValueSlider("V", edited.v, 100, false, val, 2);
    static_cast<void>(ApplyHsvSliders(st, colour, shown, edited));
  } else {
    std::int32_t rgb[3] = {colour.r, colour.g, colour.b};
    bool changed = false;
    const char* labels[3] = {"R", "G", "B"};
    for (int c = 0; c < 3; ++c) {
      // Each track shows what moving that channel alone would give: for (10, 20, 30) the green
      // track runs from (10, 0, 30) to (10, 255, 30). The colour is written after the loop, so all
      // three tracks start from the same one.
      std::int32_t lo[3] = {colour.r, colour.g, colour.b}, hi[3] = {colour.r, colour.g, colour.b};
      lo[c] = 0;
      hi[c] = 255;
      const ImU32 stops[2] = {IM_COL32(lo[0], lo[1], lo[2], 255), IM_COL32(hi[0], hi[1], hi[2], 255)};
      // The slider call stands before `||`; the other way round, a change in R would skip drawing
      // G and B.
      changed = DrawValueSlider(labels[c], rgb[c], 255, false, stops, 2) || changed;
    }
    if (changed) {
      colour.r = std::uint8_t(rgb[0]);
      colour.g = std::uint8_t(rgb[1]);
      colour.b = std::uint8_t(rgb[2]);
      SyncHsvFromColour(st, colour);
    }
  }

  // Hex field.
  if (!g_values.hexWasActive) std::snprintf(g_values.hex, sizeof g_values.hex, "%s", FormatHexColour(colour).c_str());
  const ImVec2 h = ImGui::GetCursorScreenPos();
  ImGui::GetWindowDrawList()->AddText(ImVec2(h.x, h.y + ImGui::GetStyle().FramePadding.y), Theme().dimText, "#");
  ImGui::SetCursorScreenPos(ImVec2(h.x + 14, h.y));
  ImGui::SetNextItemWidth(std::max(20.0f, w - 14));
  if (ImGui::InputText("##hex", g_values.hex, sizeof g_values.hex,
                       ImGuiInputTextFlags_CharsHexadecimal | ImGuiInputTextFlags_CharsUppercase)) {
    // Text that does not parse leaves the HSV state alone.
    if (ParseHexColour(g_values.hex, colour)) SyncHsvFromColour(st, colour);
  }
  // Read right after the field, since it asks about the last item. The next frame uses it to avoid
  // overwriting half-typed digits.
  g_values.hexWasActive = ImGui::IsItemActive();
}

}  // namespace velmo
