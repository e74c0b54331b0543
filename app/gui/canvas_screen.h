#pragma once
// Canvas pixels to window points for the overlays' draw lists, through the canvas view (so a
// turned, mirrored or zoomed view turns, mirrors and zooms what is drawn).

#include <imgui.h>

#include <array>

#include "editor/app_requests.h"
#include "paint/canvas_view.h"

namespace velmo {

inline ImVec2 CanvasToScreenPoint(const CanvasView& view, float x, float y) {
  const ViewPoint p = view.CanvasToScreen({x, y});
  return {p.x, p.y};
}

// The corners of a canvas rectangle on the screen: top-left, top-right, bottom-right, bottom-left.
inline std::array<ImVec2, 4> CanvasRectCorners(const CanvasView& view, const FloatRect& r) {
  return {CanvasToScreenPoint(view, r.x, r.y), CanvasToScreenPoint(view, r.x + r.width, r.y),
          CanvasToScreenPoint(view, r.x + r.width, r.y + r.height), CanvasToScreenPoint(view, r.x, r.y + r.height)};
}

}  // namespace velmo
