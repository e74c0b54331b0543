/*
 * Draws the cards' shared controls by hand: invisible ImGui buttons take the pointer, and the draw
 * list paints the look over them. Callers keep the values and get back whether something changed;
 * only what must outlast a frame, such as the text being typed, scroll offsets and the drag in
 * hand, sits in the globals here. Rows place their parts at absolute screen positions and then put
 * the cursor back, so the layout moves on by one fixed step. A scroll box is a Begin/End pair
 * whose bar, drawn at the end, takes effect when the box next begins.
 */
#include "ui/cards/card_widgets.h"

#include <imgui_internal.h>

#include <numbers>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/gui/fresh_text_field.h"
#include "editor/colour_values.h"
#include "editor/curve_points.h"
#include "ui/theme.h"
#include "ui/widgets.h"

namespace velmo {
namespace {


// The one slider being typed into, by id, and its text.
struct TypingState {
  // Zero means no slider is being typed into; otherwise the ImGui id of the slider whose track is
  // replaced by a text field.
  ImGuiID id = 0;
  char text[32] = {};
  // Asks for keyboard focus once, on the first frame the field is drawn, and is cleared there.
  bool focus = false;
  // Tells a field that has lost focus from one that hasn't received it yet, since both read as
  // inactive.
  bool hadFocus = false;
};
TypingState g_typing;

// The number box being typed into, known by the first three characters of its label rather than by
// an ImGui id, so labels must differ within those three. An empty label means none is open.
struct ValueTyping {
  char label[4] = {};
  // The raw number as typed, kept apart from the slider's value so that bringing it into range
  // doesn't rewrite the text under the user's caret.
  std::int32_t typed = 0;
  bool focus = false;
  bool hadFocus = false;
};
ValueTyping g_valueTyping;

// ImGui takes the corner colours clockwise from the top left, so left, right, right, left gives a
// purely horizontal blend.
void GradientRect(ImDrawList* dl, ImVec2 a, ImVec2 b, ImU32 left, ImU32 right) {
  dl->AddRectFilledMultiColor(a, b, left, right, right, left);
}

// Carries a scroll offset from one frame's EndScrollBox to the next BeginScrollBox. Id 0 marks a
// free slot, and a negative pending means no move is waiting.
struct ScrollRecord {
  ImGuiID id = 0;
  float pending = -1.0f;
};
// Slots are claimed on first use and kept. A box that finds no slot still opens, but has nowhere
// to store a scrollbar move.
ScrollRecord g_scrollTable[16];

// What BeginScrollBox measures and EndScrollBox needs for the bar, saved because the child window
// in between changes the cursor and the available width.
struct OpenBox {
  ScrollRecord* record = nullptr;
  char name[32] = {};
  ImVec2 pos;
  float width = 0.0f;
  float height = 0.0f;
};
// A stack, so boxes may nest up to four deep; g_boxDepth is the number open and the index of the
// next free entry.
OpenBox g_boxes[4];
int g_boxDepth = 0;

}  // namespace

// Returns the cursor to the row's corner and reserves 19 px there: a 15 px control and 4 px of
// gap. Without it the next row would start wherever the last absolutely placed part left off. The
// z of the rectangle is its width.
void RowSpacer(const ImVec4& rect) {
  ImGui::SetCursorScreenPos(ImVec2(rect.x, rect.y));
  ImGui::Dummy(ImVec2(rect.z > 1 ? rect.z : 1, 19.0f));
}

// One column width for all the rows, so their tracks line up whatever each label's length. It is
// measured in the current font: a widest label of 70.4 px gives ceil(76.4) = 77, while short ones
// leave the 62 px minimum. A new label has to join the list to count.
float LabeledSliderColumn() {
  // Every label the cards give a DrawLabeledSlider row.
  static constexpr const char* kLabels[] = {"Size", "Hardness", "Opacity",   "Flow", "Grain", "Scale",
                                            "Tolerance", "Grow", "Close Gap", "Ease", "Toe",   "Ceiling"};
  constexpr float kGap = 6.0f;  // between the label's end and the track
  float column = 62.0f;
  for (const char* label : kLabels) column = std::max(column, std::ceil(ImGui::CalcTextSize(label).x + kGap));
  return column;
}

// Shows either a track or, after a double-click, a text field in its place. Returns true when the
// value differs from the one passed in. `released` is only ever set to true here, so the caller
// clears it first; it can be set even when the value didn't change.
bool DrawLabeledSlider(const char* label, float& value, float minimum, float maximum, const char* valueText,
                       bool gradient, float typingScale, bool enabled, bool* released) {
  ImVec4 row;
  DrawSectionLabel(row, label, 0.0f, 0.0f);  // the label column; RowSpacer puts the cursor back
  const float column = LabeledSliderColumn();
  const float left = row.x + column;
  const float w = std::max(8.0f, row.z - column);
  char id[48];
  std::snprintf(id, sizeof id, "##sl%s", label);
  // Hashed with the current id stack, so the same label under another pushed id has its own typing
  // state.
  const ImGuiID key = ImGui::GetID(id);
  bool changed = false;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImVec2 a(left, row.y), b(left + w, row.y + 15.0f);
  if (g_typing.id == key && enabled) {
    ImGui::SetCursorScreenPos(a);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(4, 1));
    ImGui::SetNextItemWidth(w);
    // SetKeyboardFocusHere applies to the next widget submitted, so nothing may come between it
    // and the InputText.
    if (g_typing.focus) {
      ForgetIdleTextEdit();
      ImGui::SetKeyboardFocusHere();
    }
    char editId[48];
    std::snprintf(editId, sizeof editId, "##ed%s", label);
    const bool enter = ImGui::InputText(editId, g_typing.text, sizeof g_typing.text,
                                        ImGuiInputTextFlags_CharsDecimal | ImGuiInputTextFlags_EnterReturnsTrue |
                                            ImGuiInputTextFlags_AutoSelectAll);
    ImGui::PopStyleVar();
    if (ImGui::IsItemActive()) g_typing.hadFocus = true;
    // The frame that asks for focus doesn't count, as the field may not be active yet.
    const bool lost = !g_typing.focus && g_typing.hadFocus && !ImGui::IsItemActive();
    g_typing.focus = false;
    // Three ways to close: Enter, losing focus, or a mouse click while the field never became
    // active, which would otherwise leave it open with no focus to lose.
    if (enter || lost || (!g_typing.hadFocus && !ImGui::IsItemActive() && ImGui::IsMouseClicked(0))) {
      const float v = TypedLabeledValue(g_typing.text, typingScale, minimum, maximum);
      changed = v != value;
      value = v;
      // Goes back to the track on the next frame. The edit counts as released even if the number
      // typed equals the old one.
      g_typing.id = 0;
      if (released) *released = true;
    }
  } else {
    ImGui::SetCursorScreenPos(a);
    if (!enabled) ImGui::BeginDisabled();
    ImGui::InvisibleButton(id, ImVec2(w, 15.0f));
    if (!enabled) ImGui::EndDisabled();
    // Tested before the drag, so the second press opens the text field instead of setting the
    // value from the pointer.
    if (enabled && ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(0)) {
      g_typing.id = key;
      g_typing.focus = true;
      g_typing.hadFocus = false;
      // The text is in scaled units: 0.25 with a typingScale of 100 opens as "25", and the same
      // scale is handed to TypedLabeledValue to read it back.
      std::snprintf(g_typing.text, sizeof g_typing.text, "%g", double(value * typingScale));
    } else if (enabled && ImGui::IsItemActive()) {
      const float v = LabeledSliderValueAt(ImGui::GetIO().MousePos.x, left, w, minimum, maximum);
      changed = v != value;
      value = v;
    }
    if (enabled && released && ImGui::IsItemDeactivated()) *released = true;
    DrawPanelRect(dl, a, b, Theme().sunken, true, 3.0f);
    // An empty or reversed range fills nothing, which also avoids dividing by zero. For example 30
    // in a range of 10 to 50 gives 0.5, so a 102 px track gets a 50 px fill inside its 1 px
    // border.
    const float f = maximum > minimum ? std::clamp((value - minimum) / (maximum - minimum), 0.0f, 1.0f) : 0.0f;
    const ImVec2 fa(left + 1, row.y + 1), fb(left + 1 + (w - 2) * f, row.y + 14);
    const ImU32 fill = enabled ? Theme().slate : WithAlpha(Theme().slate, 0x60);
    if (fb.x > fa.x) {
      if (gradient)
        GradientRect(dl, fa, fb, fill, enabled ? IM_COL32(0x7A, 0x7C, 0x6A, 255) : WithAlpha(fill, 0x60));
      else
        dl->AddRectFilled(fa, fb, fill, 2.0f);
    }
    const ImVec2 ts = ImGui::CalcTextSize(valueText);
    dl->AddText(ImVec2(b.x - 4 - ts.x, row.y + (15 - ts.y) / 2), enabled ? Theme().text : Theme().dimText,
                valueText);
  }
  RowSpacer(row);
  return changed;
}

