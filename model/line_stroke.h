#pragma once
// A linework stroke: a polyline whose points carry a radius, swept as a chain of capsules,
// drawn in one straight-alpha colour. A linework cel's raster is derived from its strokes.

#include <cstdint>
#include <vector>

namespace velmo {

struct LinePoint {
  float x = 0.0f;  // canvas pixels
  float y = 0.0f;
  float radius = 0.0f;
};

struct LineStroke {
  std::vector<LinePoint> points;
  std::uint8_t r = 0;  // straight alpha, unlike the raster
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 255;

  // The colour as packed RGBA, R in the low byte.
  std::uint32_t Rgba() const {
    return std::uint32_t(r) | (std::uint32_t(g) << 8) | (std::uint32_t(b) << 16) | (std::uint32_t(a) << 24);
  }
  void SetRgba(std::uint32_t rgba) {
    r = std::uint8_t(rgba);
    g = std::uint8_t(rgba >> 8);
    b = std::uint8_t(rgba >> 16);
    a = std::uint8_t(rgba >> 24);
  }
};

using StrokeList = std::vector<LineStroke>;

}  // namespace velmo
