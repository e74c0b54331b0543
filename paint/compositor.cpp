#include "paint/compositor.h"

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define VELMO_COMPOSITE_SSE2 1
#endif

namespace velmo {
namespace {

// Frames at least this large are split into row bands across the cores; below it the cost of
// starting threads outweighs the work (a stroke's dirty box stays on the calling thread).
constexpr std::int64_t kParallelWork = 512 * 1024;  // pixels times layers
constexpr std::int64_t kStraightTablePixels = 256 * 1024;
constexpr unsigned kMaxBands = 16;

std::uint8_t ToByte(float v) {
  if (!(v > 0.0f)) return 0;
  if (v >= 1.0f) return 255;
  return std::uint8_t(v * 255.0f + 0.5f);
}

float Lum(const float v[3]) { return 0.3f * v[0] + 0.59f * v[1] + 0.11f * v[2]; }

// Byte-to-float tables filled with the very operations of the blend formulas, so a look-up
// gives the same bits as the arithmetic it replaces.
struct UnitTables {
  float unit[256];            // c / 255
  float straight[256][256];   // [a][c]: (c / 255) / (a / 255), 0 for a = 0
  UnitTables() {
    for (int c = 0; c < 256; ++c) unit[c] = float(c) / 255.0f;
    for (int a = 0; a < 256; ++a)
      for (int c = 0; c < 256; ++c) straight[a][c] = unit[a] > 0.0f ? unit[c] / unit[a] : 0.0f;
  }
};

// Built once at start-up (65536 divisions) so the pixel loops read it without a guard check.
const UnitTables gUnits;

inline const UnitTables& Units() { return gUnits; }

template <std::int32_t kMode>
inline void ApplyBlendModeT(float cs[3], const float cb[3]) {
  if constexpr (kMode == kBlendMultiply) {
    for (int i = 0; i < 3; ++i) cs[i] = cs[i] * cb[i];
  } else if constexpr (kMode == kBlendScreen) {
    for (int i = 0; i < 3; ++i) cs[i] = cs[i] + cb[i] - cs[i] * cb[i];
  } else if constexpr (kMode == kBlendAdd) {
    for (int i = 0; i < 3; ++i) cs[i] = std::min(cs[i] + cb[i], 1.0f);
  } else if constexpr (kMode == kBlendOverlay) {
    for (int i = 0; i < 3; ++i)
      cs[i] = cb[i] <= 0.5f ? 2.0f * cs[i] * cb[i] : 1.0f - 2.0f * (1.0f - cb[i]) * (1.0f - cs[i]);
  } else if constexpr (kMode == kBlendColor) {
    // Hue and saturation of the source with the luminance of the backdrop.
    const float l = Lum(cb);
    const float shift = l - Lum(cs);
    float k[3] = {cs[0] + shift, cs[1] + shift, cs[2] + shift};
    const float n = std::min({k[0], k[1], k[2]}), x = std::max({k[0], k[1], k[2]});
    if (n < 0.0f && l - n > 0.0f)
      for (float& v : k) v = l + (v - l) * l / (l - n);
    if (x > 1.0f && x - l > 0.0f)
      for (float& v : k) v = l + (v - l) * (1.0f - l) / (x - l);
    for (int i = 0; i < 3; ++i) cs[i] = k[i];
  }
}

// The blend once the source is known as premultiplied sc, straight cs (non-normal modes only)
// and alpha as, all already scaled by the opacity. kMode -1 dispatches at run time.
template <std::int32_t kMode>
inline void BlendKernel(const float sc[3], const float cs[3], float as, std::uint8_t d[4], std::int32_t mode) {
  const UnitTables& u = Units();
  const float da = u.unit[d[3]];
  const float dc[3] = {u.unit[d[0]], u.unit[d[1]], u.unit[d[2]]};
  float contribution[3] = {sc[0], sc[1], sc[2]};
  if (kMode != kBlendNormal && (kMode != -1 || mode != kBlendNormal)) {
    float b[3] = {cs[0], cs[1], cs[2]};
    const float* cbRow = u.straight[d[3]];
    const float cb[3] = {cbRow[d[0]], cbRow[d[1]], cbRow[d[2]]};
    if constexpr (kMode == -1)
      ApplyBlendMode(b, cb, mode);
    else
      ApplyBlendModeT<kMode>(b, cb);
    for (int i = 0; i < 3; ++i) contribution[i] = ((1.0f - da) * cs[i] + da * b[i]) * as;
  }
  const float keep = 1.0f - as;
  for (int i = 0; i < 3; ++i) d[i] = ToByte(keep * dc[i] + contribution[i]);
  d[3] = ToByte(keep * da + as);
}

#if VELMO_COMPOSITE_SSE2
inline int Load32(const std::uint8_t* p) {
  int v;
  std::memcpy(&v, p, 4);
  return v;
}

// Four-lane BlendKernel for the separable modes, channel i in lane i and alpha in lane 3: the
// same IEEE operations in the same order, so every byte equals the scalar kernel's.
inline __m128 ToBytesSse(__m128 v) {
  const __m128 t = _mm_add_ps(_mm_mul_ps(v, _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f));
  const __m128i rounded = _mm_cvttps_epi32(t);
  const __m128i positive = _mm_castps_si128(_mm_cmpgt_ps(v, _mm_setzero_ps()));
  const __m128i full = _mm_castps_si128(_mm_cmpge_ps(v, _mm_set1_ps(1.0f)));
  __m128i r = _mm_and_si128(positive, rounded);
  r = _mm_or_si128(_mm_andnot_si128(full, r), _mm_and_si128(full, _mm_set1_epi32(255)));
  return _mm_castsi128_ps(r);
}

template <std::int32_t kMode>
inline void BlendKernelSse(__m128 sc4, __m128 cs4, float as, std::uint8_t d[4]) {
  const UnitTables& u = Units();
  const __m128 dv = _mm_set_ps(u.unit[d[3]], u.unit[d[2]], u.unit[d[1]], u.unit[d[0]]);
  const __m128 asv = _mm_set1_ps(as);
  __m128 contribution = sc4;  // lane 3 holds as, which is the alpha's contribution
  if constexpr (kMode != kBlendNormal) {
    const float* cbRow = u.straight[d[3]];
    const __m128 cb = _mm_set_ps(0.0f, cbRow[d[2]], cbRow[d[1]], cbRow[d[0]]);
    const __m128 one = _mm_set1_ps(1.0f);
    __m128 b;
    if constexpr (kMode == kBlendMultiply) {
      b = _mm_mul_ps(cs4, cb);
    } else if constexpr (kMode == kBlendScreen) {
      b = _mm_sub_ps(_mm_add_ps(cs4, cb), _mm_mul_ps(cs4, cb));
    } else if constexpr (kMode == kBlendAdd) {
      b = _mm_min_ps(_mm_add_ps(cs4, cb), one);
    } else {
      static_assert(kMode == kBlendOverlay);
      const __m128 two = _mm_set1_ps(2.0f);
      const __m128 low = _mm_mul_ps(_mm_mul_ps(two, cs4), cb);
      const __m128 high = _mm_sub_ps(one, _mm_mul_ps(_mm_mul_ps(two, _mm_sub_ps(one, cb)), _mm_sub_ps(one, cs4)));
      const __m128 dark = _mm_cmple_ps(cb, _mm_set1_ps(0.5f));
      b = _mm_or_ps(_mm_and_ps(dark, low), _mm_andnot_ps(dark, high));
    }
    const __m128 da = _mm_set1_ps(u.unit[d[3]]);
    contribution = _mm_mul_ps(_mm_add_ps(_mm_mul_ps(_mm_sub_ps(one, da), cs4), _mm_mul_ps(da, b)), asv);
    const __m128 alphaLane = _mm_castsi128_ps(_mm_set_epi32(-1, 0, 0, 0));
    contribution = _mm_or_ps(_mm_andnot_ps(alphaLane, contribution), _mm_and_ps(alphaLane, asv));
  }
  const __m128 keep = _mm_set1_ps(1.0f - as);
  const __m128i bytes = _mm_castps_si128(ToBytesSse(_mm_add_ps(_mm_mul_ps(keep, dv), contribution)));
  const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(bytes, bytes), _mm_setzero_si128());
  const std::uint32_t out = std::uint32_t(_mm_cvtsi128_si32(packed));
  std::memcpy(d, &out, 4);
}
#endif

// Per-layer look-ups for its fixed opacity (the unmasked pixels).
struct OpacityTables {
  float sc[256];  // c / 255 * opacity
  float as[256];  // a / 255 * opacity
  std::vector<float> cs;  // [a][c]: sc / as, for non-normal modes over large areas
  void Build(float opacity, bool straight) {
    const UnitTables& u = Units();
    for (int c = 0; c < 256; ++c) sc[c] = u.unit[c] * opacity;
    for (int a = 0; a < 256; ++a) as[a] = u.unit[a] * opacity;
    if (!straight) return;
    cs.assign(256 * 256, 0.0f);
    for (int a = 1; a < 256; ++a)
      if (as[a] > 0.0f)
        for (int c = 0; c < 256; ++c) cs[std::size_t(a) * 256 + std::size_t(c)] = sc[c] / as[a];
  }
};

// What one layer contributes to the frame, decided once before the pixel loops.
struct LayerPlan {
  const std::uint8_t* source = nullptr;  // W x H premultiplied pixels
  const std::uint8_t* base = nullptr;    // clip base pixels whose alpha masks this layer
  const std::uint16_t* plane = nullptr;  // swatch ids, or null when the layer is not coloured
  float opacity = 1.0f;
  std::int32_t blend = kBlendNormal;
  OpacityTables tables;
};

bool LayerShown(const Document& doc, const Layer& layer) {
  if (!layer.visible) return false;
  if (layer.group == kNoGroup) return true;
  const LayerGroup* g = doc.LayerGroupById(layer.group);
  return g == nullptr || g->visible;
}

std::vector<LayerPlan> PlanLayers(const Document& doc, const Cut& cut, std::int32_t localFrame,
                                  const LiveOverride* live, std::int64_t areaPixels) {
  const std::int32_t W = doc.width, H = doc.height;
  const std::size_t canvasPixels = std::size_t(W) * std::size_t(H);
  std::vector<LayerPlan> plans;
  const std::uint8_t* base = nullptr;
  bool seen = false;
  for (std::int32_t i = 0; i < doc.LayerCount(); ++i) {
    const Layer* layer = doc.LayerAt(i);
    if (layer == nullptr) continue;
    const std::uint8_t* source = nullptr;
    const std::uint16_t* plane = nullptr;
    if (LayerShown(doc, *layer) && layer->opacity > 0.0f) {
      const ExposureTrack* track = cut.Track(i);
      const std::int32_t id = track != nullptr ? track->At(localFrame) : -1;
      const Cel* cel = id >= 0 ? doc.CelById(std::uint32_t(id)) : nullptr;
      if (cel != nullptr) {
        if (live != nullptr && live->cel == &cel->raster && live->replacement != nullptr &&
            live->replacement->width == W && live->replacement->height == H &&
            live->replacement->pixels.size() == canvasPixels * 4) {
          source = live->replacement->pixels.data();  // overridden: no swatch colouring
        } else if (cel->raster.width == W && cel->raster.height == H && cel->raster.pixels.size() == canvasPixels * 4) {
          source = cel->raster.pixels.data();
          const SwatchIndexPlane& p = cel->indexPlane;
          if (layer->kind == kLayerCel && p.width == W && p.height == H && p.ids.size() == canvasPixels)
            plane = p.ids.data();
        }
      }
    }
    const std::uint8_t* mask = nullptr;
    if (!layer->clip) {
      seen = true;
      base = source;
    } else if (seen) {
      if (base == nullptr) continue;  // the base shows nothing here: neither does its clip group
      mask = base;
    }
    if (source == nullptr) continue;
    LayerPlan& plan = plans.emplace_back();
    plan.source = source;
    plan.base = mask;
    plan.plane = plane;
    plan.opacity = std::min(layer->opacity, 1.0f);
    plan.blend = layer->blend;
    // The straight-source table pays for itself only over many pixels.
    plan.tables.Build(plan.opacity, plan.blend != kBlendNormal && areaPixels >= kStraightTablePixels);
  }
  return plans;
}

template <std::int32_t kMode>
void BlendRowT(const LayerPlan& plan, const Palette& palette, std::size_t rowOffset, std::int32_t x0,
              std::int32_t x1, std::uint8_t* dstRow) {
  const std::uint8_t* src = plan.source + rowOffset * 4;
  const std::uint8_t* base = plan.base ? plan.base + rowOffset * 4 : nullptr;
  const std::uint16_t* ids = plan.plane ? plan.plane + rowOffset : nullptr;
  SwatchLookup swatches(palette);
  const std::int32_t mode = plan.blend;
  constexpr bool normal = kMode == kBlendNormal;
  const float opacity = plan.opacity;
  const bool full = opacity >= 1.0f;
  const OpacityTables& t = plan.tables;
  const float* csTable = t.cs.empty() ? nullptr : t.cs.data();
  for (std::int32_t x = x0; x <= x1; ++x) {
    const std::uint8_t* sp = src + std::size_t(x) * 4;
    if (sp[3] == 0) continue;  // transparent spans cost one test per pixel
    std::uint8_t* dp = dstRow + std::size_t(x) * 4;
    std::uint8_t tinted[4];
    if (ids != nullptr && ids[x] != kNoSwatch) {
      std::uint32_t rgba;
      if (swatches.Find(ids[x], rgba)) {
        TintPixel(sp, rgba, tinted);
        sp = tinted;
      }
    }
    if (base != nullptr) {
      const std::uint8_t ba = base[std::size_t(x) * 4 + 3];
      if (ba == 0) continue;
      if (ba != 255) {  // a partly covered base scales the opacity pixel by pixel
        const float o = opacity * (float(ba) / 255.0f);
#if VELMO_COMPOSITE_SSE2
        if constexpr (kMode >= kBlendNormal && kMode <= kBlendOverlay) {
          // BlendPixel's arithmetic, four lanes at once: c / 255 * o, alpha in lane 3.
          const __m128i px = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(Load32(sp)), _mm_setzero_si128()),
                                                _mm_setzero_si128());
          const __m128 sc4 = _mm_mul_ps(_mm_div_ps(_mm_cvtepi32_ps(px), _mm_set1_ps(255.0f)), _mm_set1_ps(o));
          const float as = float(sp[3]) / 255.0f * o;
          if (!(as > 0.0f)) continue;
          BlendKernelSse<kMode>(sc4, _mm_div_ps(sc4, _mm_set1_ps(as)), as, dp);
          continue;
        }
#endif
        BlendPixel(sp, dp, o, mode);
        continue;
      }
    }
    if (normal && full && sp[3] == 255) {
      std::memcpy(dp, sp, 4);  // exactly what the float blend gives for an opaque source
      continue;
    }
    const float as = t.as[sp[3]];
    if (!(as > 0.0f)) continue;
#if VELMO_COMPOSITE_SSE2
    if constexpr (kMode >= kBlendNormal && kMode <= kBlendOverlay) {
      const __m128 sc4 = _mm_set_ps(as, t.sc[sp[2]], t.sc[sp[1]], t.sc[sp[0]]);
      if constexpr (normal) {
        BlendKernelSse<kMode>(sc4, sc4, as, dp);
      } else if (csTable != nullptr) {
        const float* row = csTable + std::size_t(sp[3]) * 256;
        BlendKernelSse<kMode>(sc4, _mm_set_ps(0.0f, row[sp[2]], row[sp[1]], row[sp[0]]), as, dp);
      } else {
        BlendKernelSse<kMode>(sc4, _mm_div_ps(sc4, _mm_set1_ps(as)), as, dp);
      }
      continue;
    }
#endif
    const float sc[3] = {t.sc[sp[0]], t.sc[sp[1]], t.sc[sp[2]]};
    if constexpr (normal) {
      BlendKernel<kMode>(sc, sc, as, dp, mode);
    } else if (csTable != nullptr) {
      const float* row = csTable + std::size_t(sp[3]) * 256;
      const float cs[3] = {row[sp[0]], row[sp[1]], row[sp[2]]};
      BlendKernel<kMode>(sc, cs, as, dp, mode);
    } else {
      const float cs[3] = {sc[0] / as, sc[1] / as, sc[2] / as};
      BlendKernel<kMode>(sc, cs, as, dp, mode);
    }
  }
}

