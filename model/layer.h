#pragma once
// A layer of the stack and the groups layers may be gathered in. A layer's exposures live in
// the cuts (one ExposureTrack per layer per cut), not here.

#include <cstdint>
#include <string>

#include "model/ids.h"

namespace velmo {

inline constexpr std::int32_t kBlendNormal = 0;
inline constexpr std::int32_t kBlendMultiply = 1;
inline constexpr std::int32_t kBlendScreen = 2;
inline constexpr std::int32_t kBlendAdd = 3;
inline constexpr std::int32_t kBlendOverlay = 4;
inline constexpr std::int32_t kBlendColor = 5;

inline constexpr std::int32_t kLayerCel = 0;
inline constexpr std::int32_t kLayerPainterly = 1;
inline constexpr std::int32_t kLayerLinework = 2;

struct Layer {
  std::uint32_t id = kNoId;
  std::string name;
  bool visible = true;
  bool locked = false;
  bool alphaLock = false;
  bool clip = false;  // clipped to the layer below
  float opacity = 1.0f;
  std::int32_t blend = kBlendNormal;
  std::int32_t kind = kLayerCel;
  std::uint32_t group = kNoGroup;
};

struct LayerGroup {
  std::uint32_t id = kNoId;
  std::string name;
  bool visible = true;  // hides every member layer when false
  bool folded = false;
};

// A layer group taken out of the film when its last layer left, with its place among the
// groups, so the step that emptied it can put it back exactly.
struct TakenGroup {
  std::int32_t index = -1;  // -1: nothing was taken
  LayerGroup group;
};

}  // namespace velmo
