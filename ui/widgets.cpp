#include "ui/widgets.h"

#include <cctype>
#include <cstdarg>
#include <cstring>

#include "ui/scrollbar_math.h"
#include "ui/theme.h"

namespace velmo {
namespace {

// Only one scrollbar is dragged at a time.
struct ScrollDrag {
  char id[16] = "";
  float grabOffset = 0.0f;
};
ScrollDrag g_scrollDrag;

}  // namespace

void DrawPanelRect(ImDrawList* dl, ImVec2 min, ImVec2 max, std::uint32_t fill, bool highlight, float rounding) {
  dl->AddRectFilled(min, max, fill, rounding);
  dl->AddRect(min, max, Theme().outline, rounding, 0, 1.0f);
  if (highlight) dl->AddLine(ImVec2(min.x + 1, min.y + 1), ImVec2(max.x - 1, min.y + 1), IM_COL32(0, 0, 0, 64), 1.0f);
}

float DrawSpacedCaps(ImDrawList* dl, ImVec2 pos, std::uint32_t colour, const char* text, float spacing) {
  float x = pos.x;
  bool any = false;
  for (const char* p = text; p != nullptr && *p != '\0'; ++p) {
    const char letter[2] = {char(std::toupper(static_cast<unsigned char>(*p))), '\0'};
    dl->AddText(ImVec2(x, pos.y), colour, letter);
    x += ImGui::CalcTextSize(letter).x + spacing;
    any = true;
  }
  return any ? x - spacing : x;
}

void DrawFoldChevron(ImDrawList* dl, ImVec2 c, bool open, std::uint32_t colour) {
  const float dx = open ? 3.0f : -3.0f;  // open points right, folded left
  dl->AddLine(ImVec2(c.x - dx, c.y - 4.5f), ImVec2(c.x + dx, c.y), colour, 1.6f);
  dl->AddLine(ImVec2(c.x + dx, c.y), ImVec2(c.x - dx, c.y + 4.5f), colour, 1.6f);
}

bool DrawScrollbar(ImDrawList* dl, const char* id, ImVec2 min, ImVec2 max, bool vertical, float rangeStart,
                   float rangeEnd, float viewStart, float viewEnd, float& newViewStart, bool enabled) {
  newViewStart = viewStart;
  const ThemeColors& t = Theme();
  DrawPanelRect(dl, min, max, t.sunken, true, 0.0f);
  const float a = vertical ? max.x - min.x : max.y - min.y;
  const float length = vertical ? max.y - min.y : max.x - min.x;
  const float track = length - 2.0f * a;
  const float trackStart = (vertical ? min.y : min.x) + a;
  // Arrows: dim triangles in the two end squares.
  for (int end = 0; end < 2; ++end) {
    const float along = end == 0 ? (vertical ? min.y : min.x) + a / 2 : (vertical ? max.y : max.x) - a / 2;
    const float across = vertical ? (min.x + max.x) / 2 : (min.y + max.y) / 2;
    const float s = end == 0 ? -1.0f : 1.0f, h = 0.2f * a, w = 0.233f * a;
    if (vertical)
      dl->AddTriangleFilled(ImVec2(across, along + s * h), ImVec2(across - w, along - s * 0.133f * a),
                            ImVec2(across + w, along - s * 0.133f * a), t.dimText);
    else
      dl->AddTriangleFilled(ImVec2(along + s * h, across), ImVec2(along - s * 0.133f * a, across - w),
                            ImVec2(along - s * 0.133f * a, across + w), t.dimText);
  }
  const ScrollbarSpan span{rangeStart, rangeEnd, viewStart, viewEnd};
  const ScrollThumb thumb = ComputeScrollThumb(span, track);
  if (track > 0.0f) {
    const float t0 = trackStart + thumb.offset, t1 = t0 + thumb.length;
    const ImVec2 tmin = vertical ? ImVec2(min.x + 2, t0) : ImVec2(t0, min.y + 2);
    const ImVec2 tmax = vertical ? ImVec2(max.x - 2, t1) : ImVec2(t1, max.y - 2);
    DrawPanelRect(dl, tmin, tmax, std::strcmp(g_scrollDrag.id, id) == 0 ? t.hover : t.raised, false, 3.0f);
  }
  if (!thumb.scrolls) return false;
  const ImGuiIO& io = ImGui::GetIO();
  const float pointer = vertical ? io.MousePos.y : io.MousePos.x;
  if (std::strcmp(g_scrollDrag.id, id) == 0) {
    if (io.MouseDown[0]) newViewStart = DragViewStart(span, track, pointer - trackStart, g_scrollDrag.grabOffset);
    else g_scrollDrag.id[0] = '\0';
  } else if (enabled && g_scrollDrag.id[0] == '\0' && ImGui::IsMouseClicked(0) &&
             ImGui::IsMouseHoveringRect(min, max, false)) {
    const float at = pointer - trackStart;
    if (at < 0.0f) newViewStart = ArrowViewStart(span, -1);
    else if (at >= track) newViewStart = ArrowViewStart(span, 1);
    else if (at < thumb.offset) newViewStart = PageViewStart(span, -1);
    else if (at >= thumb.offset + thumb.length) newViewStart = PageViewStart(span, 1);
    else {
      std::strncpy(g_scrollDrag.id, id, sizeof g_scrollDrag.id - 1);
      g_scrollDrag.id[sizeof g_scrollDrag.id - 1] = '\0';
      g_scrollDrag.grabOffset = at - thumb.offset;
    }
  }
  return newViewStart != viewStart;
}

void DrawSectionLabel(ImVec4& rect, const char* label, float leftInset, float rightInset) {
  const ImVec2 p = ImGui::GetCursorScreenPos();
  const float w = ImGui::GetContentRegionAvail().x;
  rect = ImVec4(p.x, p.y, w, 15.0f);
  const float th = ImGui::GetTextLineHeight();
  ImGui::GetWindowDrawList()->AddText(ImVec2(p.x + leftInset, p.y + (15.0f - th) / 2), Theme().dimText, label);
  ImGui::Dummy(ImVec2(w - rightInset > 0 ? w - rightInset : 0, 15.0f));
}

float HeldItemDragX() {
  if (!ImGui::IsItemActive() || ImGui::IsItemActivated()) return 0.0f;
  return ImGui::GetIO().MouseDelta.x;
}

bool DrawSeamGrip(const char* id, float x, float y, float width, float height, bool horizontal) {
  ImGui::SetCursorScreenPos(ImVec2(x, y));
  ImGui::InvisibleButton(id, ImVec2(width > 1 ? width : 1, height > 1 ? height : 1));
  const bool held = ImGui::IsItemActive();
  if (held || ImGui::IsItemHovered())
    ImGui::SetMouseCursor(horizontal ? ImGuiMouseCursor_ResizeNS : ImGuiMouseCursor_ResizeEW);
  if (held) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    if (horizontal) dl->AddLine(ImVec2(x, y + 1.5f), ImVec2(x + width, y + 1.5f), Theme().accent, 1.0f);
    else dl->AddLine(ImVec2(x + 1.5f, y), ImVec2(x + 1.5f, y + height), Theme().accent, 1.0f);
  }
  return held;
}

void DrawBadge(ImDrawList* dl, float x, float y, bool selected) {
  dl->AddRectFilled(ImVec2(x - 14, y - 2), ImVec2(x + 14, y + 3), selected ? Theme().accent : Theme().hover, 2.5f);
}

void Tooltip(const char* format, ...) {
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(8, 6));
  ImGui::BeginTooltip();
  va_list args;
  va_start(args, format);
  ImGui::TextV(format, args);
  va_end(args);
  ImGui::EndTooltip();
  ImGui::PopStyleVar();
}

void DrawEtchedDivider(ImDrawList* dl, float x, float top) {
  dl->AddLine(ImVec2(x, top + 3), ImVec2(x, top + 21), Theme().outline, 1.0f);
  dl->AddLine(ImVec2(x + 1, top + 3), ImVec2(x + 1, top + 21), Theme().highlight, 1.0f);
}

}  // namespace velmo