// A track with an optional colour ramp and a number box at its right. Dragging and typing both
// write `value`, and `wrap` matters only to the typed number. The label is pushed as an id because
// each slider reuses "##track" and "##num".
bool DrawValueSlider(const char* label, std::int32_t& value, std::int32_t maximum, bool wrap, const ImU32* stops,
                     std::int32_t stopCount) {
  ImGui::PushID(label);
  ImVec4 row;
  DrawSectionLabel(row, label, 0.0f, 34.0f);
  const float left = row.x + 14.0f;
  // 14 px on the left go to the label and 34 px on the right to the number: its 30 px box and a 4
  // px gap.
  const float w = std::max(12.0f, row.z - 14.0f - 34.0f);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  bool changed = false;
  ImGui::SetCursorScreenPos(ImVec2(left, row.y));
  ImGui::InvisibleButton("##track", ImVec2(w, 15.0f));
  if (ImGui::IsItemActive()) {
    const std::int32_t v = SliderValueAt(ImGui::GetIO().MousePos.x, left, w, maximum);
    changed = v != value;
    value = v;
  }
  DrawPanelRect(dl, ImVec2(left, row.y), ImVec2(left + w, row.y + 15), Theme().sunken, true, 2.0f);
  // Each neighbouring pair of stops makes one band: five stops over 100 px inside the border give
  // four bands of 25 px. With fewer than two the array isn't read and the track stays plain.
  if (stopCount >= 2) {
    const float inner = w - 2;
    for (std::int32_t i = 0; i + 1 < stopCount; ++i) {
      const float x0 = left + 1 + inner * float(i) / float(stopCount - 1);
      const float x1 = left + 1 + inner * float(i + 1) / float(stopCount - 1);
      GradientRect(dl, ImVec2(x0, row.y + 1), ImVec2(x1, row.y + 14), stops[i], stops[i + 1]);
    }
  }
  // Placed after the drag has written the value, so the thumb follows the pointer in the same
  // frame. A typed number reaches it a frame later.
  const float x = SliderThumbX(value, left, w, maximum);
  dl->AddRectFilled(ImVec2(x - 4.5f, row.y - 2), ImVec2(x + 4.5f, row.y + 17), IM_COL32(0, 0, 0, 0xB4));
  DrawPanelRect(dl, ImVec2(x - 3.5f, row.y - 1), ImVec2(x + 3.5f, row.y + 16), Theme().raised, false, 0.0f);

  const ImVec2 box(row.x + row.z - 30.0f, row.y);
  // The stored label was cut to three characters, so only three are compared. The second test
  // keeps the idle state from matching an empty label.
  const bool typing = std::strncmp(g_valueTyping.label, label, 3) == 0 && g_valueTyping.label[0] != '\0';
  ImGui::SetCursorScreenPos(box);
  if (typing) {
    ImGui::SetNextItemWidth(30.0f);
    if (g_valueTyping.focus) {
      ForgetIdleTextEdit();
      ImGui::SetKeyboardFocusHere();
    }
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(2, 0));
    // The value follows the edits as they are typed, so closing the box needs no separate commit.
    // `|| changed` keeps a change already made by the track.
    if (ImGui::InputInt("##num", &g_valueTyping.typed, 0, 0, ImGuiInputTextFlags_AutoSelectAll)) {
      const std::int32_t v = TypedSliderValue(g_valueTyping.typed, maximum, wrap);
      changed = v != value || changed;
      value = v;
    }
    ImGui::PopStyleVar();
    if (ImGui::IsItemActive()) g_valueTyping.hadFocus = true;
    if (!g_valueTyping.focus && g_valueTyping.hadFocus && !ImGui::IsItemActive()) g_valueTyping.label[0] = '\0';
    g_valueTyping.focus = false;
  } else {
    // A single click opens the box, starting from the current value; the field itself appears on
    // the next frame.
    if (ImGui::InvisibleButton("##num", ImVec2(30.0f, 15.0f))) {
      std::snprintf(g_valueTyping.label, sizeof g_valueTyping.label, "%.3s", label);
      g_valueTyping.typed = value;
      g_valueTyping.focus = true;
      g_valueTyping.hadFocus = false;
    }
    const bool hovered = ImGui::IsItemHovered();
    if (hovered && ImGui::IsItemHovered(ImGuiHoveredFlags_DelayNormal)) Tooltip("Click to type a value");
    char text[16];
    std::snprintf(text, sizeof text, "%d", int(value));
    const ImVec2 ts = ImGui::CalcTextSize(text);
    dl->AddText(ImVec2(box.x + 30 - ts.x, row.y + (15 - ts.y) / 2), hovered ? Theme().accent : Theme().text, text);
  }
  RowSpacer(row);
  ImGui::PopID();
  return changed;
}

