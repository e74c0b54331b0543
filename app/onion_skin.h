#pragma once
// The onion skin: the neighbouring drawings of the active layer (or of every visible layer),
// earlier ones tinted red and later ones green, fading with distance, drawn into an image of
// the canvas size that the shell lays under the composited frame. Only distinct drawings
// count: a held drawing shows once, empty frames are skipped, and almost opaque drawings (a
// painted background) are left out since they would cover everything.

#include <cstdint>

#include "editor/app_requests.h"  // OnionSettings
#include "model/document.h"
#include "model/exposure_track.h"
#include "model/image.h"
#include "model/pixel_rect.h"

namespace velmo {

struct OnionTint {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
};

inline constexpr OnionTint kOnionBeforeTint = {200, 80, 70};
inline constexpr OnionTint kOnionAfterTint = {79, 158, 90};
// The farthest of N requested drawings keeps 1 - 0.75 of the weight; the others in between.
inline constexpr float kOnionFade = 0.75f;

// One side of one layer: where to look and where to draw.
struct OnionSide {
  const Document* document = nullptr;
  const ExposureTrack* track = nullptr;
  std::int32_t frame = 0;        // frame within the cut
  std::int32_t currentCel = -1;  // the drawing at the frame itself, never its own neighbour
  float weight = 0.0f;
  Image* onion = nullptr;
  const PixelRect* dirty = nullptr;  // null: the whole image
};

// Draws the onion skin for the playhead (a film frame) into `onion`, which the caller has
// cleared and sized to the canvas. Nothing outside a cut, without frames before or after, or
// with a weight not above 0. `dirty` limits the work to that rectangle.
void DrawOnionSkin(const Document& document, std::int32_t playhead, std::int32_t activeLayer,
                   const OnionSettings& settings, Image& onion, const PixelRect* dirty);

// Both sides of one layer's track at a frame within the cut.
void BlendOnionCel(const Document& document, const ExposureTrack& track, std::int32_t frame, std::int32_t before,
                   std::int32_t after, float weight, Image& onion, const PixelRect* dirty);

// One side: up to `count` distinct drawings walking from the frame by `step` (-1 or +1),
// blended farthest first, each at (1 - t) x weight with t = (index - 1) / (count - 1) x 0.75.
void TintBlendCel(const OnionSide& side, std::int32_t count, std::int32_t step, OnionTint tint);

// The source's alpha, as a silhouette in the tint at `weight`, goes behind what `dst` already
// holds. Nothing unless both images have pixels and the same size; `rect` (inclusive, clipped
// to the image) limits the work, null means the whole image.
void BlendTintBehind(Image& dst, const Image& src, OnionTint tint, float weight, const PixelRect* rect);

// True when fewer than (pixel count / 20) + 1 pixels have an alpha below 250: a drawing that
// would hide everything behind it.
bool AlmostOpaque(const Image& image);

// The shell's last step: the composited frame laid over the onion image (premultiplied
// "over"), in place, so the onion skin shows only where the drawing is transparent.
void LayCanvasOverOnion(Image& canvas, const Image& onion, const PixelRect* rect);

}  // namespace velmo
