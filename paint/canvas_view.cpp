/*
 * Maps points to the screen by mirroring, subtracting the pan, scaling and then rotating; the
 * inverse undoes these steps in reverse order. Zooming and rotating about a point compare its
 * canvas position before and after, then shift the pan by the difference.
 */
#include "paint/canvas_view.h"

#include <algorithm>
#include <cmath>

namespace velmo {
namespace {

constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;

}  // namespace

ViewPoint CanvasView::CanvasToScreen(ViewPoint p) const {
  const float c = std::cos(rotation);
  const float s = std::sin(rotation);
  const float x = flip ? 2.0f * mirrorAxis - p.x : p.x;
  const float dx = (x - panX) * zoom;
  const float dy = (p.y - panY) * zoom;
  return {dx * c - dy * s, dy * c + dx * s};
}

ViewPoint CanvasView::ScreenToCanvas(ViewPoint p) const {
  const float c = std::cos(-rotation);
  const float s = std::sin(-rotation);
  const float u = (p.x * c - p.y * s) / zoom + panX;
  const float v = (p.x * s + p.y * c) / zoom + panY;
  return {flip ? 2.0f * mirrorAxis - u : u, v};
}

void CanvasView::Pan(ViewPoint d) {
  const float c = std::cos(-rotation);
  const float s = std::sin(-rotation);
  // Pan is stored after mirroring, so the delta is unrotated and unscaled but never flipped.
  panX -= (d.x * c - d.y * s) / zoom;
  panY -= (d.x * s + d.y * c) / zoom;
}

void CanvasView::ZoomAround(ViewPoint screen, float factor) {
  const ViewPoint a = ScreenToCanvas(screen);
  // The floor keeps zoom a nonzero divisor; as first argument it also wins over a NaN product.
  zoom = std::max(kMinViewZoom, zoom * factor);
  const ViewPoint b = ScreenToCanvas(screen);
  // Mirroring negates x differences, so a canvas drift of 3 needs a pan change of -3.
  panX += (a.x - b.x) * (flip ? -1.0f : 1.0f);
  panY += a.y - b.y;
}

void CanvasView::RotateAround(ViewPoint screen, float angle) {
  const ViewPoint a = ScreenToCanvas(screen);
  rotation += angle;
  const ViewPoint b = ScreenToCanvas(screen);
  panX += (a.x - b.x) * (flip ? -1.0f : 1.0f);
  panY += a.y - b.y;
}

// For example, 4 becomes about -2.283, and -pi becomes pi.
float WrapAngle(float angle) {
  if (!std::isfinite(angle)) return 0.0f;  // a NaN or infinity would never leave the loops
  // Far from zero a step of 2 pi is below float precision; reduce first so the loops end.
  if (std::fabs(angle) > 1000.0f) angle = std::remainder(angle, kTwoPi);
  while (angle > kPi) angle -= kTwoPi;
  while (angle <= -kPi) angle += kTwoPi;
  return angle;
}

}  // namespace velmo
