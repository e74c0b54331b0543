/*
 * Puts the interface's small strip buttons on screen and paints the vector icons they carry.
 * StripButton first lets ImGui judge the press on an invisible item, then paints the panel and the
 * label over the same rect through the window's draw list. DrawGlyph is the painting half: it
 * keeps no state, takes its place from the rect it is given and its ink from the caller, and can
 * be called without a button.
 */
#include "ui/strip_buttons.h"

#include "ui/theme.h"
#include "ui/ui_rect_registry.h"
#include "ui/widgets.h"

namespace velmo {

// Strokes are fixed pixel offsets from the rect's centre, with y growing downward, so a glyph
// keeps its size however wide the button is. The widest, kFlip, reaches 8 px to either side.
void DrawGlyph(ImDrawList* dl, Glyph g, ImVec2 a, ImVec2 b, std::uint32_t c) {
  const float cx = (a.x + b.x) / 2, cy = (a.y + b.y) / 2, t = 1.6f;
  auto L = [&](float x0, float y0, float x1, float y1) { dl->AddLine(ImVec2(cx + x0, cy + y0), ImVec2(cx + x1, cy + y1), c, t); };
  // dir is 1 for a tip on the right and -1 for one on the left; ox shifts the whole triangle.
  // Tri(-1, -4) puts the tip at cx - 8 and the base at cx - 1.
  auto Tri = [&](float dir, float ox) {
    dl->AddTriangleFilled(ImVec2(cx + ox + dir * 4, cy), ImVec2(cx + ox - dir * 3, cy - 5), ImVec2(cx + ox - dir * 3, cy + 5), c);
  };
  switch (g) {
    case Glyph::kUndo: L(-5, -2, 4, -2); L(4, -2, 4, 5); L(-5, -2, -2, -5); L(-5, -2, -2, 1); break;
    case Glyph::kRedo: L(5, -2, -4, -2); L(-4, -2, -4, 5); L(5, -2, 2, -5); L(5, -2, 2, 1); break;
    case Glyph::kCopy: dl->AddRect(ImVec2(cx - 6, cy - 6), ImVec2(cx + 2, cy + 3), c); dl->AddRect(ImVec2(cx - 2, cy - 2), ImVec2(cx + 6, cy + 7), c); break;
    case Glyph::kPaste: dl->AddRect(ImVec2(cx - 5, cy - 5), ImVec2(cx + 5, cy + 7), c); L(-2, -6, 2, -6); break;
    case Glyph::kMinus: L(-5, 0, 5, 0); break;
    case Glyph::kPlus: L(-5, 0, 5, 0); L(0, -5, 0, 5); break;
    case Glyph::kFit: dl->AddRect(ImVec2(cx - 6, cy - 5), ImVec2(cx + 6, cy + 5), c); L(-3, -2, 3, 2); break;
    case Glyph::kDim: dl->AddCircle(ImVec2(cx, cy), 5, c, 16, t); dl->AddCircleFilled(ImVec2(cx - 1.5f, cy), 3.5f, c, 12); break;
    // Angles are in radians and run clockwise on screen because y points down. Both rotate glyphs
    // sweep 4.8 radians, about 275 degrees; flags 0 leaves the path open, with the gap on the left
    // here and on the right for kRotateRight.
    case Glyph::kRotateLeft: dl->PathArcTo(ImVec2(cx, cy), 5, 3.6f, 8.4f, 12); dl->PathStroke(c, 0, t); L(-5, -4, -4, 1); break;
    case Glyph::kRotateRight: dl->PathArcTo(ImVec2(cx, cy), 5, 1.0f, 5.8f, 12); dl->PathStroke(c, 0, t); L(5, -4, 4, 1); break;
    case Glyph::kLevel: L(-5, 2, 5, 2); L(0, 2, 0, -4); break;
    case Glyph::kFlip: L(0, -6, 0, 6); Tri(-1, -4); Tri(1, 4); break;
    case Glyph::kLock: case Glyph::kUnlock:
      dl->AddRectFilled(ImVec2(cx - 5, cy - 1), ImVec2(cx + 5, cy + 6), c, 1.5f);
      // Pi to two pi is the upper half circle, a closed shackle; stopping at 5.2 ends it short on
      // the right, above the body.
      dl->PathArcTo(ImVec2(cx, cy - 2), 3.2f, 3.1416f, g == Glyph::kLock ? 6.2832f : 5.2f, 10); dl->PathStroke(c, 0, t);
      break;
    case Glyph::kOnion: dl->AddCircle(ImVec2(cx - 2, cy), 4.5f, c, 16, t); dl->AddCircle(ImVec2(cx + 2, cy), 4.5f, c, 16, t); break;
    case Glyph::kOnionAll: dl->AddCircle(ImVec2(cx - 3, cy), 4, c, 16, t); dl->AddCircle(ImVec2(cx, cy), 4, c, 16, t); dl->AddCircle(ImVec2(cx + 3, cy), 4, c, 16, t); break;
    case Glyph::kFirst: L(-5, -5, -5, 5); Tri(-1, 1); break;
    case Glyph::kPrev: Tri(-1, 0); break;
    case Glyph::kPlay: Tri(1, 0); break;
    case Glyph::kStop: dl->AddRectFilled(ImVec2(cx - 4, cy - 4), ImVec2(cx + 4, cy + 4), c); break;
    case Glyph::kNext: Tri(1, 0); break;
    case Glyph::kLast: L(5, -5, 5, 5); Tri(1, -1); break;
    case Glyph::kJumpBack: Tri(-1, -3); Tri(-1, 3); break;
    case Glyph::kJumpForward: Tri(1, -3); Tri(1, 3); break;
    case Glyph::kLoop: dl->AddRect(ImVec2(cx - 6, cy - 4), ImVec2(cx + 6, cy + 4), c, 3.0f, 0, t); break;
    case Glyph::kExpand: L(-2, -4.5f, 2, 0); L(2, 0, -2, 4.5f); break;
    case Glyph::kCollapse: L(2, -4.5f, -2, 0); L(-2, 0, 2, 4.5f); break;
    // Three dots, not a chevron: the toolbar's "more" sits beside the right column's fold chevron.
    case Glyph::kMore: for (const float dx : {-5.0f, 0.0f, 5.0f}) dl->AddCircleFilled(ImVec2(cx + dx, cy), 1.6f, c, 8); break;
    case Glyph::kShift: L(0, -6, -5, 0); L(0, -6, 5, 0); L(-2, 0, -2, 5); L(2, 0, 2, 5); L(-2, 5, 2, 5); break;
    case Glyph::kCtrl: L(-5, 2, 0, -4); L(0, -4, 5, 2); break;
    case Glyph::kNone: break;
  }
}

bool StripButton(const char* id, const char* name, float x, float y, float width, bool on, const char* tooltip,
                 Glyph glyph, const char* text, bool locked) {
  ImGui::SetCursorScreenPos(ImVec2(x, y));
  const ImVec2 size(width, 24.0f);
  bool pressed = false;
  // Dummy takes the same space without an id, so a locked button cannot become active, yet the
  // hover test for the tooltip still works on its rect.
  if (locked) {
    ImGui::Dummy(size);
  } else {
    pressed = ImGui::InvisibleButton(id, size);
  }
  const bool held = !locked && ImGui::IsItemActive();
  const bool hovered = !locked && ImGui::IsItemHovered();
  const ImVec2 min(x, y), max(x + width, y + 24.0f);
  const ThemeColors& t = Theme();
  ImDrawList* dl = ImGui::GetWindowDrawList();
  // Sunken wins over hover, so a button that is on looks the same with the pointer over it.
  DrawPanelRect(dl, min, max, on || held ? t.sunken : hovered ? t.hover : t.raised, on || held, 4.0f);
  const std::uint32_t ink = on ? t.selectedText : t.text;
  if (text != nullptr) {
    const ImVec2 ts = ImGui::CalcTextSize(text);
    dl->AddText(ImVec2(x + (width - ts.x) / 2, y + (24.0f - ts.y) / 2), ink, text);
  } else {
    DrawGlyph(dl, glyph, min, max, ink);
  }
  if (tooltip != nullptr && ImGui::IsItemHovered(ImGuiHoveredFlags_DelayNormal)) Tooltip("%s", tooltip);
  if (name != nullptr) RegisterUiRect(name, UiPoint{min.x, min.y}, UiPoint{max.x, max.y});
  return pressed;
}

}  // namespace velmo
