/*
 * Draws small controls straight into ImGui draw lists using the theme's colours, and reads the
 * mouse for those that respond to it. Nothing is retained between frames except one record of the
 * scrollbar thumb being dragged, so callers pass the current geometry and values on every frame
 * and apply the results themselves. The slider wrappers let ImGui handle input and draw the frame
 * and grab, then inspect the vertices it produced to place the value text next to the grab.
 */
#include "ui/widgets.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cstdarg>
#include <cstring>

#include "ui/scrollbar_math.h"
#include "ui/theme.h"

namespace velmo {
namespace {

// Only one scrollbar is dragged at a time.
struct ScrollDrag {
  // Holds up to 15 characters and the terminator; empty means no thumb is held.
  char id[16] = "";
  // Distance from the thumb's start to the pointer at the press, along the bar.
  float grabOffset = 0.0f;
};
ScrollDrag g_scrollDrag;

}  // namespace

void DrawPanelRect(ImDrawList* dl, ImVec2 min, ImVec2 max, std::uint32_t fill, bool highlight, float rounding) {
  dl->AddRectFilled(min, max, fill, rounding);
  dl->AddRect(min, max, Theme().outline, rounding, 0, 1.0f);
  if (highlight) dl->AddLine(ImVec2(min.x + 1, min.y + 1), ImVec2(max.x - 1, min.y + 1), IM_COL32(0, 0, 0, 64), 1.0f);
}

// Works byte by byte, so each byte must be a whole character. Null or empty text draws nothing and
// returns pos.x.
float DrawSpacedCaps(ImDrawList* dl, ImVec2 pos, std::uint32_t colour, const char* text, float spacing) {
  float x = pos.x;
  bool any = false;
  for (const char* p = text; p != nullptr && *p != '\0'; ++p) {
    // The cast matters because toupper is undefined for negative char values other than EOF.
    const char letter[2] = {char(std::toupper(static_cast<unsigned char>(*p))), '\0'};
    dl->AddText(ImVec2(x, pos.y), colour, letter);
    x += ImGui::CalcTextSize(letter).x + spacing;
    any = true;
  }
  // The loop adds spacing after the last letter too, so it is taken off here.
  return any ? x - spacing : x;
}

void DrawFoldChevron(ImDrawList* dl, ImVec2 c, bool open, std::uint32_t colour) {
  const float dx = open ? 3.0f : -3.0f;  // open points right, folded left
  dl->AddLine(ImVec2(c.x - dx, c.y - 4.5f), ImVec2(c.x + dx, c.y), colour, 1.6f);
  dl->AddLine(ImVec2(c.x + dx, c.y), ImVec2(c.x - dx, c.y + 4.5f), colour, 1.6f);
}

bool DrawScrollbar(ImDrawList* dl, const char* id, ImVec2 min, ImVec2 max, bool vertical, float rangeStart,
                   float rangeEnd, float viewStart, float viewEnd, float& newViewStart, bool enabled) {
  // Set first so that every path without a scroll leaves the view unchanged and returns false.
  newViewStart = viewStart;
  const ThemeColors& t = Theme();
  DrawPanelRect(dl, min, max, t.sunken, true, 0.0f);
  const float a = vertical ? max.x - min.x : max.y - min.y;
  const float length = vertical ? max.y - min.y : max.x - min.x;
  // The bar's thickness a is also the side of each arrow square. A vertical bar 12 wide and 200
  // tall has a track of 176 starting 12 below its top.
  const float track = length - 2.0f * a;
  const float trackStart = (vertical ? min.y : min.x) + a;
  // Arrows: dim triangles in the two end squares.
  for (int end = 0; end < 2; ++end) {
    const float along = end == 0 ? (vertical ? min.y : min.x) + a / 2 : (vertical ? max.y : max.x) - a / 2;
    const float across = vertical ? (min.x + max.x) / 2 : (min.y + max.y) / 2;
    // s mirrors the triangle so that both tips point outwards, towards the ends of the bar.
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
    // The thumb is drawn before input is handled, so its colour and position reflect the state at
    // the start of this frame; a new grab shows on the next one.
    DrawPanelRect(dl, tmin, tmax, std::strcmp(g_scrollDrag.id, id) == 0 ? t.hover : t.raised, false, 3.0f);
  }
  if (!thumb.scrolls) return false;
  const ImGuiIO& io = ImGui::GetIO();
  const float pointer = vertical ? io.MousePos.y : io.MousePos.x;
  // A held thumb follows the pointer even outside the bar, and even if enabled has turned false,
  // until the button is released.
  if (std::strcmp(g_scrollDrag.id, id) == 0) {
    if (io.MouseDown[0]) newViewStart = DragViewStart(span, track, pointer - trackStart, g_scrollDrag.grabOffset);
    else g_scrollDrag.id[0] = '\0';
  } else if (enabled && g_scrollDrag.id[0] == '\0' && ImGui::IsMouseClicked(0) &&
             ImGui::IsMouseHoveringRect(min, max, false)) {
    // Measured from the track's start: with the 176 track above, 5 pixels below the bar's top
    // gives -7, the first arrow, and 190 gives 178, the second.
    const float at = pointer - trackStart;
    if (at < 0.0f) newViewStart = ArrowViewStart(span, -1);
    else if (at >= track) newViewStart = ArrowViewStart(span, 1);
    else if (at < thumb.offset) newViewStart = PageViewStart(span, -1);
    else if (at >= thumb.offset + thumb.length) newViewStart = PageViewStart(span, 1);
    else {
      // Ids must be distinct and fit in 15 characters, because later frames compare the full id
      // with this copy.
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
  // Stored as x, y, width and height, not as two corners. It spans the full width, while the
  // layout item below gives up rightInset.
  rect = ImVec4(p.x, p.y, w, 15.0f);
  const float th = ImGui::GetTextLineHeight();
  ImGui::GetWindowDrawList()->AddText(ImVec2(p.x + leftInset, p.y + (15.0f - th) / 2), Theme().dimText, label);
  ImGui::Dummy(ImVec2(w - rightInset > 0 ? w - rightInset : 0, 15.0f));
}

// Refers to the last submitted item, so call it straight after that item. The frame of the press
// returns 0, leaving out movement made before the grab.
float HeldItemDragX() {
  if (!ImGui::IsItemActive() || ImGui::IsItemActivated()) return 0.0f;
  return ImGui::GetIO().MouseDelta.x;
}

bool DrawSeamGrip(const char* id, float x, float y, float width, float height, bool horizontal) {
  ImGui::SetCursorScreenPos(ImVec2(x, y));
  // ImGui asserts on a zero-sized invisible button, hence the minimum of 1. It stays the last
  // item, so HeldItemDragX can follow this call.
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
  // x is the centre of a 28 by 5 pill; the radius of 2.5 is half its height, which rounds the ends
  // fully.
  dl->AddRectFilled(ImVec2(x - 14, y - 2), ImVec2(x + 14, y + 3), selected ? Theme().accent : Theme().hover, 2.5f);
}

void Tooltip(const char* format, ...) {
  // Pushed before the tooltip begins, since a window takes its padding at that point.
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

// The wider side wins and a tie goes right. In a frame 0 to 100 with pad 4, a grab at 20 to 30
// leaves 33 to 96 on the right, so text 20 wide starts at 54.5. Text too wide for its side is kept
// clear of the grab and overruns the frame's padding instead, which SliderBeside detects.
float SliderValueTextX(float frameLeft, float frameRight, float grabLeft, float grabRight, float textWidth, float pad) {
  constexpr float kGap = 3.0f;  // between the grab and the text
  const float l0 = frameLeft + pad, l1 = grabLeft - kGap, r0 = grabRight + kGap, r1 = frameRight - pad;
  const float leftRoom = l1 - l0, rightRoom = r1 - r0;
  const bool right = rightRoom >= textWidth ? (rightRoom >= leftRoom || leftRoom < textWidth) : rightRoom >= leftRoom;
  if (right) return std::max(r0, (r0 + r1 - textWidth) * 0.5f);
  return std::min(l1 - textWidth, (l0 + l1 - textWidth) * 0.5f);
}

namespace {

// Runs an ImGui slider with its own text hidden, then draws the label where ImGui would and the
// value beside the grab. The grab is found as what the slider drew in the grab's colour.
template <class Slider>
bool SliderBeside(const char* label, ImGuiDataType type, const void* value, const char* format, Slider slider) {
  const ImGuiID id = ImGui::GetID(label);
  const bool typing = ImGui::TempInputIsActive(id);
  // Read before the slider runs, because submitting an item uses up a width set for the next item.
  const float frameWidth = ImGui::CalcItemWidth();
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const int firstVertex = dl->VtxBuffer.Size;
  // Left alone while typing, as the input field needs visible text.
  if (!typing) ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.0f, 0.0f, 0.0f, 0.0f));
  const bool changed = slider();
  if (!typing) ImGui::PopStyleColor();
  // Checked again because a Ctrl+click can open the field during this very call.
  if (typing || ImGui::TempInputIsActive(id) || !ImGui::IsItemVisible()) return changed;  // the field shows it
  const ImGuiStyle& style = ImGui::GetStyle();
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  // The item's rectangle may include the label, so the frame's end comes from the width instead.
  const float frameRight = a.x + frameWidth;
  const ImU32 text = ImGui::GetColorU32(ImGuiCol_Text);
  const char* labelEnd = ImGui::FindRenderedTextEnd(label);
  if (labelEnd > label)
    dl->AddText(ImVec2(frameRight + style.ItemInnerSpacing.x, a.y + style.FramePadding.y), text, label, labelEnd);
  const ImU32 grab = ImGui::GetColorU32(ImGui::IsItemActive() ? ImGuiCol_SliderGrabActive : ImGuiCol_SliderGrab);
  float g0 = FLT_MAX, g1 = -FLT_MAX;
  // Only vertices added by this slider are scanned, so grabs of earlier sliders in the same list
  // don't count.
  for (int i = firstVertex; i < dl->VtxBuffer.Size; ++i) {
    if (dl->VtxBuffer[i].col != grab) continue;
    g0 = std::min(g0, dl->VtxBuffer[i].pos.x);
    g1 = std::max(g1, dl->VtxBuffer[i].pos.x);
  }
  if (g0 > g1) g0 = g1 = (a.x + frameRight) * 0.5f;  // no grab drawn (an empty range)
  char buffer[64];
  const int length = ImGui::DataTypeFormatString(buffer, int(sizeof buffer), type, value, format);
  const float width = ImGui::CalcTextSize(buffer, buffer + length).x;
  float x = SliderValueTextX(a.x, frameRight, g0, g1, width, style.FramePadding.x);
  const float y = a.y + style.FramePadding.y;
  // Half a pixel of slack absorbs rounding. With a grab at 40 to 60 in that 0 to 100 frame, text
  // 50 wide lands at 63 and ends at 113, past 96, so it moves to 25 on the plate.
  const bool fits = x >= g1 ? x + width <= frameRight - style.FramePadding.x + 0.5f
                            : x >= a.x + style.FramePadding.x - 0.5f;
  if (!fits) {
    // Room on neither side: centred over the grab on a plate of the frame's colour, so the
    // grab never shows through the digits.
    x = (a.x + frameRight - width) * 0.5f;
    dl->AddRectFilled(ImVec2(x - 2.0f, y), ImVec2(x + width + 2.0f, y + ImGui::GetFontSize()),
                      ImGui::GetColorU32(ImGuiCol_FrameBg), 2.0f);
  }
  // Cuts off text wider than the frame itself.
  const ImVec4 clip(a.x, a.y, frameRight, b.y);
  dl->AddText(ImGui::GetFont(), ImGui::GetFontSize(), ImVec2(x, y), text, buffer, buffer + length, 0.0f, &clip);
  return changed;
}

}  // namespace

bool SliderIntBeside(const char* label, int* value, int minimum, int maximum, const char* format, ImGuiSliderFlags flags) {
  // The same label goes to both calls so that the id looked up matches the slider's own. The value
  // is formatted after the slider runs, so an edit shows in the same frame.
  return SliderBeside(label, ImGuiDataType_S32, value, format,
                      [&] { return ImGui::SliderInt(label, value, minimum, maximum, format, flags); });
}

bool SliderFloatBeside(const char* label, float* value, float minimum, float maximum, const char* format,
                       ImGuiSliderFlags flags) {
  return SliderBeside(label, ImGuiDataType_Float, value, format,
                      [&] { return ImGui::SliderFloat(label, value, minimum, maximum, format, flags); });
}


}  // namespace velmo