void BlendRow(const LayerPlan& plan, const Palette& palette, std::size_t rowOffset, std::int32_t x0,
              std::int32_t x1, std::uint8_t* dstRow) {
  switch (plan.blend) {
    case kBlendNormal: BlendRowT<kBlendNormal>(plan, palette, rowOffset, x0, x1, dstRow); break;
    case kBlendMultiply: BlendRowT<kBlendMultiply>(plan, palette, rowOffset, x0, x1, dstRow); break;
    case kBlendScreen: BlendRowT<kBlendScreen>(plan, palette, rowOffset, x0, x1, dstRow); break;
    case kBlendAdd: BlendRowT<kBlendAdd>(plan, palette, rowOffset, x0, x1, dstRow); break;
    case kBlendOverlay: BlendRowT<kBlendOverlay>(plan, palette, rowOffset, x0, x1, dstRow); break;
    case kBlendColor: BlendRowT<kBlendColor>(plan, palette, rowOffset, x0, x1, dstRow); break;
    default: BlendRowT<kBlendNormal>(plan, palette, rowOffset, x0, x1, dstRow); break;  // like normal
  }
}

void RenderRows(const std::vector<LayerPlan>& plans, const Palette& palette, Image& target, std::int32_t W,
                std::int32_t x0, std::int32_t x1, std::int32_t y0, std::int32_t y1) {
  for (std::int32_t y = y0; y <= y1; ++y) {
    std::uint8_t* row = target.Row(y);
    const std::size_t rowOffset = std::size_t(y) * std::size_t(W);
    for (const LayerPlan& plan : plans) BlendRow(plan, palette, rowOffset, x0, x1, row);
  }
}

}  // namespace