// Flips the caller's flag before painting, so the chip shows its new state on the frame of the
// click. The id comes from the label, so two chips with one label need different id scopes.
bool DrawToggleChip(const char* label, bool& flag, ImVec2 pos, float width, const char* tooltip) {
  char id[48];
  std::snprintf(id, sizeof id, "##chip_%s", label);
  ImGui::SetCursorScreenPos(pos);
  // ImGui asserts on an invisible button of zero size, hence the 1 px minimum in a collapsed card.
  const bool clicked = ImGui::InvisibleButton(id, ImVec2(std::max(1.0f, width), 16.0f));
  if (clicked) flag = !flag;
  if (tooltip && ImGui::IsItemHovered(ImGuiHoveredFlags_DelayNormal)) Tooltip("%s", tooltip);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  DrawPanelRect(dl, pos, ImVec2(pos.x + width, pos.y + 16), flag ? Theme().sunken : Theme().raised, flag, 3.0f);
  const ImVec2 ts = ImGui::CalcTextSize(label);
  dl->AddText(ImVec2(pos.x + (width - ts.x) / 2, pos.y + (16 - ts.y) / 2), flag ? Theme().accent : Theme().dimText,
              label);
  return clicked;
}

// Reports the click but doesn't change the selection: `selected` is the caller's, and is drawn as
// it was passed in.
bool DrawTabButton(const char* id, const char* label, ImVec2 pos, ImVec2 size, bool selected) {
  ImGui::SetCursorScreenPos(pos);
  const bool clicked = ImGui::InvisibleButton(id, ImVec2(std::max(1.0f, size.x), std::max(1.0f, size.y)));
  const bool hovered = ImGui::IsItemHovered();
  ImDrawList* dl = ImGui::GetWindowDrawList();
  DrawPanelRect(dl, pos, ImVec2(pos.x + size.x, pos.y + size.y), selected ? Theme().sunken : Theme().raised, selected,
                3.0f);
  const ImVec2 ts = ImGui::CalcTextSize(label);
  dl->AddText(ImVec2(pos.x + (size.x - ts.x) / 2, pos.y + (size.y - ts.y) / 2),
              selected ? Theme().accent : (hovered ? Theme().text : Theme().dimText), label);
  return clicked;
}

