/*
 * Works out how tall the swatch groups stand and turns that, or a dragged height, into the box's
 * height.
 */
#include "ui/cards/palette_layout.h"

#include <algorithm>

namespace velmo {

float PaletteContentHeight(const Palette& pal, std::int32_t columns, float rowHeight) {
  float h = 6.0f;
  const bool headers = pal.GroupCount() >= 2;
  for (std::int32_t g = 0; g < pal.GroupCount(); ++g) {
    std::int32_t n = 0;
    for (const Swatch& s : pal.swatches) n += s.group == g ? 1 : 0;
    // The division rounds n + 1 cells up to whole rows: at 8 columns, 7 swatches take one row and
    // 8 take two.
    h += (headers ? rowHeight : 0.0f) + float((n + columns) / columns) * 16.0f;
  }
  return h;
}

float PaletteBoxHeight(float palBox, float content, float rowHeight) {
  if (palBox > 0.0f) return std::min(std::max(palBox, 21.0f), std::max(content, kPaletteBoxMin));
  return std::clamp(content + rowHeight, kPaletteBoxMin, kPaletteBoxDefaultMax);
}

}  // namespace velmo
