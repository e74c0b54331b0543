/*
 * Keeps the selection's bytes, its bounding box and the all flag in step, and rasterises polygons
 * into coverage arrays. Edits that change single bytes end in RecomputeBounds, which derives the
 * box and the flag from the bytes; Clear, Resize and SelectAll know the outcome and set them
 * directly. FillPolygon and FillRect touch no mask: they fill a separate array, which Combine can
 * then merge in.
 */
#include "paint/selection_mask.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace velmo {
namespace {

// Adds the exact horizontal area of [xa, xb) to each pixel of the row, scaled by weight.
void AddSpanCoverage(float* row, std::int32_t w, float xa, float xb, float weight) {
  if (!(xa < xb)) return;  // also drops NaN crossings
  xa = std::max(xa, 0.0f);
  xb = std::min(xb, float(w));
  if (!(xa < xb)) return;
  const std::int32_t p0 = std::int32_t(std::floor(xa));
  const std::int32_t p1 = std::min(std::int32_t(std::floor(xb - 1e-6f)), w - 1);
  // Each pixel gets the width it shares with the span: 1.25 to 3.5 at weight 0.25 adds 0.1875,
  // 0.25 and 0.125 to pixels 1, 2 and 3.
  for (std::int32_t p = p0; p <= p1; ++p) row[p] += (std::min(float(p + 1), xb) - std::max(float(p), xa)) * weight;
}

}  // namespace

std::uint8_t SelectionMask::Get(std::int32_t x, std::int32_t y) const {
  if (all) return 255;
  if (x < 0 || y < 0 || x >= width || y >= height || coverage.empty()) return 0;
  return coverage[std::size_t(y) * std::size_t(width) + std::size_t(x)];
}

PixelRect SelectionMask::Bounds() const {
  if (all) return PixelRect{0, 0, width - 1, height - 1};
  return bounds;
}

// The view borrows the coverage pointer, so it must not be used after Resize has reallocated the
// bytes.
SelectionCoverage SelectionMask::View() const {
  SelectionCoverage view;
  view.coverage = coverage.empty() ? nullptr : coverage.data();
  view.width = width;
  view.height = height;
  view.all = all != 0;
  return view;
}

void SelectionMask::Clear() {
  // The bytes are zeroed as well as the flag set, because Combine and Invert work on the bytes
  // without looking at the flag.
  std::fill(coverage.begin(), coverage.end(), std::uint8_t{0});
  all = 1;
  bounds = PixelRect{};
}

void SelectionMask::Resize(std::int32_t w, std::int32_t h) {
  if (w == width && h == height) return;
  width = std::max(w, 0);
  height = std::max(h, 0);
  coverage.assign(std::size_t(width) * std::size_t(height), 0);
  all = 1;
  bounds = PixelRect{};
}

void SelectionMask::SelectAll() {
  if (coverage.empty()) return;
  std::fill(coverage.begin(), coverage.end(), std::uint8_t{255});
  bounds = PixelRect{0, 0, width - 1, height - 1};
  // This is an explicit selection, unlike the state after Clear: HasSelection is true, and
  // inverting it leaves no covered pixel.
  all = 0;
}

void SelectionMask::Invert() {
  for (std::uint8_t& b : coverage) b = std::uint8_t(255 - b);
  RecomputeBounds();
}

void SelectionMask::RecomputeBounds() {
  PixelRect r;
  r.x0 = width;
  r.y0 = height;
  bool any = false;
  if (coverage.size() == std::size_t(width) * std::size_t(height)) {
    for (std::int32_t y = 0; y < height; ++y) {
      const std::uint8_t* row = coverage.data() + std::size_t(y) * std::size_t(width);
      std::int32_t first = 0;
      while (first < width && row[first] == 0) ++first;
      // Skipping blank rows also guarantees that the backward scan below meets a non-zero byte and
      // stops.
      if (first == width) continue;
      std::int32_t last = width - 1;
      while (row[last] == 0) --last;
      if (!any) r.y0 = y;
      any = true;
      r.y1 = y;
      r.x0 = std::min(r.x0, first);
      r.x1 = std::max(r.x1, last);
    }
  }
  if (!any) {
    bounds = PixelRect{};
    // Removing the last covered pixel therefore ends the selection, and the whole canvas counts as
    // selected again.
    all = 1;
    return;
  }
  bounds = r;
  all = 0;
}

