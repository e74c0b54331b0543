#pragma once
// The palette card's swatch box: how tall its content is and how tall the box opens.

#include <cstdint>

#include "model/palette.h"

namespace velmo {

// A box the artist never sized opens to show its groups and the "+ group" row whole, up to this
// height; past it the box scrolls.
inline constexpr float kPaletteBoxDefaultMax = 160.0f;
inline constexpr float kPaletteBoxMin = 68.0f;

// 6 px of margin, then per group its header row (when there are two or more groups) and its
// rows of 16 px cells, one cell more than it has swatches (its add cell).
float PaletteContentHeight(const Palette& pal, std::int32_t columns, float rowHeight);

// `palBox`: the height the artist dragged the box to, 0 or below when never; within 21 and the
// content (at least kPaletteBoxMin). Unsized: the content and the "+ group" row, between
// kPaletteBoxMin and kPaletteBoxDefaultMax, so a second group shows as soon as it exists.
float PaletteBoxHeight(float palBox, float content, float rowHeight);

}  // namespace velmo
