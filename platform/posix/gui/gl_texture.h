#pragma once
// RGBA8 textures made from Images: the canvas texture and the interface's thumbnails. Pixels
// are premultiplied and stay so; sampling is linear with clamped edges, so a quad at zoom 1 on
// whole pixels shows every texel exactly.

#include <cstdint>

#include "model/image.h"
#include "model/pixel_rect.h"
#include "platform/posix/gui/gl_api.h"

namespace velmo {

// A texture of the size holding the pixels (rows of width x 4 bytes; null leaves it undefined
// for contents that come later); 0 when OpenGL refuses.
GLuint MakeImageTexture(std::int32_t width, std::int32_t height, const std::uint8_t* pixels);

// Copies the inclusive box of `image` into the same place of `texture`, which has the image's
// size. The box must lie inside the image.
void UploadImageBox(GLuint texture, const Image& image, const PixelRect& box);

}  // namespace velmo
