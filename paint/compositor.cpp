#include "paint/compositor.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "paint/compositor_pool.h"
#include "paint/compositor_rows.h"

namespace velmo {
namespace {

// Work is counted in pixels times layers. A pool's sleeping workers wake in tens of
// microseconds, which pays from a few thousand pixels; starting threads of our own costs
// far more, so only whole-frame sized work does it.
constexpr std::int64_t kPoolWork = 64 * 1024;
constexpr std::int64_t kOwnThreadsWork = 4 * 1024 * 1024;
// Bands per thread: small bands even out cores that other programs keep busy.
constexpr std::int32_t kBandsPerThread = 4;
constexpr std::int32_t kMinBandRows = 4;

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

// Built once at start-up (65536 divisions) so BlendPixel reads it without a guard check; the
// row kernels (compositor_kernels.h) compute the same values in registers.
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

bool LayerShown(const Document& doc, const Layer& layer) {
  if (!layer.visible) return false;
  if (layer.group == kNoGroup) return true;
  const LayerGroup* g = doc.LayerGroupById(layer.group);
  return g == nullptr || g->visible;
}

std::vector<LayerPlan> PlanLayers(const Document& doc, const Cut& cut, std::int32_t localFrame,
                                  const LiveOverride* live) {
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
      const bool replacementFits = live != nullptr && live->replacement != nullptr && live->replacement->width == W &&
                                   live->replacement->height == H &&
                                   live->replacement->pixels.size() == canvasPixels * 4;
      if (cel == nullptr && replacementFits && live->emptyLayer == i) {
        source = live->replacement->pixels.data();
      } else if (cel != nullptr) {
        if (replacementFits && live->cel == &cel->raster) {
          source = live->replacement->pixels.data();  // overridden: no swatch colouring
        } else if (cel->raster.width == W && cel->raster.height == H && cel->raster.pixels.size() == canvasPixels * 4) {
          source = cel->raster.pixels.data();
          const SwatchIndexPlane& p = cel->indexPlane;
          if (layer->kind == kLayerCel && p.width == W && p.height == H && p.stored.size() == canvasPixels)
            plane = p.stored.data();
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
  }
  return plans;
}

// Per plan and canvas row, the pixels where the layer may show something: those on pages of its
// cel (and of its clip base's) that were ever written. Elsewhere it is transparent, and skipping
// those pixels spares reading pages that, on a system without a shared zero page, a read would
// make resident: playing a film of small drawings would otherwise fill every cel
// (model/large_pages.h). Empty when nothing is known; a span with from > to shows nothing.
struct InkSpan {
  std::int32_t from = 0, to = -1;
};
using InkSpans = std::vector<std::vector<InkSpan>>;

// Asked once per render, for renders large enough that the question costs nothing beside them.
constexpr std::int64_t kAskInkSpansFrom = 256 * 1024;

std::vector<InkSpan> WrittenSpans(const std::uint8_t* pixels, std::int32_t W, std::int32_t H) {
  const std::size_t rowBytes = std::size_t(W) * 4;
  const UntouchedPages pages(pixels, rowBytes * std::size_t(H));
  if (!pages.Known() || reinterpret_cast<std::uintptr_t>(pixels) % 4 != 0) return {};
  std::vector<InkSpan> spans(static_cast<std::size_t>(H));
  for (std::size_t y = 0; y < std::size_t(H); ++y) {
    const std::size_t begin = y * rowBytes, end = begin + rowBytes;
    for (std::size_t at = begin; at < end;) {
      const std::size_t pieceEnd = std::min(pages.PieceEnd(at), end);
      if (!pages.Untouched(at, pieceEnd - at)) {
        InkSpan& s = spans[y];
        if (s.from > s.to) s.from = std::int32_t((at - begin) / 4);
        s.to = std::int32_t((pieceEnd - begin) / 4) - 1;
      }
      at = pieceEnd;
    }
  }
  return spans;
}

InkSpans FindInkSpans(const std::vector<LayerPlan>& plans, std::int32_t W, std::int32_t H) {
  InkSpans spans(plans.size());
  for (std::size_t i = 0; i < plans.size(); ++i) {
    spans[i] = WrittenSpans(plans[i].source, W, H);
    if (plans[i].base == nullptr) continue;
    const std::vector<InkSpan> base = WrittenSpans(plans[i].base, W, H);  // the clip mask
    if (base.empty()) continue;
    if (spans[i].empty()) spans[i].assign(std::size_t(H), InkSpan{0, W - 1});
    for (std::size_t y = 0; y < base.size(); ++y)
      spans[i][y] = {std::max(spans[i][y].from, base[y].from), std::min(spans[i][y].to, base[y].to)};
  }
  return spans;
}

void RenderRows(const std::vector<LayerPlan>& plans, const InkSpans& ink, const Palette& palette, Image& target,
                std::int32_t W, std::int32_t x0, std::int32_t x1, std::int32_t y0, std::int32_t y1) {
  for (std::int32_t y = y0; y <= y1; ++y) {
    std::uint8_t* row = target.Row(y);
    std::memset(row + std::size_t(x0) * 4, 0, std::size_t(x1 - x0 + 1) * 4);  // cleared while the row is hot
    const std::size_t rowOffset = std::size_t(y) * std::size_t(W);
    for (std::size_t i = 0; i < plans.size(); ++i) {
      std::int32_t from = x0, to = x1;
      if (!ink.empty() && !ink[i].empty()) {
        from = std::max(from, ink[i][std::size_t(y)].from);
        to = std::min(to, ink[i][std::size_t(y)].to);
      }
      if (from <= to) BlendLayerRow(plans[i], palette, rowOffset, from, to, row);
    }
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

namespace {

Status Render(const Document& doc, std::int32_t filmFrame, Image& target, const PixelRect* rect,
              const LiveOverride* live, CompositorPool* pool, bool ownThreads) {
  const std::int32_t W = doc.width, H = doc.height;
  if (W < 1 || H < 1) return kStatusInvalid;
  PixelRect r{0, 0, W - 1, H - 1};
  if (target.width != W || target.height != H || target.pixels.size() != std::size_t(W) * std::size_t(H) * 4) {
    if (Status s = target.Resize(W, H); s != kOk) return s;
    target.ExpectFilled();  // every pixel of a frame is written
  } else if (rect != nullptr) {
    r = {std::max(rect->x0, 0), std::max(rect->y0, 0), std::min(rect->x1, W - 1), std::min(rect->y1, H - 1)};
    if (r.Empty()) return kOk;
  }
  std::int32_t localFrame = 0;
  const std::int32_t cutIndex = doc.CutAtFrame(filmFrame, &localFrame);
  const Cut* cut = cutIndex >= 0 ? doc.CutAt(cutIndex) : nullptr;
  const std::vector<LayerPlan> plans = cut != nullptr ? PlanLayers(doc, *cut, localFrame, live) : std::vector<LayerPlan>();
  const std::int32_t rows = r.y1 - r.y0 + 1;
  const std::int64_t area = std::int64_t(rows) * std::int64_t(r.x1 - r.x0 + 1);

  const InkSpans ink = area >= kAskInkSpansFrom ? FindInkSpans(plans, W, H) : InkSpans();

  const std::int64_t work = area * std::int64_t(std::max<std::size_t>(plans.size(), 1));
  // Bands write disjoint rows of the target and only read the document.
  std::int32_t bandRows = rows;
  auto band = [&](std::int32_t b) {
    const std::int32_t y0 = r.y0 + b * bandRows;
    RenderRows(plans, ink, doc.palette, target, W, r.x0, r.x1, y0, std::min(y0 + bandRows - 1, r.y1));
  };
  auto bandsFor = [&](std::int32_t threads) {
    bandRows = std::max(kMinBandRows, rows / (threads * kBandsPerThread));
    return (rows + bandRows - 1) / bandRows;
  };
  const unsigned cores = std::thread::hardware_concurrency();
  if (pool != nullptr && pool->Workers() > 0 && work >= kPoolWork && rows >= 2 * kMinBandRows) {
    pool->Run(bandsFor(std::int32_t(pool->Workers()) + 1), band);
  } else if (ownThreads && work >= kOwnThreadsWork && cores > 1 && rows >= 2 * kMinBandRows) {
    // Threads of our own claim bands from the moment they start, so none waits for the others.
    const std::int32_t bands = bandsFor(std::int32_t(std::min(cores, 16u)));
    std::atomic<std::int32_t> next{0};
    auto drain = [&] {
      for (std::int32_t b = next.fetch_add(1); b < bands; b = next.fetch_add(1)) band(b);
    };
    std::vector<std::thread> threads;
    threads.reserve(std::min(cores, 16u) - 1);
    for (unsigned i = 1; i < std::min(cores, 16u); ++i) threads.emplace_back(drain);
    drain();
    for (std::thread& t : threads) t.join();
  } else {
    RenderRows(plans, ink, doc.palette, target, W, r.x0, r.x1, r.y0, r.y1);
  }
  return kOk;
}

}  // namespace

Status RenderFrame(const Document& doc, std::int32_t filmFrame, Image& target) {
  return Render(doc, filmFrame, target, nullptr, nullptr, nullptr, true);
}

Status RenderFrameOnThisThread(const Document& doc, std::int32_t filmFrame, Image& target) {
  return Render(doc, filmFrame, target, nullptr, nullptr, nullptr, false);
}

Status RenderFrameEx(const Document& doc, std::int32_t filmFrame, Image& target, const PixelRect* rect,
                     const LiveOverride* live, CompositorPool* pool) {
  return Render(doc, filmFrame, target, rect, live, pool, true);
}

bool SameComposite(const Document& doc, std::int32_t filmFrameA, std::int32_t filmFrameB) {
  const auto plansAt = [&doc](std::int32_t filmFrame) {
    std::int32_t local = 0;
    const std::int32_t cutIndex = doc.CutAtFrame(filmFrame, &local);
    const Cut* cut = cutIndex >= 0 ? doc.CutAt(cutIndex) : nullptr;
    return cut != nullptr ? PlanLayers(doc, *cut, local, nullptr) : std::vector<LayerPlan>();
  };
  const std::vector<LayerPlan> a = plansAt(filmFrameA), b = plansAt(filmFrameB);
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const LayerPlan& p, const LayerPlan& q) {
    return p.source == q.source && p.base == q.base && p.plane == q.plane && p.opacity == q.opacity &&
           p.blend == q.blend;
  });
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
  if (plane.width != image.width || plane.height != image.height || plane.stored.size() != n) return kOk;
  SwatchLookup swatches(palette);
  std::uint8_t* p = image.pixels.data();
  for (std::size_t i = 0; i < n; ++i, p += 4) {
    const std::uint16_t stored = plane.stored[i];
    std::uint32_t rgba;
    if (stored == kStoredNoSwatch || !swatches.Find(SwatchFromStored(stored), rgba)) continue;
    TintPixel(p, rgba, p);
  }
  return kOk;
}

}  // namespace velmo