void SelectionMask::Combine(const std::uint8_t* other, std::int32_t w, std::int32_t h, std::int32_t mode) {
  if (other == nullptr || w != width || h != height || coverage.empty()) return;
  const std::size_t n = coverage.size();
  std::uint8_t* a = coverage.data();
  switch (mode) {
    case kCombineReplace: std::memcpy(a, other, n); break;
    case kCombineAdd:
      for (std::size_t i = 0; i < n; ++i) a[i] = std::max(a[i], other[i]);
      break;
    case kCombineSubtract:
      // Subtracting caps the old byte at what the other leaves over: with other at 100, the cap is
      // 155, so 200 drops to 155 while 100 stays.
      for (std::size_t i = 0; i < n; ++i) a[i] = std::min<std::uint8_t>(a[i], std::uint8_t(255 - other[i]));
      break;
    case kCombineIntersect:
      // Intersecting multiplies the two as fractions of 255, so soft edges get softer: 128 with
      // 128 gives 64.
      for (std::size_t i = 0; i < n; ++i) a[i] = std::uint8_t((std::uint32_t(a[i]) * other[i] + 127) / 255);
      break;
    default: break;
  }
  RecomputeBounds();
}

void SelectionMask::FillPolygon(std::vector<std::uint8_t>& out, std::int32_t w, std::int32_t h, const float* xy,
                                std::int32_t count) {
  // Zeroing comes before the checks, so rejected input yields a blank array and not the previous
  // contents.
  out.assign(std::size_t(std::max(w, 0)) * std::size_t(std::max(h, 0)), 0);
  if (xy == nullptr || count < 3 || w < 1 || h < 1) return;
  float minY = xy[1], maxY = xy[1];
  for (std::int32_t i = 1; i < count; ++i) {
    minY = std::min(minY, xy[2 * i + 1]);
    maxY = std::max(maxY, xy[2 * i + 1]);
  }
  if (!(minY == minY) || !(maxY == maxY)) return;  // NaN points draw nothing
  // The rows are limited to the canvas as doubles, since a far-off y might not fit the integer
  // they are converted to later.
  const double rowFirst = std::max(std::floor(double(minY)), 0.0);
  const double rowLast = std::min(std::ceil(double(maxY)), double(h - 1));
  if (rowFirst > rowLast) return;
  std::vector<float> acc(std::size_t(w), 0.0f);
  std::vector<float> crossings;
  crossings.reserve(std::size_t(count));
  for (std::int32_t y = std::int32_t(rowFirst); y <= std::int32_t(rowLast); ++y) {
    std::fill(acc.begin(), acc.end(), 0.0f);
    for (std::int32_t s = 0; s < 4; ++s) {
      // Four sample lines cross each pixel row, at 0.125, 0.375, 0.625 and 0.875. Vertical edges
      // are exact in x, while y resolves to quarters: a shape covering the upper half of a row
      // meets two lines, sums to 0.5 and stores 128.
      const float sy = float(y) + (float(s) + 0.5f) / 4.0f;
      crossings.clear();
      // j trails i and starts at the last point, which closes the polygon.
      for (std::int32_t i = 0, j = count - 1; i < count; j = i++) {
        const float xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
        // The half-open comparison counts a vertex shared by two edges consistently and skips
        // horizontal edges, so yi - yj is not zero in the division.
        if ((sy >= yi) != (sy >= yj)) crossings.push_back(xj + (sy - yj) / (yi - yj) * (xi - xj));
      }
      std::sort(crossings.begin(), crossings.end());
      // Sorted crossings pair up as entry and exit, which is the even-odd rule.
      for (std::size_t k = 0; k + 1 < crossings.size(); k += 2)
        AddSpanCoverage(acc.data(), w, crossings[k], crossings[k + 1], 0.25f);
    }
    std::uint8_t* row = out.data() + std::size_t(y) * std::size_t(w);
    for (std::int32_t x = 0; x < w; ++x)
      row[x] = std::uint8_t(std::clamp(acc[std::size_t(x)], 0.0f, 1.0f) * 255.0f + 0.5f);
  }
}

void SelectionMask::FillRect(std::vector<std::uint8_t>& out, std::int32_t w, std::int32_t h, float xa, float ya,
                             float xb, float yb) {
  const float x0 = std::min(xa, xb), x1 = std::max(xa, xb), y0 = std::min(ya, yb), y1 = std::max(ya, yb);
  // The corners go round the perimeter; swapping two neighbours would make the outline cross
  // itself.
  const float corners[8] = {x0, y0, x1, y0, x1, y1, x0, y1};
  FillPolygon(out, w, h, corners, 4);
}

}  // namespace velmo
