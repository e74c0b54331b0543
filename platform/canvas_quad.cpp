/*
 * Takes the canvas corners through the view to logical pixels, then to clip space.
 */
#include "platform/canvas_quad.h"

namespace velmo {

std::array<ViewPoint, 4> CanvasQuadClip(const CanvasView& view, std::int32_t canvasWidth,
                                        std::int32_t canvasHeight, std::int32_t backbufferWidth,
                                        std::int32_t backbufferHeight, float scale) {
  // The negated test also catches NaN.
  if (!(scale > 0.0f)) scale = 1.0f;
  // The back buffer's size in logical pixels, the space the view works in.
  const float w = float(backbufferWidth) / scale;
  const float h = float(backbufferHeight) / scale;
  const float cw = float(canvasWidth);
  const float ch = float(canvasHeight);
  const ViewPoint corners[4] = {{0.0f, 0.0f}, {cw, 0.0f}, {cw, ch}, {0.0f, ch}};
  std::array<ViewPoint, 4> clip{};
  for (int i = 0; i < 4; ++i) {
    const ViewPoint p = view.CanvasToScreen(corners[i]);
    // In an 800 x 600 logical view, point (200, 150) becomes (-0.5, 0.5); y is flipped because
    // screen y grows downwards.
    clip[i] = {2.0f * p.x / w - 1.0f, 1.0f - 2.0f * p.y / h};
  }
  return clip;
}

}  // namespace velmo
