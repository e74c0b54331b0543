#pragma once
// The frame compositor: one frame of the film into one premultiplied RGBA image. Every visible
// layer's exposed cel, swatch-linked pixels in their palette colour, each layer blended with its
// own opacity and mode, clipped layers masked by the alpha of the base below them.

#include <cstdint>

#include "model/cel.h"
#include "model/document.h"
#include "model/image.h"
#include "model/palette.h"
#include "model/pixel_rect.h"
#include "model/status.h"
#include "model/swatch_index_plane.h"

namespace velmo {

class CompositorPool;  // paint/compositor_pool.h

// The cel being drawn on and its preview copy with the stroke so far: where a layer exposes
// that cel, the replacement's pixels are composited instead (without swatch colouring). A line
// previewed on a frame that has no cel yet names its layer instead: where that layer shows no
// cel, the replacement shows in its place.
struct LiveOverride {
  const Image* cel = nullptr;
  const Image* replacement = nullptr;
  std::int32_t emptyLayer = -1;
};

// RenderFrameEx over the whole canvas without an override.
Status RenderFrame(const Document& doc, std::int32_t filmFrame, Image& target);
// The same, entirely on the calling thread: for callers that already render one frame per core.
Status RenderFrameOnThisThread(const Document& doc, std::int32_t filmFrame, Image& target);

// kStatusInvalid for a canvas below 1 x 1; the resize status when the target cannot take the canvas size.
// A target of another size is resized and rendered whole; otherwise only the rectangle (clamped
// to the canvas) is cleared and composited. A frame no cut covers renders transparent.
// With a pool, areas worth it are split into row bands on its workers; without one, only
// whole-frame sized work starts threads of its own. The bytes are the same either way.
Status RenderFrameEx(const Document& doc, std::int32_t filmFrame, Image& target, const PixelRect* rect = nullptr,
                     const LiveOverride* live = nullptr, CompositorPool* pool = nullptr);

// Whether two film frames render the same picture: every layer shows the same pixels (the same
// cel, or none) in the same way. Pictures of different cels that happen to match count as different.
bool SameComposite(const Document& doc, std::int32_t filmFrameA, std::int32_t filmFrameB);

// Source-over of premultiplied s onto d at opacity o with a blend mode. Non-normal modes blend
// on straight colour so partial opacity never wraps or darkens.
void BlendPixel(const std::uint8_t s[4], std::uint8_t d[4], float opacity, std::int32_t mode);
// The blend functions on straight colour (0..1 per channel); unknown modes leave cs as it is.
void ApplyBlendMode(float cs[3], const float cb[3], std::int32_t mode);

// The cel's raster with every indexed pixel in its swatch's current colour at the raster's
// coverage; a deleted swatch keeps the raster colour. kStatusInvalid for an empty cel.
Status ResolveCel(const Cel& cel, const Palette& palette, Image& out);
// The same recolouring on an image that already holds the cel's pixels (the live preview).
// kStatusInvalid for an image without pixels; kOk with nothing done for an empty or mismatched plane.
Status ColorizeIndexPlane(Image& image, const SwatchIndexPlane& plane, const Palette& palette);

// ---- Shared with merge down ----

// Swatch look-ups cached across runs of equal ids (one per layer per row).
class SwatchLookup {
 public:
  explicit SwatchLookup(const Palette& palette) : palette_(&palette) {}
  // False when the id names no swatch (deleted): the cel keeps its own pixel.
  bool Find(std::uint16_t id, std::uint32_t& rgba) {
    if (id != lastId_) {
      lastId_ = id;
      const Swatch* s = palette_->FindById(id);
      found_ = s != nullptr;
      lastRgba_ = found_ ? s->rgba : 0;
    }
    rgba = lastRgba_;
    return found_;
  }

 private:
  const Palette* palette_;
  std::uint32_t lastId_ = 0xFFFFFFFFu;
  std::uint32_t lastRgba_ = 0;
  bool found_ = false;
};

// The cel pixel p recoloured to the swatch colour at p's coverage: (c * a + 127) / 255.
inline void TintPixel(const std::uint8_t p[4], std::uint32_t rgba, std::uint8_t out[4]) {
  const unsigned a = p[3];
  out[0] = std::uint8_t(((rgba & 0xFFu) * a + 127u) / 255u);
  out[1] = std::uint8_t((((rgba >> 8) & 0xFFu) * a + 127u) / 255u);
  out[2] = std::uint8_t((((rgba >> 16) & 0xFFu) * a + 127u) / 255u);
  out[3] = std::uint8_t(a);
}

}  // namespace velmo
