#pragma once
// The pixels a linework stroke can touch, node by node: what a node edit has to redraw.

#include "model/line_stroke.h"
#include "model/pixel_rect.h"

namespace velmo {

// Grows `rect` by every node's box, floor(x - radius) - 1 .. ceil(x + radius) + 1 on each axis;
// a stroke without nodes leaves it as it was.
void StrokeBounds(const LineStroke& stroke, PixelRect& rect);

}  // namespace velmo
