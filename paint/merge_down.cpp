/*
 * Flattens two neighbouring layers into one run of drawings. BuildMergedCels walks the frames of
 * each cut and turns them into pairs of cel ids; a frame that one layer can supply by itself at
 * full opacity reuses that layer's cel, and the rest go to MergeCels, once per distinct pair.
 * MergeCels blends lower then upper, pixel by pixel, into a new cel and carries swatch ids along.
 * The tracks are only handed back in merged; the layers and cuts are read, not altered.
 */
#include "paint/merge_down.h"

#include <algorithm>
#include <map>
#include <utility>

#include "paint/compositor.h"

namespace velmo {
namespace {

struct MergeSide {
  const Cel* cel = nullptr;              // null when absent or not of the canvas size
  const std::uint16_t* plane = nullptr;  // stored swatch ids in use for this side, or null
};

// The size checks let the pixel loop index without tests of its own: a cel that is set has width x
// height x 4 bytes, a plane that is set has one entry per pixel. A cel of another size is treated
// like an absent one.
MergeSide Side(const Document& doc, std::uint32_t celId, const Layer& layer) {
  MergeSide side;
  if (celId == kNoCel) return side;
  const Cel* cel = doc.CelById(celId);
  const std::size_t n = std::size_t(doc.width) * std::size_t(doc.height);
  if (cel == nullptr || cel->raster.width != doc.width || cel->raster.height != doc.height ||
      cel->raster.pixels.size() != n * 4)
    return side;
  side.cel = cel;
  const SwatchIndexPlane& p = cel->indexPlane;
  if (layer.kind == kLayerCel && p.width == doc.width && p.height == doc.height && p.stored.size() == n)
    side.plane = p.stored.data();
  return side;
}

}  // namespace

std::int32_t MergeCels(Document& doc, std::uint32_t lowerCelId, std::uint32_t upperCelId, const Layer& lower,
                       const Layer& upper, bool clip) {
  const MergeSide lo = Side(doc, lowerCelId, lower);
  const MergeSide up = Side(doc, upperCelId, upper);
  Cel* out = doc.NewCel();
  if (out == nullptr || out->raster.Empty()) return -1;
  const std::size_t n = out->raster.PixelCount();
  if (out->raster.width != doc.width || out->raster.height != doc.height) return -1;
  std::fill(out->raster.pixels.begin(), out->raster.pixels.end(), std::uint8_t(0));
  bool planeMade = false;
  // If the allocation fails, planeMade stays false and the merge carries on with colours only.
  if (lower.kind == kLayerCel && (lo.plane != nullptr || up.plane != nullptr))
    planeMade = out->indexPlane.Allocate(doc.width, doc.height) == kOk;
  bool anyIndex = false;
  SwatchLookup lowerSwatches(doc.palette), upperSwatches(doc.palette);
  const float lowerOpacity = std::min(lower.opacity, 1.0f), upperOpacity = std::min(upper.opacity, 1.0f);
  std::uint8_t* dst = out->raster.pixels.data();
  for (std::size_t i = 0; i < n; ++i, dst += 4) {
    std::uint8_t lowerAlpha = 0;
    bool lowerShows = false;
    if (lo.cel != nullptr) {
      const std::uint8_t* p = lo.cel->raster.pixels.data() + i * 4;
      lowerAlpha = p[3];
      std::uint8_t tinted[4];
      std::uint32_t rgba;
      // An id that Find cannot resolve leaves the raster's own colour in use.
      if (lo.plane != nullptr && lo.plane[i] != kStoredNoSwatch &&
          lowerSwatches.Find(SwatchFromStored(lo.plane[i]), rgba)) {
        TintPixel(p, rgba, tinted);
        p = tinted;
      }
      BlendPixel(p, dst, lowerOpacity, lower.blend);
      lowerShows = lowerAlpha > 0 && lowerOpacity > 0.0f;
    }
    float o = upperOpacity;
    // The clip takes the alpha stored in the lower raster, before its tint and layer opacity. With
    // alpha 128 and an upper opacity of 0.5, o becomes 0.5 * 128 / 255, about 0.25; without a
    // lower cel it is 0 and the upper pixel is skipped.
    if (clip) o *= lo.cel != nullptr ? float(lowerAlpha) / 255.0f : 0.0f;
    bool upperShows = false;
    if (up.cel != nullptr && o > 0.0f) {
      const std::uint8_t* p = up.cel->raster.pixels.data() + i * 4;
      upperShows = p[3] > 0;
      std::uint8_t tinted[4];
      std::uint32_t rgba;
      if (up.plane != nullptr && up.plane[i] != kStoredNoSwatch &&
          upperSwatches.Find(SwatchFromStored(up.plane[i]), rgba)) {
        TintPixel(p, rgba, tinted);
        p = tinted;
      }
      BlendPixel(p, dst, o, upper.blend);
    }
    // Equal flags mean that both layers show here or neither does. A lower layer at opacity 0 does
    // not count as showing, so the upper id is still kept above it.
    if (!planeMade || lowerShows == upperShows) continue;  // a blended pixel belongs to no swatch
    const std::uint16_t* plane = lowerShows ? lo.plane : up.plane;
    if (plane != nullptr && plane[i] != kStoredNoSwatch) {
      out->indexPlane.stored[i] = plane[i];
      anyIndex = true;
    }
  }
  if (planeMade && !anyIndex) out->indexPlane.Release();
  return std::int32_t(out->id);
}

Status BuildMergedCels(Document& doc, std::int32_t upperIndex, std::vector<ExposureTrack>& merged) {
  const Layer* upper = upperIndex >= 1 ? doc.LayerAt(upperIndex) : nullptr;
  const Layer* lower = upperIndex >= 1 ? doc.LayerAt(upperIndex - 1) : nullptr;
  if (upper == nullptr || lower == nullptr) return kStatusUnavailable;
  if (doc.width < 1 || doc.height < 1) return kStatusInvalid;
  const bool clip = upper->clip && !lower->clip;
  merged.clear();
  // Tracks are indexed like the cuts, so a null cut keeps its place as an empty track.
  merged.resize(std::size_t(doc.CutCount()));
  // The map outlives the cut loop, so a pair that recurs in a later cut shares the cel made
  // earlier.
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> made;  // each pair merges once
  for (std::int32_t c = 0; c < doc.CutCount(); ++c) {
    const Cut* cut = doc.CutAt(c);
    if (cut == nullptr) continue;
    const ExposureTrack* lt = cut->Track(upperIndex - 1);
    const ExposureTrack* ut = cut->Track(upperIndex);
    const std::int32_t frames = std::max(lt ? lt->Length() : 0, ut ? ut->Length() : 0);
    ExposureTrack& out = merged[std::size_t(c)];
    for (std::int32_t f = 0; f < frames; ++f) {
      const std::int32_t l = lt ? lt->At(f) : -1, u = ut ? ut->At(f) : -1;
      const std::uint32_t L = l >= 0 ? std::uint32_t(l) : kNoCel, U = u >= 0 ? std::uint32_t(u) : kNoCel;
      if (L == kNoCel && U == kNoCel) continue;
      if (L == kNoCel) {
        // With nothing to clip against, the upper drawing is invisible and the frame stays
        // unexposed.
        if (clip) continue;
        // At full opacity the upper cel is exposed as it is. At 0.5 the frame falls through to a
        // merge with L as kNoCel, which bakes the opacity into new pixels.
        if (upper->opacity >= 1.0f) {
          out.Expose(f, U);
          continue;
        }
      } else if (U == kNoCel && lower->opacity >= 1.0f) {
        out.Expose(f, L);
        continue;
      }
      const auto key = std::make_pair(L, U);
      auto it = made.find(key);
      if (it == made.end()) {
        const std::int32_t id = MergeCels(doc, L, U, *lower, *upper, clip);
        // merged is only partly filled at this point, so a caller must not use it after this
        // status.
        if (id < 0) return kStatusOutOfMemory;
        it = made.emplace(key, std::uint32_t(id)).first;
      }
      out.Expose(f, it->second);
    }
  }
  return kOk;
}

}  // namespace velmo
