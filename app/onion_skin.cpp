/*
 * Paints neighbouring drawings as flat tinted silhouettes into a premultiplied image, then lays
 * the canvas over it. DrawOnionSkin turns the playhead into a cut and a frame within it,
 * BlendOnionCel walks a layer's track both ways, TintBlendCel picks the drawings and
 * BlendTintBehind writes the pixels. Each blend goes behind what the onion image already holds, so
 * the order of calls is the stacking order: earlier drawings lie above later ones, and a lower
 * layer index above a higher one. LayCanvasOverOnion needs the finished onion image, so it comes
 * last.
 */
#include "app/onion_skin.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace velmo {
namespace {

// Alpha below this counts as see-through when deciding whether a drawing is almost opaque.
constexpr std::uint8_t kSeeThroughAlpha = 250;

// The rectangle clipped to the image; false when nothing is left.
bool ClipToImage(const Image& image, const PixelRect* rect, PixelRect& out) {
  // Corners are inclusive, so an image 100 pixels wide ends at x 99.
  out = {0, 0, image.width - 1, image.height - 1};
  if (rect) {
    out.x0 = std::max(rect->x0, 0);
    out.y0 = std::max(rect->y0, 0);
    out.x1 = std::min(rect->x1, image.width - 1);
    out.y1 = std::min(rect->y1, image.height - 1);
  }
  return !out.Empty();
}

}  // namespace

bool AlmostOpaque(const Image& image) {
  const std::size_t pixels = image.PixelCount();
  // For 1000 pixels this is 51: with 50 see-through pixels the drawing still counts as almost
  // opaque. The added 1 keeps the threshold above zero for tiny images.
  const std::size_t needed = pixels / 20 + 1;
  std::size_t seeThrough = 0;
  const std::uint8_t* p = image.pixels.data();
  for (std::size_t i = 0; i < pixels; ++i)
    if (p[i * 4 + 3] < kSeeThroughAlpha && ++seeThrough >= needed) return false;
  return true;
}

void BlendTintBehind(Image& dst, const Image& src, OnionTint tint, float weight, const PixelRect* rect) {
  // Both images are walked with the same coordinates, so a difference in size would read outside
  // the source.
  if (dst.Empty() || src.Empty() || dst.width != src.width || dst.height != src.height) return;
  if (dst.pixels.size() != src.pixels.size()) return;
  PixelRect r;
  if (!ClipToImage(dst, rect, r)) return;
  const float tr = float(tint.r), tg = float(tint.g), tb = float(tint.b);
  for (std::int32_t y = r.y0; y <= r.y1; ++y) {
    const std::uint8_t* s = src.Row(y) + std::size_t(r.x0) * 4;
    std::uint8_t* d = dst.Row(y) + std::size_t(r.x0) * 4;
    for (std::int32_t x = r.x0; x <= r.x1; ++x, s += 4, d += 4) {
      // The source's colours are never read, only its alpha. At alpha 255, weight 0.5 and tint red
      // 200, an empty destination pixel gets red 100 and alpha 128.
      const float cover = float(s[3]) / 255.0f * weight;
      if (!(cover > 0.0f)) continue;
      const float room = 1.0f - float(d[3]) / 255.0f;  // what the destination leaves uncovered
      if (!(room > 0.0f)) continue;
      // Products in this order (tint x cover x room) so every build rounds alike; the clamp
      // only matters for a destination that is not premultiplied.
      d[0] = std::uint8_t(std::min(255.0f, tr * cover * room + float(d[0]) + 0.5f));
      d[1] = std::uint8_t(std::min(255.0f, tg * cover * room + float(d[1]) + 0.5f));
      d[2] = std::uint8_t(std::min(255.0f, tb * cover * room + float(d[2]) + 0.5f));
      d[3] = std::uint8_t(std::min(255.0f, cover * 255.0f * room + float(d[3]) + 0.5f));
    }
  }
}

