/*
 * Maps points by scaling about the pivot, rotating, then shifting, and moves whole strokes in
 * place through that same mapping so that positions and radii change together.
 */
#include "paint/free_transform.h"

#include <algorithm>
#include <cmath>

#include "paint/portable_math.h"

namespace velmo {

TransformedPoint TransformPoint(const FreeTransform& t, float x, float y) {
  // Scaling comes before rotation, so the scale follows the unrotated axes: with pivot 0, scale
  // (2, 1) and a quarter turn, (1, 0) becomes (2, 0) and then (0, 2).
  const float dx = (x - t.pivotX) * t.scaleX, dy = (y - t.pivotY) * t.scaleY;
  // A rotation that is not a number moves the point nowhere meaningful; say so with NaN.
  const bool finite = std::isfinite(t.rotation);
  const float c = finite ? float(portable::Cos(t.rotation)) : std::nanf("");
  const float s = finite ? float(portable::Sin(t.rotation)) : std::nanf("");
  return TransformedPoint{dx * c - dy * s + t.pivotX + t.offsetX, dx * s + dy * c + t.pivotY + t.offsetY};
}

float StrokeRadiusScale(const FreeTransform& t) {
  const float k = std::sqrt(std::fabs(t.scaleX * t.scaleY));
  return std::max(k, 0.0001f);
}

void TransformStrokes(StrokeList& strokes, const FreeTransform& t) {
  const float k = StrokeRadiusScale(t);
  for (LineStroke& stroke : strokes)
    for (LinePoint& p : stroke.points) {
      const TransformedPoint q = TransformPoint(t, p.x, p.y);
      p.x = q.x;
      p.y = q.y;
      p.radius *= k;
    }
}

}  // namespace velmo