void ApplyBlendMode(float cs[3], const float cb[3], std::int32_t mode) {
  switch (mode) {
    case kBlendMultiply: ApplyBlendModeT<kBlendMultiply>(cs, cb); break;
    case kBlendScreen: ApplyBlendModeT<kBlendScreen>(cs, cb); break;
    case kBlendAdd: ApplyBlendModeT<kBlendAdd>(cs, cb); break;
    case kBlendOverlay: ApplyBlendModeT<kBlendOverlay>(cs, cb); break;
    case kBlendColor: ApplyBlendModeT<kBlendColor>(cs, cb); break;
    default: break;  // unknown modes composite like normal
  }
}

void BlendPixel(const std::uint8_t s[4], std::uint8_t d[4], float opacity, std::int32_t mode) {
  const float as = float(s[3]) / 255.0f * opacity;
  if (!(as > 0.0f)) return;
  const float sc[3] = {float(s[0]) / 255.0f * opacity, float(s[1]) / 255.0f * opacity,
                       float(s[2]) / 255.0f * opacity};
  const float cs[3] = {sc[0] / as, sc[1] / as, sc[2] / as};
  BlendKernel<-1>(sc, cs, as, d, mode);
}

Status RenderFrame(const Document& doc, std::int32_t filmFrame, Image& target) {
  return RenderFrameEx(doc, filmFrame, target, nullptr, nullptr);
}

