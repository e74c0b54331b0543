#pragma once
// Single dabs for the stroke engine: the paint stamp that builds premultiplied paint up in a
// stroke buffer, and the smudge stamp that drags a snapshot of the canvas along the motion.

#include <cstdint>
#include <vector>

#include "model/image.h"
#include "paint/brush_preset.h"

namespace velmo {

// Inclusive pixel box of a dab of radius r at (x, y), clipped to a width x height image.
// Saturating: a huge or NaN radius yields the whole image or an empty box, never a wrap.
struct DabBox {
  std::int32_t x0 = 0, y0 = 0, x1 = -1, y1 = -1;
  bool Empty() const { return x1 < x0 || y1 < y0; }
};
DabBox DabFootprint(float x, float y, float r, std::int32_t width, std::int32_t height);

// floor and ceil to 32 bits, saturating, with NaN read as 0.
std::int32_t SaturatingFloor(float v);
std::int32_t SaturatingCeil(float v);

// Paints one dab into the stroke buffer: colour (straight RGBA) at the footprint's weight times
// colour alpha times strength. The weight is clamped to 0..1 before any byte is stored.
void StampDab(Image& buffer, const BrushPreset& preset, BrushColor colour, float x, float y, float radius,
              float strength);

// Moves the snapshot's pixels under the dab toward where they were (dx, dy) ago, and grows the
// per-pixel coverage that tells the composite how much of the smear shows.
void StampSmudgeDab(Image& snapshot, std::vector<std::uint8_t>& coverage, std::vector<std::uint8_t>& scratch,
                    const BrushPreset& preset, float x, float y, float dx, float dy, float radius, float strength);

}  // namespace velmo
