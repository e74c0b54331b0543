#pragma once
// Which part of the composited canvas a renderer copies into its canvas texture this frame.
// Shared by every renderer so they upload the same bytes: the whole image when the texture is
// new or changed size, else only the dirty rectangle clipped to the image, else nothing.

#include <cstddef>
#include <cstdint>

#include "model/pixel_rect.h"

namespace velmo {

struct CanvasUpload {
  bool recreate = false;  // the texture must be (re)made at the image's size first
  PixelRect box;          // inclusive pixel bounds to copy; empty for nothing
  std::size_t Bytes() const {
    return box.Empty() ? 0
                       : std::size_t(box.x1 - box.x0 + 1) * std::size_t(box.y1 - box.y0 + 1) * 4;
  }
};

// `textureWidth` and `textureHeight` are the current texture's size, 0 when there is none;
// `dirty` null means nothing changed since the last upload.
CanvasUpload PlanCanvasUpload(std::int32_t textureWidth, std::int32_t textureHeight,
                              std::int32_t imageWidth, std::int32_t imageHeight,
                              const PixelRect* dirty);

}  // namespace velmo
