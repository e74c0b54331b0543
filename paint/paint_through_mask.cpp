/*
 * Paints, erases or recolours premultiplied pixels through a byte mask. For each pixel of the
 * clipped rectangle, mask, opacity and selection multiply into one strength a, and the mode
 * decides how a mixes the old bytes with the colour. The result tells whether any pixel was
 * written.
 */
#include "paint/paint_through_mask.h"

#include <algorithm>

namespace velmo {
namespace {

// Clamping comes first, so 255 becomes 255.5 and truncates back to 255 instead of wrapping.
inline std::uint8_t Round(float v) { return std::uint8_t(std::clamp(v, 0.0f, 255.0f) + 0.5f); }

}  // namespace

bool PaintThroughMask(Image& target, const std::uint8_t* mask, PixelRect rect, std::uint32_t rgba, float opacity,
                      std::int32_t mode, const SelectionMask* selection) {
  // The negated test also turns away a NaN opacity.
  if (mask == nullptr || target.Empty() || !(opacity > 0.0f)) return false;
  if (target.pixels.size() != std::size_t(target.width) * std::size_t(target.height) * 4) return false;
  const float op = std::min(opacity, 1.0f);
  // The mask is indexed by target position, not relative to rect, so clipping needs no offset into
  // it. Both ends of rect are inclusive.
  rect.x0 = std::max(rect.x0, 0);
  rect.y0 = std::max(rect.y0, 0);
  rect.x1 = std::min(rect.x1, target.width - 1);
  rect.y1 = std::min(rect.y1, target.height - 1);
  if (rect.Empty()) return false;
  // A selection of another size is ignored, and the rectangle is then painted as if none were
  // given.
  const bool useSelection = selection != nullptr && selection->all == 0 && selection->width == target.width &&
                            selection->height == target.height &&
                            selection->coverage.size() == std::size_t(target.width) * std::size_t(target.height);

  const float straight[4] = {float(rgba & 0xFF), float((rgba >> 8) & 0xFF), float((rgba >> 16) & 0xFF),
                             float(rgba >> 24)};
  // Paint lands in premultiplied pixels, so its colour is premultiplied like every other paint
  // path; recolour scales by each pixel's own alpha instead.
  const std::uint32_t ca = rgba >> 24;
  const float premul[3] = {float(((rgba & 0xFF) * ca + 127) / 255), float((((rgba >> 8) & 0xFF) * ca + 127) / 255),
                           float((((rgba >> 16) & 0xFF) * ca + 127) / 255)};

  bool changed = false;
  for (std::int32_t y = rect.y0; y <= rect.y1; ++y) {
    const std::size_t rowStart = std::size_t(y) * std::size_t(target.width);
    std::uint8_t* row = target.Row(y);
    for (std::int32_t x = rect.x0; x <= rect.x1; ++x) {
      float a = float(mask[rowStart + std::size_t(x)]) / 255.0f * op;
      if (useSelection) a *= float(selection->coverage[rowStart + std::size_t(x)]) / 255.0f;
      if (a <= 0.0f) continue;
      std::uint8_t* p = row + std::size_t(x) * 4;
      switch (mode) {
        case kMaskRecolor: {
          // Scaling by the pixel's alpha keeps the result premultiplied: at a = 1, a channel of
          // 255 on alpha 128 becomes 128.
          const float da = float(p[3]) / 255.0f;
          if (da <= 0.0f) break;
          for (int c = 0; c < 3; ++c) p[c] = Round(a * straight[c] * da + float(p[c]) * (1.0f - a));
          changed = true;
          break;
        }
        case kMaskErase:
          for (int c = 0; c < 4; ++c) p[c] = Round(float(p[c]) * (1.0f - a));
          changed = true;
          break;
        case kMaskPaint:
          // This mixes towards the colour, alpha included, rather than laying it over: at a = 1, a
          // colour of alpha 128 on an opaque pixel leaves alpha 128.
          for (int c = 0; c < 3; ++c) p[c] = Round(float(p[c]) * (1.0f - a) + a * premul[c]);
          p[3] = Round(float(p[3]) * (1.0f - a) + a * straight[3]);
          changed = true;
          break;
        default: break;
      }
    }
  }
  return changed;
}

}  // namespace velmo