// Paints only the 23 by 21 face and hands back its middle, so an icon can be drawn over it
// afterwards. A button at (100, 50) gives (111.5, 60.5).
bool DrawIconButton(const char* id, ImVec2 pos, const char* tooltip, ImVec2& centre) {
  ImGui::SetCursorScreenPos(pos);
  const bool clicked = ImGui::InvisibleButton(id, ImVec2(23, 21));
  const bool held = ImGui::IsItemActive();
  if (tooltip && ImGui::IsItemHovered(ImGuiHoveredFlags_DelayNormal)) Tooltip("%s", tooltip);
  DrawPanelRect(ImGui::GetWindowDrawList(), pos, ImVec2(pos.x + 23, pos.y + 21), held ? Theme().sunken : Theme().raised,
                held, 3.0f);
  centre = ImVec2(pos.x + 11.5f, pos.y + 10.5f);
  return clicked;
}

// Edits the mode (0 to 3) and strength together. `held` is overwritten on each call, while
// `finished` is only ever set to true, so the caller starts it at false. DrawCameraCard applies
// `finished` last, so a commit wins over a live edit.
bool DrawEaseSelector(const char* scope, std::int32_t& mode, float& strength, bool enabled, bool* held,
                      bool* finished) {
  static const char* const kLabels[4] = {"Linear", "Slow In", "Slow Out", "Both"};
  bool changed = false;
  if (!enabled) ImGui::BeginDisabled();
  const ImGuiStyle& style = ImGui::GetStyle();
  float widest = 0.0f;
  for (const char* l : kLabels) widest = std::max(widest, ImGui::CalcTextSize(l).x);
  const float avail = ImGui::GetContentRegionAvail().x;
  // One row needs four buttons wide enough for the longest label plus three 4 px gaps. With a 50
  // px label and 8 px padding, 276 px is just enough for four of 66; at 200 px it becomes two rows
  // of 98 px buttons.
  const bool oneRow = avail - 12 >= 4 * (widest + 2 * style.FramePadding.x);
  const float bw = oneRow ? (avail - 12) / 4 : (avail - 4) / 2;
  for (std::int32_t m = 0; m < 4; ++m) {
    if (m > 0 && (oneRow || m % 2 == 1)) ImGui::SameLine(0, 4);
    char id[64];
    std::snprintf(id, sizeof id, "%s##%s-ease%d", kLabels[m], scope, int(m));
    // A mode out of range lights up Linear but is left as it is until a button is pressed. Fixed
    // before the button runs, so the colours pushed and popped still match when a click changes
    // the mode.
    const bool current = (mode >= 0 && mode <= 3 ? mode : 0) == m;
    if (current) {
      ImGui::PushStyleColor(ImGuiCol_Text, ImGui::ColorConvertU32ToFloat4(Theme().selectedText));
      ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImGui::ColorConvertU32ToFloat4(Theme().selectedHover));
      ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImGui::ColorConvertU32ToFloat4(Theme().selectedPressed));
    }
    if (ImGui::Button(id, ImVec2(bw, 0)) && mode != m) {
      mode = m;
      changed = true;
      // A click is a whole edit in itself, unlike the strength slider, which finishes when it is
      // let go.
      if (finished) *finished = true;
    }
    if (current) ImGui::PopStyleColor(3);
  }
  char sid[64];
  std::snprintf(sid, sizeof sid, "##%s-ease-strength", scope);
  ImGui::SetNextItemWidth(avail);
  if (SliderFloatBeside(sid, &strength, 0.0f, 1.0f, "ease %.2f")) changed = true;
  // This and the deactivation test read the last item submitted, so no other widget may come
  // between them and the slider.
  if (held) *held = ImGui::IsItemActive();
  if (finished && ImGui::IsItemDeactivatedAfterEdit()) *finished = true;
  if (!enabled) ImGui::EndDisabled();
  return changed;
}

