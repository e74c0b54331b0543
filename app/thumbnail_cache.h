#pragma once
// Small pictures of film frames for the interface (cut band, animatic row). The cache renders a
// frame on the processor, shrinks it to 128 or 220 pixels on its longer side, lays it on paper
// and keeps the uploaded texture by cut id, frame and size. At most four new thumbnails are
// rendered per frame; the rest come over the following frames. Textures dropped by
// InvalidateAll stay valid until EndFrame, because the frame's interface may still draw them.
// UI thread only.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "model/document.h"
#include "model/image.h"
#include "model/status.h"
#include "platform/renderer.h"

namespace velmo {

inline constexpr std::int32_t kThumbnailSmall = 0;  // 128 pixels on the longer side
inline constexpr std::int32_t kThumbnailLarge = 1;  // 220 pixels
inline constexpr std::int32_t kThumbnailsPerFrame = 4;
// Premultiplied thumbnails are laid on this colour, so transparent parts read as paper.
inline constexpr std::uint8_t kThumbnailPaper[3] = {251, 251, 249};

class ThumbnailProvider {
 public:
  virtual ~ThumbnailProvider() = default;
  // A texture of one frame of one cut at a size kind; 0 when there is none (yet).
  virtual TextureHandle GetThumbnail(std::int32_t cutIndex, std::int32_t frame, std::int32_t sizeKind) = 0;
};

class ThumbnailCache final : public ThumbnailProvider {
 public:
  // Neither is owned; the cache must be destroyed before the renderer.
  ThumbnailCache(const Document* document, Renderer* renderer);
  ~ThumbnailCache() override;
  ThumbnailCache(const ThumbnailCache&) = delete;
  ThumbnailCache& operator=(const ThumbnailCache&) = delete;

  // 0 for a bad cut, frame or kind, a frame past the cut's end, a cut outside the film, a
  // failed render or upload, or when this frame's budget is spent (ask again next frame).
  TextureHandle GetThumbnail(std::int32_t cutIndex, std::int32_t frame, std::int32_t sizeKind) override;
  // Start of a frame: the budget is four new thumbnails again.
  void BeginFrame() {
    budget_ = kThumbnailsPerFrame;
    starved_ = false;
  }
  // A thumbnail was refused this frame for want of budget: the next frame must come soon.
  bool Starved() const { return starved_; }
  // Textures were made this frame: a texture name let go before may be back with another picture.
  bool MadeTextures() const { return budget_ < kThumbnailsPerFrame; }
  // The film's pictures changed: every texture moves to the release list.
  void InvalidateAll();
  // After the frame's interface is drawn: the release list is released.
  void EndFrame();

  // Points the cache at another film (same renderer); everything cached is invalidated.
  void SetDocument(const Document* document);
  std::size_t CachedCount() const { return textures_.size(); }
  std::size_t PendingReleaseCount() const { return releases_.size(); }

  // Bits 32-63 the cut's id, bits 4-31 the frame's low 28 bits, bits 0-3 the size kind.
  static std::uint64_t Key(std::uint32_t cutId, std::int32_t frame, std::int32_t sizeKind);
  // The edge of a size kind in pixels: 128 or 220.
  static std::int32_t EdgeFor(std::int32_t sizeKind);
  // Shrinks `src` so its longer side is at most `edge` (never enlarged): each output pixel is
  // the truncated per-channel mean of its source box. kStatusInvalid for an empty source or an
  // edge below 1.
  static Status RenderThumbnail(const Image& src, std::int32_t edge, Image& out);
  // Lays premultiplied pixels on the paper colour; every alpha becomes 255.
  static void LayOnPaper(Image& image);

 private:
  const Document* document_;
  Renderer* renderer_;
  std::int32_t budget_ = kThumbnailsPerFrame;
  bool starved_ = false;
  std::unordered_map<std::uint64_t, TextureHandle> textures_;
  std::vector<TextureHandle> releases_;
  Image frame_;      // scratch: the rendered frame, reused between misses
  Image thumbnail_;  // scratch: the shrunk picture
};

}  // namespace velmo
