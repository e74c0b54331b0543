/*
 * Clears the caller's list, refuses a frame whose size differs from the drawable's, then clips and
 * flips each damaged rectangle.
 */
#include "platform/partial_present.h"

namespace velmo {

bool PlanPartialPresent(std::int32_t frameWidth, std::int32_t frameHeight, std::int32_t drawableWidth,
                        std::int32_t drawableHeight, const std::vector<PixelRect>& damage,
                        std::vector<PresentCopy>& copies) {
  copies.clear();
  if (drawableWidth < 1 || drawableHeight < 1) return false;
  if (frameWidth != drawableWidth || frameHeight != drawableHeight) return false;
  const PixelRect drawable{0, 0, drawableWidth - 1, drawableHeight - 1};
  for (const PixelRect& rect : damage) {
    const PixelRect inside = Intersection(rect, drawable);
    if (inside.Empty()) continue;
    // Both corners are inclusive, hence the + 1: in a drawable 100 high, rows 10 to 19 give y 80,
    // height 10.
    copies.push_back({inside.x0, drawableHeight - 1 - inside.y1, inside.x1 - inside.x0 + 1, inside.y1 - inside.y0 + 1});
  }
  return true;
}

}  // namespace velmo
