#pragma once
// SelectionMask: the canvas-sized 8-bit coverage that limits where brushes, fills, clears and
// pixel copies land. With `all` set there is no selection, which reads as the whole canvas.
// Every operation that recounts bounds keeps the invariant: no covered pixel <=> `all` set.

#include <cstdint>
#include <vector>

#include "model/pixel_rect.h"
#include "model/swatch_index_plane.h"

namespace velmo {

// Modes of SelectionMask::Combine.
inline constexpr std::int32_t kCombineReplace = 0;
inline constexpr std::int32_t kCombineAdd = 1;
inline constexpr std::int32_t kCombineSubtract = 2;
inline constexpr std::int32_t kCombineIntersect = 3;

struct SelectionMask {
  std::vector<std::uint8_t> coverage;  // width x height, row-major; 0 unselected, 255 selected
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::uint8_t all = 1;  // no selection: the whole canvas counts as selected
  PixelRect bounds;      // inclusive box of the non-zero bytes; (0, 0, -1, -1) when none

  // 255 with no selection, 0 outside the mask, else the coverage byte.
  std::uint8_t Get(std::int32_t x, std::int32_t y) const;
  // The whole mask with no selection, else the covered box.
  PixelRect Bounds() const;
  bool HasSelection() const { return all == 0; }
  // The view the swatch-index stamp takes.
  SelectionCoverage View() const;

  void Clear();
  // Reallocates and clears (no selection) unless the size is unchanged; negatives read as 0.
  void Resize(std::int32_t w, std::int32_t h);
  void SelectAll();
  // b -> 255 - b over the stored bytes, whatever `all` says, then bounds are recounted.
  void Invert();
  void RecomputeBounds();
  // Merges a coverage array of the mask's own size; any other size or mode changes nothing.
  void Combine(const std::uint8_t* other, std::int32_t w, std::int32_t h, std::int32_t mode);

  // Blurs the selection: three box passes approximating a Gaussian of sigma radius / 2.
  void Feather(float radius);
  // Moves the edge out (distance > 0) or in (< 0) by a true Euclidean distance.
  void GrowShrink(float distance);

  // Antialiased closed polygon (even-odd) into `out`, resized to w x h zeros; xy holds
  // count (x, y) pairs in canvas pixels.
  static void FillPolygon(std::vector<std::uint8_t>& out, std::int32_t w, std::int32_t h, const float* xy,
                          std::int32_t count);
  // The rectangle between two corners given in any order.
  static void FillRect(std::vector<std::uint8_t>& out, std::int32_t w, std::int32_t h, float xa, float ya, float xb,
                       float yb);
  // Exact squared Euclidean distance transform in place: 0 at seeds, large elsewhere.
  static void DistanceTransform(float* grid, std::int32_t w, std::int32_t h);
};

}  // namespace velmo
