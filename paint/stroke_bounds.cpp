#include "paint/stroke_bounds.h"

#include <cmath>
#include <cstdint>

namespace velmo {
namespace {

// A node far off the canvas (or a broken one) still gives a box that integer code can use.
std::int32_t ToPixel(double v) {
  if (!(v >= double(INT32_MIN))) return INT32_MIN;
  if (v > double(INT32_MAX)) return INT32_MAX;
  return std::int32_t(v);
}

}  // namespace

void StrokeBounds(const LineStroke& stroke, PixelRect& rect) {
  for (const LinePoint& p : stroke.points) {
    const double x = p.x, y = p.y, r = p.radius;
    rect.Include({ToPixel(std::floor(x - r) - 1.0), ToPixel(std::floor(y - r) - 1.0), ToPixel(std::ceil(x + r) + 1.0),
                  ToPixel(std::ceil(y + r) + 1.0)});
  }
}

}  // namespace velmo
