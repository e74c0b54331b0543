/*
 * Measures, draws and blends strokes made of points that each carry a radius. A stroke is treated
 * as a chain of segments whose radius changes linearly along their length, and one
 * point-to-segment distance serves both hit testing and drawing. Drawing builds a coverage map for
 * one stroke at a time and then composites it, so list order is paint order. Blending pairs
 * strokes by their index in two lists, resamples each pair to equal point counts and mixes them
 * point by point; strokes without a partner fade instead.
 */
#include "paint/linework.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "model/document.h"

namespace velmo {
namespace {

constexpr float kFar = 1e9f;

float Len(float x, float y) { return std::sqrt(x * x + y * y); }

LinePoint Lerp(const LinePoint& a, const LinePoint& b, float t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.radius + (b.radius - a.radius) * t};
}

// Nearest integer, halves away from zero, kept in a byte.
std::uint8_t NearestByte(float v) {
  const float r = std::round(v);
  return std::uint8_t(std::clamp(r, 0.0f, 255.0f));
}

LineStroke WithAlpha(const LineStroke& s, float scale) {
  LineStroke out = s;
  out.a = NearestByte(float(s.a) * scale);
  return out;
}

// Clamp a float coordinate into an int range before converting: stroke points come from
// files and may be huge or not finite.
std::int32_t ClampToInt(double v, std::int32_t lo, std::int32_t hi) {
  // NaN is the one value unequal to itself; it goes to the upper limit, since converting it to an
  // integer is undefined.
  if (!(v == v)) return hi;
  if (v <= double(lo)) return lo;
  if (v >= double(hi)) return hi;
  return std::int32_t(v);
}

}  // namespace

