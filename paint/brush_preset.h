#pragma once
// BrushPreset: every setting of one brush, held by value by the engine, the library and the
// application state. Nothing is clamped here; the stroke engine tames odd values when it draws.

#include <cstdint>
#include <string>

namespace velmo {

struct BrushTip;

enum BrushMode : std::int32_t {
  kBrushPen = 0,
  kBrushMarker = 1,
  kBrushEraser = 2,
  kBrushAirbrush = 3,
  kBrushSmudge = 4,
};

// One response block: the output runs from lo (no input) to hi (full input) along the curve.
struct DynamicsCurve {
  std::int32_t mode = 0;  // 0 linear, 1 ease in, 2 ease out, 3 S-curve; others read as linear
  float strength = 1.0f;
  float lo = 1.0f;
  float hi = 1.0f;

  bool operator==(const DynamicsCurve&) const = default;
};

struct BrushColor {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  bool operator==(const BrushColor&) const = default;
};

// Red in the low byte, as every packed colour of the program.
inline BrushColor BrushColorFromRgba(std::uint32_t rgba) {
  return {std::uint8_t(rgba), std::uint8_t(rgba >> 8), std::uint8_t(rgba >> 16), std::uint8_t(rgba >> 24)};
}
inline std::uint32_t BrushColorToRgba(BrushColor c) {
  return std::uint32_t(c.r) | (std::uint32_t(c.g) << 8) | (std::uint32_t(c.b) << 16) | (std::uint32_t(c.a) << 24);
}

struct BrushPreset {
  std::string name = "Ink Pen";
  std::int32_t mode = kBrushPen;
  float radius = 8.0f;
  float hardness = 0.8f;
  float flow = 1.0f;
  float opacity = 1.0f;
  float spacing = 0.15f;
  BrushColor color;  // set by the caller, never stored in brush.ini
  DynamicsCurve sizeCurve{0, 1.0f, 0.0f, 1.0f};
  DynamicsCurve flowCurve{0, 1.0f, 1.0f, 1.0f};
  DynamicsCurve velCurve{0, 1.0f, 1.0f, 1.0f};
  DynamicsCurve tiltCurve{0, 1.0f, 1.0f, 1.0f};
  float blend = 0.5f;
  float dilution = 0.0f;
  float persistence = 0.8f;
  float airRate = 90.0f;
  std::string tip;
  std::string texture;
  float textureStrength = 0.0f;
  float textureScale = 1.0f;
  // Point into the resolving library's raster maps; null when unresolved (plain round dab).
  const BrushTip* tipImage = nullptr;
  const BrushTip* textureImage = nullptr;
  std::int32_t stabilizer = 0;

  bool operator==(const BrushPreset&) const = default;
};

}  // namespace velmo