void TintBlendCel(const OnionSide& side, std::int32_t count, std::int32_t step, OnionTint tint) {
  // A step of 0 would keep the walk on one frame for ever, so only -1 and 1 are let through.
  if (count < 1 || !side.document || !side.track || !side.onion || (step != 1 && step != -1)) return;
  std::vector<std::int32_t> found;
  std::int32_t previous = -1;
  const std::int32_t length = side.track->Length();
  for (std::int32_t f = side.frame + step; f >= 0 && f < length && std::int32_t(found.size()) < count; f += step) {
    const std::int32_t cel = side.track->At(f);
    // An empty frame does not touch previous, so drawing 7, a gap and 7 again count as one held
    // drawing.
    if (cel < 0) continue;
    const bool held = cel == previous;
    previous = cel;
    if (held || cel == side.currentCel) continue;
    found.push_back(cel);
  }
  // Farthest first: each blend goes behind what is there, so the order decides who is on top.
  for (std::int32_t index = std::int32_t(found.size()); index >= 1; --index) {
    const Cel* cel = side.document->CelById(std::uint32_t(found[std::size_t(index - 1)]));
    // A drawing left out here has already used up one of the count places, so the others keep
    // their fade and no farther drawing takes its place.
    if (!cel || cel->raster.Empty() || AlmostOpaque(cel->raster)) continue;
    // The fade follows the number requested, not the number found. For a count of 3 the factors
    // are 1, 0.625 and 0.25 from nearest to farthest, and with only two found they are 1 and
    // 0.625. A count of 1 would divide by zero, hence the separate case.
    const float t = count < 2 ? 0.0f : float(index - 1) / float(count - 1) * kOnionFade;
    BlendTintBehind(*side.onion, cel->raster, tint, (1.0f - t) * side.weight, side.dirty);
  }
}

void BlendOnionCel(const Document& document, const ExposureTrack& track, std::int32_t frame, std::int32_t before,
                   std::int32_t after, float weight, Image& onion, const PixelRect* dirty) {
  OnionSide side;
  side.document = &document;
  side.track = &track;
  side.frame = frame;
  side.currentCel = track.At(frame);
  side.weight = weight;
  side.onion = &onion;
  side.dirty = dirty;
  TintBlendCel(side, before, -1, kOnionBeforeTint);
  TintBlendCel(side, after, +1, kOnionAfterTint);
}

void DrawOnionSkin(const Document& document, std::int32_t playhead, std::int32_t activeLayer,
                   const OnionSettings& settings, Image& onion, const PixelRect* dirty) {
  std::int32_t frame = 0;
  const std::int32_t cutIndex = document.CutAtFrame(playhead, &frame);
  const Cut* cut = document.CutAt(cutIndex);
  if (!cut) return;
  // Written as "not above 0" so that a NaN weight is turned away too.
  if ((settings.framesBefore < 1 && settings.framesAfter < 1) || !(settings.weight > 0.0f)) return;
  const auto layer = [&](std::int32_t index) {
    if (const ExposureTrack* track = cut->Track(index))
      BlendOnionCel(document, *track, frame, settings.framesBefore, settings.framesAfter, settings.weight, onion,
                    dirty);
  };
  if (settings.allLayers) {
    for (std::int32_t i = 0; i < document.LayerCount(); ++i)
      if (document.IsLayerVisible(i)) layer(i);
  } else if (document.IsLayerVisible(activeLayer)) {
    layer(activeLayer);
  }
}

void LayCanvasOverOnion(Image& canvas, const Image& onion, const PixelRect* rect) {
  if (canvas.Empty() || onion.Empty() || canvas.width != onion.width || canvas.height != onion.height) return;
  if (canvas.pixels.size() != onion.pixels.size()) return;
  PixelRect r;
  if (!ClipToImage(canvas, rect, r)) return;
  for (std::int32_t y = r.y0; y <= r.y1; ++y) {
    std::uint8_t* c = canvas.Row(y) + std::size_t(r.x0) * 4;
    const std::uint8_t* o = onion.Row(y) + std::size_t(r.x0) * 4;
    for (std::int32_t x = r.x0; x <= r.x1; ++x, c += 4, o += 4) {
      // An opaque canvas pixel hides the onion and an onion pixel without alpha adds nothing, so
      // both are skipped. Otherwise alpha is mixed like the colours: canvas alpha 128 over onion
      // alpha 200 gives 128 + (200 x 127 + 127) / 255 = 228.
      const unsigned uncovered = 255u - c[3];
      if (uncovered == 0 || o[3] == 0) continue;
      // Premultiplied over, rounded: c + o x (255 - a_c) / 255, never past 255.
      for (int k = 0; k < 4; ++k) c[k] = std::uint8_t(std::min(255u, c[k] + (o[k] * uncovered + 127u) / 255u));
    }
  }
}

}  // namespace velmo
