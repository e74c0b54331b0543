#pragma once
// Which rectangles of a kept frame a renderer sends to the window on a partial present. The
// window system copies from the window's own drawable, which is not always the size the frame
// was drawn at: a fullscreen request the window manager never honoured (or a window without
// one) leaves the drawable as it was while the toolkit reports the screen's size. A copy from
// outside the drawable is a protocol error, so the whole frame is shown until the two agree,
// and every copy stays inside the drawable.

#include <cstdint>
#include <vector>

#include "model/pixel_rect.h"

namespace velmo {

// A copy in the window system's pixels: origin at the bottom left, as OpenGL has it.
struct PresentCopy {
  std::int32_t x = 0, y = 0, width = 0, height = 0;
  bool operator==(const PresentCopy&) const = default;
};

// False when the frame must be shown whole: the drawable's size is unknown (0 or less) or is not
// the frame's. Otherwise `copies` holds each damaged rectangle (top-left origin, inclusive, in
// the frame's pixels) clamped to the drawable, bottom-left origin; rectangles outside are left
// out. True with no copies when nothing was damaged inside.
bool PlanPartialPresent(std::int32_t frameWidth, std::int32_t frameHeight, std::int32_t drawableWidth,
                        std::int32_t drawableHeight, const std::vector<PixelRect>& damage,
                        std::vector<PresentCopy>& copies);

}  // namespace velmo
