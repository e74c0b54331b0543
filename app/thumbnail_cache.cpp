/*
 * Answers requests for small frame pictures from a map of uploaded textures, and on a miss renders
 * the film frame, shrinks it, lays it on paper and uploads it. New pictures draw on a budget that
 * BeginFrame refills, while hits are free. Dropped textures leave the map at once but wait in a
 * release list until EndFrame, so handles already given out outlast the drawing.
 */
#include "app/thumbnail_cache.h"

#include <algorithm>
#include <cstdint>

#include "paint/compositor.h"

namespace velmo {

ThumbnailCache::ThumbnailCache(const Document* document, Renderer* renderer)
    : document_(document), renderer_(renderer) {}

ThumbnailCache::~ThumbnailCache() {
  // Both steps are needed: the first only moves the textures to the release list, the second hands
  // them to the renderer.
  InvalidateAll();
  EndFrame();
}

std::uint64_t ThumbnailCache::Key(std::uint32_t cutId, std::int32_t frame, std::int32_t sizeKind) {
  const std::uint64_t f = std::uint64_t(std::uint32_t(frame) & 0x0FFFFFFFu);
  // The two shifts put the cut id at bit 32: cut 3, frame 5, kind 1 gives 0x300000051.
  return ((f | (std::uint64_t(cutId) << 28)) << 4) | (std::uint64_t(sizeKind) & 0xFu);
}

std::int32_t ThumbnailCache::EdgeFor(std::int32_t sizeKind) { return sizeKind == kThumbnailLarge ? 220 : 128; }

TextureHandle ThumbnailCache::GetThumbnail(std::int32_t cutIndex, std::int32_t frame, std::int32_t sizeKind) {
  if (!document_ || !renderer_ || sizeKind < 0 || sizeKind > kThumbnailLarge || cutIndex < 0 || frame < 0 ||
      cutIndex >= document_->CutCount())
    return 0;
  const Cut* cut = document_->CutAt(cutIndex);
  // A frame past the cut's end would show the next cut's picture under this cut's key.
  if (!cut || frame >= cut->length) return 0;
  const std::uint64_t key = Key(cut->id, frame, sizeKind);
  if (const auto hit = textures_.find(key); hit != textures_.end()) return hit->second;

  if (budget_ < 1) {
    starved_ = true;
    return 0;
  }
  // `frame` counts from the cut's start: frame 5 of a cut starting at 48 is film frame 53.
  const std::int32_t start = document_->CutStartFrame(cutIndex);
  if (start < 0) return 0;  // a cut outside the timeline has no film frames
  if (RenderFrame(*document_, start + frame, frame_) != kOk || frame_.width < 1 || frame_.height < 1) return 0;
  if (RenderThumbnail(frame_, EdgeFor(sizeKind), thumbnail_) != kOk) return 0;
  LayOnPaper(thumbnail_);
  const TextureHandle texture = renderer_->CreateTexture(thumbnail_);
  if (texture == 0) return 0;
  // Spent only on success; a failure above caches nothing, so the next request tries again.
  --budget_;
  textures_.emplace(key, texture);
  return texture;
}

void ThumbnailCache::InvalidateAll() {
  for (const auto& entry : textures_) releases_.push_back(entry.second);
  textures_.clear();
}

void ThumbnailCache::EndFrame() {
  if (renderer_)
    for (const TextureHandle texture : releases_) renderer_->ReleaseTexture(texture);
  releases_.clear();
}

void ThumbnailCache::SetDocument(const Document* document) {
  InvalidateAll();
  document_ = document;
}

Status ThumbnailCache::RenderThumbnail(const Image& src, std::int32_t edge, Image& out) {
  if (src.width < 1 || src.height < 1 || src.Empty() || edge < 1) return kStatusInvalid;
  const std::int64_t w = src.width, h = src.height;
  const std::int64_t longer = std::max(w, h);
  if (longer <= edge) {
    out = src;
    return kOk;
  }
  // 1920x1080 at edge 128 becomes 128x72. The floor of 1 keeps a thin picture alive: 4000x10 would
  // otherwise get height 0.
  const std::int64_t nw = std::max<std::int64_t>(1, w * edge / longer);
  const std::int64_t nh = std::max<std::int64_t>(1, h * edge / longer);
  if (out.width != nw || out.height != nh || out.Empty()) {
    const Status resized = out.Resize(std::int32_t(nw), std::int32_t(nh));
    if (resized != kOk) return resized;
  }
  // Source box of output column ox: [ox*w/nw, max((ox+1)*w/nw, ox*w/nw + 1)); rows likewise.
  for (std::int64_t oy = 0; oy < nh; ++oy) {
    // Boxes meet without gaps: 5 source rows into 2 give rows 0-1 and 2-4.
    const std::int64_t y0 = oy * h / nh;
    const std::int64_t y1 = std::max((oy + 1) * h / nh, y0 + 1);
    std::uint8_t* dst = out.Row(std::int32_t(oy));
    for (std::int64_t ox = 0; ox < nw; ++ox) {
      const std::int64_t x0 = ox * w / nw;
      const std::int64_t x1 = std::max((ox + 1) * w / nw, x0 + 1);
      std::uint64_t sum[4] = {0, 0, 0, 0};
      for (std::int64_t y = y0; y < y1; ++y) {
        const std::uint8_t* p = src.Row(std::int32_t(y)) + x0 * 4;
        for (std::int64_t x = x0; x < x1; ++x, p += 4) {
          sum[0] += p[0];
          sum[1] += p[1];
          sum[2] += p[2];
          sum[3] += p[3];
        }
      }
      const std::uint64_t n = std::uint64_t((x1 - x0) * (y1 - y0));
      // All four channels are averaged alike, which suits premultiplied pixels: transparent ones
      // add no colour.
      for (int c = 0; c < 4; ++c) dst[ox * 4 + c] = std::uint8_t(sum[c] / n);
    }
  }
  return kOk;
}

void ThumbnailCache::LayOnPaper(Image& image) {
  std::uint8_t* p = image.pixels.data();
  const std::size_t n = image.PixelCount();
  for (std::size_t i = 0; i < n; ++i, p += 4) {
    // Read before alpha is overwritten below. Alpha 128 leaves 127 uncovered, so a red of 100
    // gains 251 x 127 / 255 = 125 and becomes 225.
    const unsigned uncovered = 255u - p[3];
    // Premultiplied colour plus paper under the uncovered part; a colour above its alpha
    // (not premultiplied after all) is held at 255 rather than wrapping.
    for (int c = 0; c < 3; ++c) p[c] = std::uint8_t(std::min(255u, p[c] + kThumbnailPaper[c] * uncovered / 255u));
    p[3] = 255;
  }
}

}  // namespace velmo
