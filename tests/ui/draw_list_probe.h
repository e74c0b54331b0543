#pragma once
// Reading back what a window drew in the private interface context: its draw list's vertices in
// the order they were submitted, each with the clip rectangle it was drawn under. Tests ask where
// a colour landed and what was drawn over what, without a renderer.

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace velmo::test {

struct DrawnVertex {
  ImVec2 pos;
  std::uint32_t colour = 0;
  ImVec4 clip;        // x0, y0, x1, y1
  std::size_t order;  // submission order within the window
  bool glyph = false;  // textured from the font atlas: part of a letter, not a filled shape
};

// The window's vertices as indexed by its triangles, in submission order (a vertex shared by
// two triangles appears twice). Empty when no window has the name.
inline void AppendDrawnVertices(const ImDrawList& dl, std::vector<DrawnVertex>& out) {
  const ImVec2 white = ImGui::GetIO().Fonts->TexUvWhitePixel;
  for (const ImDrawCmd& cmd : dl.CmdBuffer) {
    if (cmd.UserCallback != nullptr) continue;
    for (unsigned i = 0; i < cmd.ElemCount; ++i) {
      const ImDrawVert& v = dl.VtxBuffer[int(cmd.VtxOffset + dl.IdxBuffer[int(cmd.IdxOffset + i)])];
      const bool glyph = v.uv.x != white.x || v.uv.y != white.y;
      out.push_back(DrawnVertex{v.pos, v.col, cmd.ClipRect, cmd.IdxOffset + i, glyph});
    }
  }
}

inline std::vector<DrawnVertex> DrawnVertices(const char* window) {
  std::vector<DrawnVertex> out;
  ImGuiWindow* w = ImGui::FindWindowByName(window);
  if (w == nullptr || w->DrawList == nullptr) return out;
  AppendDrawnVertices(*w->DrawList, out);
  return out;
}

// Every window's vertices drawn this frame (child windows, popups and tooltips included).
inline std::vector<DrawnVertex> AllDrawnVertices() {
  std::vector<DrawnVertex> out;
  for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
    if (w->DrawList != nullptr && w->Active) AppendDrawnVertices(*w->DrawList, out);
  return out;
}

// The triangle starting at `first`, cut to its clip rectangle: x0, y0, x1, y1 (empty when the
// clip hides it: x1 <= x0 or y1 <= y0).
inline ImVec4 ShownBox(const std::vector<DrawnVertex>& v, std::size_t first) {
  const ImVec4& c = v[first].clip;
  return ImVec4(std::max(std::min({v[first].pos.x, v[first + 1].pos.x, v[first + 2].pos.x}), c.x),
                std::max(std::min({v[first].pos.y, v[first + 1].pos.y, v[first + 2].pos.y}), c.y),
                std::min(std::max({v[first].pos.x, v[first + 1].pos.x, v[first + 2].pos.x}), c.z),
                std::min(std::max({v[first].pos.y, v[first + 1].pos.y, v[first + 2].pos.y}), c.w));
}

inline bool Overlap(const ImVec4& a, const ImVec4& b, float by = 0.5f) {
  return std::min(a.z, b.z) - std::max(a.x, b.x) > by && std::min(a.w, b.w) - std::max(a.y, b.y) > by;
}

// Whether the triangle starting at `first` lies across `x` and, once its clip rectangle is
// applied, still shows left of it.
inline bool ShowsAcrossLeftOf(const std::vector<DrawnVertex>& v, std::size_t first, float x) {
  const float lo = std::min({v[first].pos.x, v[first + 1].pos.x, v[first + 2].pos.x});
  const float hi = std::max({v[first].pos.x, v[first + 1].pos.x, v[first + 2].pos.x});
  const ImVec4& c = v[first].clip;
  const float visibleLo = std::max(lo, c.x), visibleHi = std::min(hi, c.z);
  return hi > x + 0.5f && visibleHi > visibleLo && visibleLo < x - 0.5f;
}

// Whether any of the triangle starting at `first` shows left of `x` once its clip rectangle is
// applied (also one lying wholly left of it).
inline bool ShowsLeftOf(const std::vector<DrawnVertex>& v, std::size_t first, float x) {
  const float lo = std::min({v[first].pos.x, v[first + 1].pos.x, v[first + 2].pos.x});
  const float hi = std::max({v[first].pos.x, v[first + 1].pos.x, v[first + 2].pos.x});
  const ImVec4& c = v[first].clip;
  const float visibleLo = std::max(lo, c.x), visibleHi = std::min(hi, c.z);
  return visibleHi > visibleLo && visibleLo < x - 0.5f;
}

}  // namespace velmo::test