// Two overlapping squares centred in the area, with a two-headed arrow in the top right corner. In
// a 40 by 40 area each square is 20 px, shifted by 10.4, so the pair spans 30.4 and starts 4.8 px
// in.
void DrawColorPair(ImDrawList* dl, ImVec2 pos, float width, float height, ImU32 fg, ImU32 bg, bool dimmed) {
  const float m = std::min(width, height);
  const float s = m * 0.5f;
  const float o = m * 0.26f;
  const ImVec2 corner(pos.x + (width - (o + s)) / 2, pos.y + (height - (o + s)) / 2);
  const std::uint32_t a = dimmed ? 0x48 : 0xFF;
  auto square = [&](ImVec2 at, ImU32 colour, ImU32 border) {
    dl->AddRect(ImVec2(at.x - 2, at.y - 2), ImVec2(at.x + s + 2, at.y + s + 2), WithAlpha(border, a), 0, 0, 2.0f);
    dl->AddRect(ImVec2(at.x - 3, at.y - 3), ImVec2(at.x + s + 3, at.y + s + 3), Theme().outline, 0, 0, 1.0f);
    dl->AddRectFilled(at, ImVec2(at.x + s, at.y + s), WithAlpha(colour, a));
  };
  // The background goes first so that the foreground square lies over it.
  square(ImVec2(corner.x + o, corner.y + o), bg, IM_COL32(0x2A, 0x2B, 0x27, 255));
  square(corner, fg, IM_COL32(0xFB, 0xFB, 0xF9, 255));
  const ImU32 arrow = dimmed ? Theme().muted : Theme().dimText;
  const float ax = pos.x + width - 13, ay = pos.y + 4;
  dl->AddLine(ImVec2(ax, ay + 2), ImVec2(ax + 7, ay + 2), arrow);
  dl->AddLine(ImVec2(ax + 7, ay + 2), ImVec2(ax + 7, ay + 9), arrow);
  dl->AddLine(ImVec2(ax + 5, ay + 7), ImVec2(ax + 7, ay + 9), arrow);
  dl->AddLine(ImVec2(ax + 9, ay + 7), ImVec2(ax + 7, ay + 9), arrow);
  dl->AddLine(ImVec2(ax, ay + 2), ImVec2(ax + 2, ay), arrow);
  dl->AddLine(ImVec2(ax, ay + 2), ImVec2(ax + 2, ay + 4), arrow);
}