Status RenderFrameEx(const Document& doc, std::int32_t filmFrame, Image& target, const PixelRect* rect,
                     const LiveOverride* live) {
  const std::int32_t W = doc.width, H = doc.height;
  if (W < 1 || H < 1) return kStatusInvalid;
  PixelRect r{0, 0, W - 1, H - 1};
  if (target.width != W || target.height != H || target.pixels.size() != std::size_t(W) * std::size_t(H) * 4) {
    if (Status s = target.Resize(W, H); s != kOk) return s;
  } else if (rect != nullptr) {
    r = {std::max(rect->x0, 0), std::max(rect->y0, 0), std::min(rect->x1, W - 1), std::min(rect->y1, H - 1)};
    if (r.Empty()) return kOk;
  }
  const std::size_t spanBytes = std::size_t(r.x1 - r.x0 + 1) * 4;
  for (std::int32_t y = r.y0; y <= r.y1; ++y) std::memset(target.Row(y) + std::size_t(r.x0) * 4, 0, spanBytes);

  std::int32_t localFrame = 0;
  const std::int32_t cutIndex = doc.CutAtFrame(filmFrame, &localFrame);
  const Cut* cut = cutIndex >= 0 ? doc.CutAt(cutIndex) : nullptr;
  if (cut == nullptr) return kOk;
  const std::int32_t rows = r.y1 - r.y0 + 1;
  const std::int64_t area = std::int64_t(rows) * std::int64_t(r.x1 - r.x0 + 1);
  const std::vector<LayerPlan> plans = PlanLayers(doc, *cut, localFrame, live, area);
  if (plans.empty()) return kOk;

  unsigned bands = 1;
  if (area * std::int64_t(plans.size()) >= kParallelWork) {
    bands = std::min({std::max(std::thread::hardware_concurrency(), 1u), kMaxBands, unsigned(rows / 8 + 1)});
  }
  if (bands <= 1) {
    RenderRows(plans, doc.palette, target, W, r.x0, r.x1, r.y0, r.y1);
    return kOk;
  }
  // Bands write disjoint rows of the target and only read the document.
  std::vector<std::thread> workers;
  workers.reserve(bands - 1);
  const std::int32_t per = (rows + std::int32_t(bands) - 1) / std::int32_t(bands);
  for (unsigned b = 1; b < bands; ++b) {
    const std::int32_t y0 = r.y0 + std::int32_t(b) * per, y1 = std::min(y0 + per - 1, r.y1);
    if (y0 > y1) break;
    workers.emplace_back([&, y0, y1] { RenderRows(plans, doc.palette, target, W, r.x0, r.x1, y0, y1); });
  }
  RenderRows(plans, doc.palette, target, W, r.x0, r.x1, r.y0, std::min(r.y0 + per - 1, r.y1));
  for (std::thread& t : workers) t.join();
  return kOk;
}

