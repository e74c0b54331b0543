/*
 * Holds the two palettes and the one in force, and carries that one into ImGui's style. ApplyTheme
 * is the way in: it records the theme, copies its palette into the file's shared state and then
 * has ApplyStyleMetrics write sizes and colours to the current ImGui context. Code that paints for
 * itself reads the same state through Theme(), so its colours agree with ImGui's own widgets.
 */
#include "ui/theme.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "model/camera_key.h"

namespace velmo {
namespace {

// Swaps red and blue, so palettes can be written as familiar RGB hex: Hex(0x1B1C22) becomes
// 0xFF221C1B.
constexpr std::uint32_t Hex(std::uint32_t rgb, std::uint32_t alpha = 255) {
  return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16) | (alpha << 24);
}

// Values are matched to ThemeColors by position, all 21 of them. A field added in the middle of
// the struct needs its value at the same place in both palettes, or every later colour shifts by
// one.
constexpr ThemeColors kDark{Hex(0x1B1C22), Hex(0x24252F), Hex(0x313340), Hex(0x131318), Hex(0xE7E5E1),
                            Hex(0x8C8C9C), Hex(0x5EA0E0), Hex(0xE6B14F), Hex(0x3A3B47), Hex(0xFFFFFF, 16),
                            Hex(0x000000, 96), Hex(0x56576A), Hex(0x57B661), Hex(0xE2574C), Hex(0xC6C8D2),
                            Hex(0x5E6B82), Hex(0x284C6E), Hex(0x305D86), Hex(0x8FD0FF), Hex(0x454754),
                            Hex(0xFFFFFF, 10)};
// Green, red, slate and the three selected colours equal the dark ones; the wash turns from white
// to black so that it still shows on light panels.
constexpr ThemeColors kLight{Hex(0xCFD2D9), Hex(0xDEE0E6), Hex(0xECEEF2), Hex(0xBFC2CA), Hex(0x22242C),
                             Hex(0x6A6D7A), Hex(0x2F7FD0), Hex(0xC8871B), Hex(0xC8CBD3), Hex(0xFFFFFF, 48),
                             Hex(0x000000, 48), Hex(0xA0A2AE), Hex(0x57B661), Hex(0xE2574C), Hex(0x5A5C68),
                             Hex(0x5E6B82), Hex(0x284C6E), Hex(0x305D86), Hex(0x8FD0FF), Hex(0xA6A9B3),
                             Hex(0x000000, 12)};

// Starts out dark, so Theme() has usable colours even before the first ApplyTheme.
ThemeColors g_colors = kDark;
std::int32_t g_theme = kThemeDark;

ImVec4 V(std::uint32_t c) { return ImGui::ColorConvertU32ToFloat4(c); }

}  // namespace

ThemeColors ThemeColorsFor(std::int32_t theme) { return theme == kThemeLight ? kLight : kDark; }
// A reference to the shared palette, which ApplyTheme overwrites in place: a caller that keeps it
// sees the new colours after a switch.
const ThemeColors& Theme() { return g_colors; }
std::int32_t CurrentTheme() { return g_theme; }

// The number is reduced to one of the two known themes first, so CurrentTheme never answers
// anything else. The palette must be set before ApplyStyleMetrics, which reads it.
void ApplyTheme(std::int32_t theme) {
  g_theme = theme == kThemeLight ? kThemeLight : kThemeDark;
  g_colors = ThemeColorsFor(g_theme);
  ApplyStyleMetrics();
}

// Writes straight into the current context's style. Colour entries not assigned here keep the
// value they had.
void ApplyStyleMetrics() {
  ImGuiStyle& st = ImGui::GetStyle();
  st.WindowPadding = ImVec2(8, 8);
  st.WindowRounding = 0;
  st.WindowBorderSize = 1;
  st.WindowTitleAlign = ImVec2(0, 0.5f);
  st.ChildRounding = 0;
  st.ChildBorderSize = 1;
  st.PopupRounding = 4;
  st.PopupBorderSize = 1;
  st.FramePadding = ImVec2(6, 3);
  st.FrameRounding = 4;
  st.ItemSpacing = ImVec2(6, 5);
  st.ItemInnerSpacing = ImVec2(5, 4);
  st.ScrollbarSize = 12;
  st.ScrollbarRounding = 4;
  st.GrabMinSize = 9;
  st.GrabRounding = 3;
  const ThemeColors& c = g_colors;
  ImVec4* col = st.Colors;
  col[ImGuiCol_Text] = V(c.text);
  col[ImGuiCol_TextDisabled] = V(c.dimText);
  col[ImGuiCol_WindowBg] = V(c.panel);
  // Fully transparent, so a child region shows the window behind it.
  col[ImGuiCol_ChildBg] = ImVec4(0, 0, 0, 0);
  col[ImGuiCol_PopupBg] = V(c.panel);
  col[ImGuiCol_Border] = V(c.outline);
  col[ImGuiCol_BorderShadow] = ImVec4(0, 0, 0, 0);
  col[ImGuiCol_FrameBg] = V(c.sunken);
  col[ImGuiCol_FrameBgHovered] = V(c.raised);
  col[ImGuiCol_FrameBgActive] = V(c.raised);
  col[ImGuiCol_TitleBg] = V(c.column);
  col[ImGuiCol_TitleBgActive] = V(c.raised);
  col[ImGuiCol_TitleBgCollapsed] = V(c.column);
  col[ImGuiCol_MenuBarBg] = V(c.column);
  col[ImGuiCol_ScrollbarBg] = V(c.sunken);
  col[ImGuiCol_ScrollbarGrab] = V(c.raised);
  col[ImGuiCol_ScrollbarGrabHovered] = V(c.hover);
  col[ImGuiCol_ScrollbarGrabActive] = V(c.accent);
  col[ImGuiCol_CheckMark] = V(c.accent);
  col[ImGuiCol_SliderGrab] = V(c.accent);
  col[ImGuiCol_SliderGrabActive] = V(c.selectedText);
  col[ImGuiCol_Button] = V(c.raised);
  col[ImGuiCol_ButtonHovered] = V(c.hover);
  col[ImGuiCol_ButtonActive] = V(c.sunken);
  col[ImGuiCol_Header] = V(c.raised);
  col[ImGuiCol_HeaderHovered] = V(c.hover);
  col[ImGuiCol_HeaderActive] = V(c.sunken);
  col[ImGuiCol_Separator] = V(c.separator);
  col[ImGuiCol_SeparatorHovered] = V(c.accent);
  col[ImGuiCol_SeparatorActive] = V(c.accent);
  col[ImGuiCol_ResizeGrip] = V(c.raised);
  col[ImGuiCol_ResizeGripHovered] = V(c.hover);
  col[ImGuiCol_ResizeGripActive] = V(c.accent);
  col[ImGuiCol_Tab] = V(c.raised);
  col[ImGuiCol_TabHovered] = V(c.hover);
  col[ImGuiCol_TextSelectedBg] = V(c.selectedHover);
  col[ImGuiCol_ModalWindowDimBg] = ImVec4(0, 0, 0, 0.45f);
  col[ImGuiCol_PlotLines] = V(c.accent);
  col[ImGuiCol_PlotHistogram] = V(c.warm);
  col[ImGuiCol_NavCursor] = V(c.accent);
}

// Passes its arguments on unchanged; the curve itself belongs to EaseValue.
float EaseCurve(std::int32_t mode, float strength, float t) { return EaseValue(mode, strength, t); }

}  // namespace velmo