namespace Linework {

float SegmentDistance(float x, float y, const LinePoint& a, const LinePoint& b, float& t) {
  const float dx = b.x - a.x;
  const float dy = b.y - a.y;
  const float len2 = dx * dx + dy * dy;
  t = 0.0f;
  // t is the position of the nearest point along the segment, clamped to its ends, and callers use
  // it to interpolate the radius. From (0, 0) to (10, 0), the point (3, 4) gives t = 0.3 and
  // distance 4. A segment too short to divide by is treated as point a.
  if (len2 > 1e-6f) t = std::clamp(((x - a.x) * dx + (y - a.y) * dy) / len2, 0.0f, 1.0f);
  return Len(x - (a.x + t * dx), y - (a.y + t * dy));
}

float DistanceTo(const std::vector<LinePoint>& points, float x, float y) {
  if (points.empty()) return kFar;
  float best = kFar;
  // A lone point is measured as a segment from itself to itself, which makes it a round dot.
  const std::size_t segments = points.size() == 1 ? 1 : points.size() - 1;
  for (std::size_t i = 0; i < segments; ++i) {
    const LinePoint& a = points[i];
    const LinePoint& b = points.size() == 1 ? points[0] : points[i + 1];
    float t = 0.0f;
    const float d = SegmentDistance(x, y, a, b, t);
    // Subtracting the local radius measures from the stroke's edge, so the result is negative
    // inside the ink. With radii 1 and 3 and t = 0.5, a centre-line distance of 5 becomes 3.
    best = std::min(best, d - (a.radius + (b.radius - a.radius) * t));
  }
  return best;
}

float DistanceTo(const StrokeList& strokes, float x, float y) {
  float best = kFar;
  for (const LineStroke& s : strokes)
    if (!s.points.empty()) best = std::min(best, DistanceTo(s.points, x, y));
  return best;
}

bool Bounds(const StrokeList& strokes, PixelRect& rect) {
  bool any = false;
  float minX = 0, minY = 0, maxX = 0, maxY = 0;
  for (const LineStroke& s : strokes)
    for (const LinePoint& p : s.points) {
      if (!any) {
        minX = p.x - p.radius, minY = p.y - p.radius, maxX = p.x + p.radius, maxY = p.y + p.radius;
        any = true;
        continue;
      }
      minX = std::min(minX, p.x - p.radius);
      minY = std::min(minY, p.y - p.radius);
      maxX = std::max(maxX, p.x + p.radius);
      maxY = std::max(maxY, p.y + p.radius);
    }
  if (!any) return false;
  // One extra pixel on each side leaves room for the soft edge. When there are no points rect is
  // not touched.
  rect.x0 = ClampToInt(std::floor(double(minX)) - 1, INT32_MIN, INT32_MAX);
  rect.y0 = ClampToInt(std::floor(double(minY)) - 1, INT32_MIN, INT32_MAX);
  rect.x1 = ClampToInt(std::ceil(double(maxX)) + 1, INT32_MIN, INT32_MAX);
  rect.y1 = ClampToInt(std::ceil(double(maxY)) + 1, INT32_MIN, INT32_MAX);
  return true;
}

void StrokeBounds(const LineStroke& stroke, PixelRect& rect) {
  PixelRect box;
  // Grows rect rather than replacing it, so calls can be chained over several strokes.
  if (Bounds(StrokeList{stroke}, box)) rect.Include(box);
}

void Rasterize(const StrokeList& strokes, Image& image) {
  if (image.pixels.empty() || image.width < 1 || image.height < 1) return;
  std::fill(image.pixels.begin(), image.pixels.end(), std::uint8_t{0});
  const std::int32_t w = image.width;
  const std::int32_t h = image.height;
  std::vector<float> cover;  // one buffer reused by every stroke
  for (const LineStroke& s : strokes) {
    if (s.points.empty()) continue;
    float minX = s.points[0].x, minY = s.points[0].y, maxX = minX, maxY = minY, r = 0.0f;
    for (const LinePoint& p : s.points) {
      minX = std::min(minX, p.x);
      minY = std::min(minY, p.y);
      maxX = std::max(maxX, p.x);
      maxY = std::max(maxY, p.y);
      r = std::max(r, p.radius);
    }
    // The box is widened by the stroke's largest radius and clipped to the image; a stroke wholly
    // outside ends up with an inverted box and is skipped.
    const std::int32_t bx0 = std::max(ClampToInt(std::floor(double(minX) - r) - 1, INT32_MIN / 2, INT32_MAX / 2), 0);
    const std::int32_t by0 = std::max(ClampToInt(std::floor(double(minY) - r) - 1, INT32_MIN / 2, INT32_MAX / 2), 0);
    const std::int32_t bx1 = std::min(ClampToInt(std::ceil(double(maxX) + r) + 1, INT32_MIN / 2, INT32_MAX / 2), w - 1);
    const std::int32_t by1 = std::min(ClampToInt(std::ceil(double(maxY) + r) + 1, INT32_MIN / 2, INT32_MAX / 2), h - 1);
    if (bx1 < bx0 || by1 < by0) continue;
    const std::int32_t bw = bx1 - bx0 + 1;
    const std::int32_t bh = by1 - by0 + 1;
    cover.assign(std::size_t(bw) * std::size_t(bh), 0.0f);

    const std::size_t segments = s.points.size() == 1 ? 1 : s.points.size() - 1;
    for (std::size_t i = 0; i < segments; ++i) {
      const LinePoint& a = s.points[i];
      const LinePoint& b = s.points.size() == 1 ? s.points[0] : s.points[i + 1];
      // The larger end radius bounds the whole segment, so only pixels it could touch are visited.
      const double rs = double(std::max(a.radius, b.radius));
      const std::int32_t sx0 =
          std::max(ClampToInt(std::floor(double(std::min(a.x, b.x)) - rs - 1), INT32_MIN / 2, INT32_MAX / 2), bx0);
      const std::int32_t sy0 =
          std::max(ClampToInt(std::floor(double(std::min(a.y, b.y)) - rs - 1), INT32_MIN / 2, INT32_MAX / 2), by0);
      const std::int32_t sx1 =
          std::min(ClampToInt(std::ceil(double(std::max(a.x, b.x)) + rs + 1), INT32_MIN / 2, INT32_MAX / 2), bx1);
      const std::int32_t sy1 =
          std::min(ClampToInt(std::ceil(double(std::max(a.y, b.y)) + rs + 1), INT32_MIN / 2, INT32_MAX / 2), by1);
      for (std::int32_t py = sy0; py <= sy1; ++py) {
        float* row = cover.data() + std::size_t(py - by0) * std::size_t(bw);
        for (std::int32_t px = sx0; px <= sx1; ++px) {
          float t = 0.0f;
          const float d = SegmentDistance(float(px) + 0.5f, float(py) + 0.5f, a, b, t);
          const float rr = a.radius + (b.radius - a.radius) * t;
          // The edge is softened over one pixel, centred on the radius. For radius 2, distance 1.5
          // gives full coverage, 2 gives half and 2.5 gives none.
          const float c = std::clamp(rr - d + 0.5f, 0.0f, 1.0f);
          float& cell = row[px - bx0];
          // Keeps the maximum instead of adding, so joints and self-crossings of a translucent
          // stroke do not turn darker. The stroke's alpha is applied once, after all its segments
          // are in.
          if (c > cell) cell = c;
        }
      }
    }

    const float alpha = float(s.a) / 255.0f;
    const float rgb[3] = {float(s.r), float(s.g), float(s.b)};
    for (std::int32_t py = by0; py <= by1; ++py) {
      const float* row = cover.data() + std::size_t(py - by0) * std::size_t(bw);
      std::uint8_t* dst = image.Row(py);
      for (std::int32_t px = bx0; px <= bx1; ++px) {
        const float k = row[px - bx0] * alpha;
        if (!(k > 0.0f)) continue;
        std::uint8_t* d = dst + std::size_t(px) * 4;
        // Stroke colours are not premultiplied; multiplying them by k here makes the image's
        // pixels premultiplied.
        for (int ch = 0; ch < 3; ++ch) d[ch] = std::uint8_t(float(d[ch]) * (1.0f - k) + k * rgb[ch] + 0.5f);
        d[3] = std::uint8_t(float(d[3]) * (1.0f - k) + k * 255.0f + 0.5f);
      }
    }
  }
}

}  // namespace Linework

