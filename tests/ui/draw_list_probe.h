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
};

// The window's vertices as indexed by its triangles, in submission order (a vertex shared by
// two triangles appears twice). Empty when no window has the name.
inline std::vector<DrawnVertex> DrawnVertices(const char* window) {
  std::vector<DrawnVertex> out;
  ImGuiWindow* w = ImGui::FindWindowByName(window);
  if (w == nullptr || w->DrawList == nullptr) return out;
  const ImDrawList& dl = *w->DrawList;
  for (const ImDrawCmd& cmd : dl.CmdBuffer) {
    if (cmd.UserCallback != nullptr) continue;
    for (unsigned i = 0; i < cmd.ElemCount; ++i) {
      const ImDrawVert& v = dl.VtxBuffer[int(cmd.VtxOffset + dl.IdxBuffer[int(cmd.IdxOffset + i)])];
      out.push_back(DrawnVertex{v.pos, v.col, cmd.ClipRect, cmd.IdxOffset + i});
    }
  }
  return out;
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

}  // namespace velmo::test
