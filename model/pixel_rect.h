#pragma once
// An inclusive pixel rectangle (x0, y0)-(x1, y1); empty when x1 < x0 or y1 < y0.

#include <cstdint>

namespace velmo {

struct PixelRect {
  std::int32_t x0 = 0;
  std::int32_t y0 = 0;
  std::int32_t x1 = -1;
  std::int32_t y1 = -1;

  bool Empty() const { return x1 < x0 || y1 < y0; }

  // Grows to cover `other` too; an empty other changes nothing, an empty rectangle takes it whole.
  void Include(const PixelRect& other) {
    if (other.Empty()) return;
    if (Empty()) {
      *this = other;
      return;
    }
    x0 = other.x0 < x0 ? other.x0 : x0;
    y0 = other.y0 < y0 ? other.y0 : y0;
    x1 = other.x1 > x1 ? other.x1 : x1;
    y1 = other.y1 > y1 ? other.y1 : y1;
  }
};

// The pixels both rectangles cover; empty when they do not meet.
inline PixelRect Intersection(const PixelRect& a, const PixelRect& b) {
  return {a.x0 > b.x0 ? a.x0 : b.x0, a.y0 > b.y0 ? a.y0 : b.y0, a.x1 < b.x1 ? a.x1 : b.x1, a.y1 < b.y1 ? a.y1 : b.y1};
}

}  // namespace velmo