// Places count points at equal distances along the path, both ends included, by walking a table of
// running lengths. A single point, a count of 1 or a path without length yields copies of the
// first point in reading order.
void ResampleStroke(std::vector<LinePoint>& out, const LineStroke& stroke, std::int32_t count, bool reverse) {
  out.clear();
  if (count < 1 || stroke.points.empty()) return;
  out.reserve(std::size_t(count));
  const std::vector<LinePoint>& src = stroke.points;
  const std::size_t n = src.size();
  auto at = [&](std::size_t i) -> const LinePoint& { return reverse ? src[n - 1 - i] : src[i]; };
  if (n == 1 || count == 1) {
    out.assign(std::size_t(count), at(0));
    return;
  }
  std::vector<float> lengths(n, 0.0f);
  for (std::size_t i = 1; i < n; ++i)
    lengths[i] = lengths[i - 1] + Len(at(i).x - at(i - 1).x, at(i).y - at(i - 1).y);
  const float total = lengths[n - 1];
  if (!(total > 0.0f)) {
    out.assign(std::size_t(count), at(0));
    return;
  }
  // j only moves forward because s grows with k. For running lengths 0, 10, 40 and five points, k
  // = 2 gives s = 20, so j becomes 2 and f = 10 / 30.
  std::size_t j = 1;
  for (std::int32_t k = 0; k < count; ++k) {
    const float s = float(k) / float(count - 1) * total;
    while (j < n - 1 && s > lengths[j]) ++j;
    const float seg = lengths[j] - lengths[j - 1];
    const float f = seg > 0.0f ? (s - lengths[j - 1]) / seg : 0.0f;
    out.push_back(Lerp(at(j - 1), at(j), f));
  }
}

void InterpolateStroke(LineStroke& out, const LineStroke& a, const LineStroke& b, float t) {
  // out is cleared before a and b are read, so it must be a separate object from both.
  out = LineStroke{};
  if (a.points.empty() || b.points.empty()) {
    out = a.points.empty() ? b : a;
    return;
  }
  const LinePoint& af = a.points.front();
  const LinePoint& al = a.points.back();
  const LinePoint& bf = b.points.front();
  const LinePoint& bl = b.points.back();
  // Compares the end-to-end distances for both pairings and reverses b if crossing is shorter, so
  // strokes drawn in opposite directions do not fold through themselves. If a runs from (0, 0) to
  // (10, 0) and b runs back, same is 20 and crossed is 0. A tie keeps b's order.
  const float same = Len(bl.x - al.x, bl.y - al.y) + Len(bf.x - af.x, bf.y - af.y);
  const float crossed = Len(bf.x - al.x, bf.y - al.y) + Len(bl.x - af.x, bl.y - af.y);
  const std::int32_t n = std::int32_t(std::max(a.points.size(), b.points.size()));
  std::vector<LinePoint> pa, pb;
  ResampleStroke(pa, a, n, false);
  ResampleStroke(pb, b, n, crossed < same);
  out.points.resize(std::size_t(n));
  for (std::size_t k = 0; k < std::size_t(n); ++k) out.points[k] = Lerp(pa[k], pb[k], t);
  out.r = NearestByte(float(a.r) + (float(b.r) - float(a.r)) * t);
  out.g = NearestByte(float(a.g) + (float(b.g) - float(a.g)) * t);
  out.b = NearestByte(float(a.b) + (float(b.b) - float(a.b)) * t);
  out.a = NearestByte(float(a.a) + (float(b.a) - float(a.a)) * t);
}

void BlendLinework(StrokeList& out, const StrokeList& a, const StrokeList& b, float t) {
  if (t <= 0.0f) {
    out = a;
    return;
  }
  if (t >= 1.0f) {
    out = b;
    return;
  }
  // Built apart from out, so out may be one of the input lists.
  StrokeList result;
  const std::size_t pairs = std::min(a.size(), b.size());
  result.reserve(std::max(a.size(), b.size()) + pairs);
  for (std::size_t i = 0; i < pairs; ++i) {
    const bool ea = a[i].points.empty();
    const bool eb = b[i].points.empty();
    if (ea && eb)
      result.push_back(a[i]);
    else if (ea)
      result.push_back(WithAlpha(b[i], t));
    else if (eb)
      result.push_back(WithAlpha(a[i], 1.0f - t));
    else {
      LineStroke s;
      InterpolateStroke(s, a[i], b[i], t);
      result.push_back(std::move(s));
    }
  }
  // Surplus strokes keep their shape and change only in alpha: at t = 0.25, an alpha of 200
  // becomes 150 in a stroke from a and 50 in one from b.
  for (std::size_t i = pairs; i < a.size(); ++i) result.push_back(WithAlpha(a[i], 1.0f - t));
  for (std::size_t i = pairs; i < b.size(); ++i) result.push_back(WithAlpha(b[i], t));
  out = std::move(result);
}

}  // namespace velmo
