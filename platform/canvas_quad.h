#pragma once
// Where the canvas quad lands in clip space. Shared by every renderer so the canvas sits on the
// same pixels whatever draws it.

#include <array>
#include <cstdint>

#include "paint/canvas_view.h"

namespace velmo {

// Clip-space corners of the canvas, in the order canvas (0,0), (w,0), (w,h), (0,h). Clip y grows
// upwards: +1 is the top row of the back buffer. `scale` is physical pixels per logical pixel;
// the view maps canvas pixels to logical pixels.
std::array<ViewPoint, 4> CanvasQuadClip(const CanvasView& view, std::int32_t canvasWidth,
                                        std::int32_t canvasHeight, std::int32_t backbufferWidth,
                                        std::int32_t backbufferHeight, float scale);

}  // namespace velmo