// Points are pixel offsets from the centre `c`, with y growing downwards. Tool numbers are matched
// literally, so renumbering the tools means changing this switch too; 9 and unlisted numbers get
// the default glyph.
void DrawToolGlyph(ImDrawList* dl, std::int32_t tool, ImVec2 c, ImU32 col) {
  auto P = [&](float x, float y) { return ImVec2(c.x + x, c.y + y); };
  switch (tool) {
    case 0:  // brush: handle and nib
      dl->AddLine(P(5, -6), P(-1, 1), col, 2.0f);
      dl->AddTriangleFilled(P(-1, 0), P(1, 2), P(-5, 6), col);
      break;
    case 1:  // eraser
      dl->AddQuad(P(-6, 3), P(1, -5), P(6, -1), P(-1, 7), col, 1.0f);
      dl->AddLine(P(-3, 0), P(3, 4), col, 1.0f);
      break;
    case 2:  // fill: bucket and drop
      dl->AddQuad(P(-5, -3), P(2, -3), P(1, 5), P(-4, 5), col, 1.0f);
      dl->AddCircleFilled(P(5, 3), 2.0f, col);
      break;
    case 3:  // eyedropper
      dl->AddLine(P(-5, 5), P(3, -3), col, 2.0f);
      dl->AddCircleFilled(P(4, -4), 2.5f, col);
      break;
    case 4:  // line with handles
      dl->AddLine(P(-5, 5), P(5, -5), col, 1.0f);
      dl->AddRectFilled(P(-7, 3), P(-3, 7), col);
      dl->AddRectFilled(P(3, -7), P(7, -3), col);
      break;
    case 5:  // camera
      dl->AddRect(P(-7, -4), P(7, 5), col, 1.5f, 0, 1.0f);
      dl->AddRectFilled(P(-4, -7), P(0, -4), col);
      dl->AddCircle(P(0, 0.5f), 3.0f, col, 12, 1.0f);
      break;
    case 6:  // marquee: dashed square
      for (int side = 0; side < 4; ++side) {
        for (int k = 0; k < 3; ++k) {
          // Dashes start at -6, -1.5 and 3 and run 2.5 px, leaving 2 px gaps along each side.
          const float t = -6 + 4.5f * float(k);
          ImVec2 a, b;
          if (side == 0) a = P(t, -6), b = P(t + 2.5f, -6);
          else if (side == 1) a = P(6, t), b = P(6, t + 2.5f);
          else if (side == 2) a = P(t, 6), b = P(t + 2.5f, 6);
          else a = P(-6, t), b = P(-6, t + 2.5f);
          dl->AddLine(a, b, col, 1.0f);
        }
      }
      break;
    case 7: {  // lasso
      ImVec2 pts[16];
      for (int i = 0; i < 16; ++i) {
        // Runs from 0.9 to 6.1 radians, short of a full turn, so the loop stays open; the tail
        // hangs from its first point.
        const float a = 0.9f + float(i) / 15.0f * 5.2f;
        pts[i] = P(std::cos(a) * 5.0f + 1, std::sin(a) * 4.0f - 2);
      }
      dl->AddPolyline(pts, 16, col, 0, 1.0f);
      dl->AddLine(pts[0], P(-3, 6), col, 1.0f);
      dl->AddCircleFilled(pts[0], 1.5f, col);
      break;
    }
    case 8:  // magic wand
      dl->AddLine(P(-6, 6), P(3, -3), col, 2.0f);
      dl->AddLine(P(5, -7), P(5, -4), col, 1.0f);
      dl->AddLine(P(6, -5), P(9, -5), col, 1.0f);
      dl->AddLine(P(1, -6), P(2, -7), col, 1.0f);
      dl->AddLine(P(6, -1), P(7, 0), col, 1.0f);
      break;
    case 10: {  // hand
      static const float kHand[][2] = {{-3, 7}, {-6, 1}, {-5, 0}, {-3, 2}, {-3, -5}, {-1.5f, -5}, {-1.5f, -1},
                                       {-1, -7}, {0.5f, -7}, {0.5f, -1}, {1, -6}, {2.5f, -6}, {2.5f, -1},
                                       {3, -4},  {4.5f, -4}, {4.5f, 3}, {3, 7}};
      // The size and the loop bound below must match the number of points in kHand.
      ImVec2 pts[17];
      for (int i = 0; i < 17; ++i) pts[i] = P(kHand[i][0], kHand[i][1]);
      dl->AddPolyline(pts, 17, col, ImDrawFlags_Closed, 1.0f);
      break;
    }
    case 11:  // text
      dl->AddLine(P(-5, -6), P(5, -6), col, 2.0f);
      dl->AddLine(P(0, -6), P(0, 6), col, 2.0f);
      dl->AddLine(P(-2, 6), P(2, 6), col, 1.0f);
      break;
    case 12: {  // node: arc with three nodes
      ImVec2 pts[13];
      for (int i = 0; i < 13; ++i) {
        // Sweeps from 1.15 pi to 1.85 pi, where the sine is negative, so the arc bulges upwards.
        // Points 0, 6 and 12 are its two ends and its top, (0, -1.5).
        const float a = std::numbers::pi_v<float> * (1.15f + 0.7f * float(i) / 12.0f);
        pts[i] = P(std::cos(a) * 8.5f, std::sin(a) * 8.5f + 7);
      }
      dl->AddPolyline(pts, 13, col, 0, 1.0f);
      for (int k : {0, 6, 12}) dl->AddCircle(pts[k], 1.9f, col, 8, 1.3f);
      break;
    }
    default:  // transform
      dl->AddRect(P(-5, -5), P(5, 5), col, 0, 0, 1.0f);
      for (const ImVec2 corner : {P(-5, -5), P(5, -5), P(5, 5), P(-5, 5)})
        dl->AddRectFilled(ImVec2(corner.x - 1.5f, corner.y - 1.5f), ImVec2(corner.x + 1.5f, corner.y + 1.5f), col);
      break;
  }
}