Status ResolveCel(const Cel& cel, const Palette& palette, Image& out) {
  const Image& raster = cel.raster;
  if (raster.width < 1 || raster.height < 1 || raster.Empty()) return kStatusInvalid;
  if (out.width != raster.width || out.height != raster.height || out.pixels.size() != raster.pixels.size()) {
    if (Status s = out.Resize(raster.width, raster.height); s != kOk) return s;
  }
  if (out.Empty()) return kStatusInvalid;
  out.pixels = raster.pixels;
  return ColorizeIndexPlane(out, cel.indexPlane, palette);
}

Status ColorizeIndexPlane(Image& image, const SwatchIndexPlane& plane, const Palette& palette) {
  if (image.Empty() || image.width < 1 || image.height < 1) return kStatusInvalid;
  const std::size_t n = image.PixelCount();
  if (plane.width != image.width || plane.height != image.height || plane.ids.size() != n) return kOk;
  SwatchLookup swatches(palette);
  std::uint8_t* p = image.pixels.data();
  for (std::size_t i = 0; i < n; ++i, p += 4) {
    const std::uint16_t id = plane.ids[i];
    std::uint32_t rgba;
    if (id == kNoSwatch || !swatches.Find(id, rgba)) continue;
    TintPixel(p, rgba, p);
  }
  return kOk;
}

}  // namespace velmo
