#pragma once
// Coverage painting: lays a colour into an image through an 8-bit mask (and the selection).
// Shared by the bucket fill, clear-selection, cut-pixels and effects.

#include <cstdint>

#include "model/image.h"
#include "model/pixel_rect.h"
#include "paint/selection_mask.h"

namespace velmo {

inline constexpr std::int32_t kMaskPaint = 0;
inline constexpr std::int32_t kMaskErase = 1;
inline constexpr std::int32_t kMaskRecolor = 2;  // keeps every alpha byte

// Paints (0), erases (1) or recolours (2) through `mask` (target-sized bytes) inside `rect`,
// at opacity clamped to 1, limited by `selection` when it is given, in use and of the target's
// size. `rgba` is a straight-alpha colour; true when any pixel changed.
bool PaintThroughMask(Image& target, const std::uint8_t* mask, PixelRect rect, std::uint32_t rgba, float opacity,
                      std::int32_t mode, const SelectionMask* selection = nullptr);

}  // namespace velmo