// Opens a child window with ImGui's own scrollbar hidden and 17 px kept free on the right for
// ours. On true the caller must call EndScrollBox; on false, at four boxes deep, nothing was
// opened or pushed and it must not.
bool BeginScrollBox(const char* id, float height, ImVec2 padding) {
  if (g_boxDepth >= 4) return false;
  const ImGuiID key = ImGui::GetID(id);
  ScrollRecord* record = nullptr;
  for (ScrollRecord& r : g_scrollTable) {
    if (r.id == key) {
      record = &r;
      break;
    }
  }
  // First time this box is seen: take a free slot if there is one, else leave the record null.
  if (record == nullptr) {
    for (ScrollRecord& r : g_scrollTable) {
      if (r.id == 0) {
        r.id = key;
        record = &r;
        break;
      }
    }
  }
  OpenBox& box = g_boxes[g_boxDepth++];
  box.record = record;
  std::snprintf(box.name, sizeof box.name, "%s", id);
  box.pos = ImGui::GetCursorScreenPos();
  box.width = ImGui::GetContentRegionAvail().x;
  box.height = height;
  char child[16];
  std::snprintf(child, sizeof child, "cs%08X", unsigned(key));
  // Two style variables and one colour are pushed here; EndScrollBox pops exactly these.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, padding);
  ImGui::PushStyleColor(ImGuiCol_ChildBg, IM_COL32(0, 0, 0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_ChildBorderSize, 0.0f);
  ImGui::BeginChild(child, ImVec2(std::max(1.0f, box.width - 17.0f), std::max(1.0f, height)),
                    ImGuiChildFlags_AlwaysUseWindowPadding, ImGuiWindowFlags_NoScrollbar);
  // SetScrollY acts on the current window, so the waiting offset can be applied only once the
  // child is open. It is then cleared, or it would pin the box there every frame.
  if (record != nullptr && record->pending >= 0.0f) {
    ImGui::SetScrollY(record->pending);
    record->pending = -1.0f;
  }
  return true;
}

void EndScrollBox() {
  if (g_boxDepth <= 0) return;
  OpenBox& box = g_boxes[--g_boxDepth];
  // Both are read before EndChild, while the child is still the current window.
  const float scroll = ImGui::GetScrollY();
  const float maxScroll = ImGui::GetScrollMaxY();
  ImGui::EndChild();
  ImGui::PopStyleVar(2);
  ImGui::PopStyleColor();
  const ImVec2 a(box.pos.x + box.width - 17.0f, box.pos.y);
  const ImVec2 b(box.pos.x + box.width, box.pos.y + box.height);
  float next = scroll;
  // The bar belongs to the parent window and spans the whole content: a 200 px box with a maximum
  // scroll of 300 shows 200 of 500. The child is already closed, so a move is stored for the next
  // BeginScrollBox.
  if (DrawScrollbar(ImGui::GetWindowDrawList(), box.name, ImVec2(a.x + 2, a.y), b, true, 0.0f,
                    maxScroll + box.height, scroll, scroll + box.height, next, true) &&
      box.record != nullptr)
    box.record->pending = next;
}

namespace {

// The field in hand: the value it was pressed on, the pointer's last x and how far the pointer
// has moved since the press, in units.
struct DragHold {
  ImGuiID id = 0;
  float began = 0.0f;
  float lastX = 0.0f;
  float moved = 0.0f;
};
// One record is enough, as ImGui has a single active item at a time.
DragHold g_dragHold;

// `v` as the field shows it, read back: what the value becomes when the drag lets go there.
float AsShown(float v, const char* format) {
  // Rounds by way of the text: 1170.3 under "%.0f" gives 1170. The format must begin with the
  // number, since strtof reads 0 from text that starts with something else.
  char text[64];
  std::snprintf(text, sizeof text, format, double(v));
  return std::strtof(text, nullptr);
}

}  // namespace

// DragFloat supplies the look, the typing and the keyboard editing; during a mouse drag its result
// is replaced by one worked out from the press. Returns whether the value differs from the one
// passed in.
bool DrawDragField(const char* label, float& value, const char* format) {
  const float shown = value;
  bool changed = ImGui::DragFloat(label, &value, 1.0f, 0.0f, 0.0f, format);
  const ImGuiID id = ImGui::GetItemID();
  const ImGuiIO& io = ImGui::GetIO();
  // `shown` was saved before DragFloat could alter the value. Starting from the click position
  // rather than the current one counts any movement made since the press.
  if (ImGui::IsItemActivated()) g_dragHold = {id, shown, io.MouseClickedPos[ImGuiMouseButton_Left].x, 0.0f};
  // The interface's own drag adds up the pointer's moves only once they pass its threshold, so the
  // first pixels of a drag were lost and a drag back to the press ended short of where it began.
  const bool dragging = ImGui::IsItemActive() && g_dragHold.id == id && !ImGui::TempInputIsActive(id) &&
                        GImGui->ActiveIdSource == ImGuiInputSource_Mouse && ImGui::IsMouseDown(ImGuiMouseButton_Left);
  // Typed and keyboard edits keep DragFloat's own result.
  if (!dragging) return changed;
  // Scaled step by step, so pressing a modifier midway affects only what follows: 20 px plain and
  // then 5 px with Shift make 70 units.
  float step = io.MousePos.x - g_dragHold.lastX;
  if (io.KeyAlt) step *= 0.01f;
  if (io.KeyShift) step *= 10.0f;
  // With no valid pointer position the step is dropped and lastX kept, so the huge placeholder
  // coordinate never enters the sum.
  if (ImGui::IsMousePosValid()) {
    g_dragHold.moved += step;
    g_dragHold.lastX = io.MousePos.x;
  }
  // Looks at the farthest distance since the press, so it stays true when the pointer returns.
  // Until then the value holds still, but the movement is already being summed.
  const bool past = ImGui::IsMouseDragPastThreshold(ImGuiMouseButton_Left, io.MouseDragThreshold * 0.5f);
  const float want = past ? AsShown(g_dragHold.began + g_dragHold.moved, format) : g_dragHold.began;
  // Home again reads as the value it began from, fractions and all.
  value = want == AsShown(g_dragHold.began, format) ? g_dragHold.began : want;
  // Compared with the value at the start of this call, so a pointer held still reports no change.
  // From 1170.3, moving 4 px gives 1174; moving back gives 1170.3 again, not 1170.
  return value != shown;
}

}  // namespace velmo
