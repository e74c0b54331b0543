#pragma once
// Hand-drawn widgets shared by the chrome, the timeline, the cards and the dialogs. Each draws
// with the theme's colours (ui/theme.h); the arithmetic behind the scrollbar is in
// ui/scrollbar_math.h so it can be tested without a window.

#include <imgui.h>

#include <cstdint>

namespace velmo {

void DrawPanelRect(ImDrawList* dl, ImVec2 min, ImVec2 max, std::uint32_t fill, bool highlight, float rounding);
// Upper-case letters advanced by width + spacing; answers the x after the last letter.
float DrawSpacedCaps(ImDrawList* dl, ImVec2 pos, std::uint32_t colour, const char* text, float spacing);
void DrawFoldChevron(ImDrawList* dl, ImVec2 centre, bool open, std::uint32_t colour);
// True when the view start changed; the caller applies `newViewStart`.
bool DrawScrollbar(ImDrawList* dl, const char* id, ImVec2 min, ImVec2 max, bool vertical, float rangeStart,
                   float rangeEnd, float viewStart, float viewEnd, float& newViewStart, bool enabled);
void DrawSectionLabel(ImVec4& rect, const char* label, float leftInset, float rightInset);
float HeldItemDragX();
bool DrawSeamGrip(const char* id, float x, float y, float width, float height, bool horizontal);
void DrawBadge(ImDrawList* dl, float x, float y, bool selected);
void Tooltip(const char* format, ...) IM_FMTARGS(1);
void DrawEtchedDivider(ImDrawList* dl, float x, float top);

// ImGui's sliders with the value drawn beside the grab instead of under it: centred in the wider
// of the frame's parts left and right of the grab (a grab in the middle would otherwise cover
// digits). Same ids, layout, flags and Ctrl+click typing as ImGui::SliderInt / SliderFloat.
bool SliderIntBeside(const char* label, int* value, int minimum, int maximum, const char* format = "%d",
                     ImGuiSliderFlags flags = 0);
bool SliderFloatBeside(const char* label, float* value, float minimum, float maximum, const char* format = "%.3f",
                       ImGuiSliderFlags flags = 0);
// Where a value text `textWidth` wide goes in a slider frame [frameLeft, frameRight] with its
// grab at [grabLeft, grabRight] and `pad` inside the frame's ends: the text's left edge.
float SliderValueTextX(float frameLeft, float frameRight, float grabLeft, float grabRight, float textWidth, float pad);

}  // namespace velmo
