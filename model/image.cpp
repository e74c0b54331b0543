/*
 * Allocates, fills, mirrors and converts premultiplied rasters. Resize sets the dimensions and the
 * buffer together, and the row arithmetic elsewhere relies on them agreeing. Fill and SetPixel
 * store the colour as given, so callers pass it premultiplied; straight alpha comes in through
 * SetFromStraightRgba, which resizes and then converts.
 */
#include "model/image.h"

#include <algorithm>
#include <cstring>

namespace velmo {

// A refused size leaves an empty 0 x 0 image, as the status is dropped.
Image::Image(std::int32_t w, std::int32_t h) { (void)Resize(w, h); }

Status Image::Resize(std::int32_t w, std::int32_t h) {
  if (w < 0 || h < 0) return kStatusInvalid;
  // Two non-negative 32-bit sizes times 4 stay below 2^64, so the limit check sees the true size.
  const std::uint64_t bytes = std::uint64_t(w) * std::uint64_t(h) * 4u;
  if (bytes > kMaxImageBytes) return kStatusBadFormat;
  // Old content is dropped first so a resize never holds two buffers at once; the new buffer
  // arrives zeroed.
  pixels.clear();
  pixels.shrink_to_fit();
  pixels.resize(std::size_t(bytes));
  width = w;
  height = h;
  return kOk;
}

void Image::Fill(std::uint32_t rgba) {
  if (pixels.empty()) return;
  const std::uint8_t b0 = std::uint8_t(rgba);
  // True when all four bytes match, as in 0x80808080.
  if (rgba == std::uint32_t(b0) * 0x01010101u) {
    std::memset(pixels.data(), b0, pixels.size());
    return;
  }
  std::uint8_t bytes[4] = {std::uint8_t(rgba), std::uint8_t(rgba >> 8), std::uint8_t(rgba >> 16),
                           std::uint8_t(rgba >> 24)};
  for (std::size_t i = 0; i < pixels.size(); i += 4) std::memcpy(&pixels[i], bytes, 4);
}

void Image::FlipHorizontal() {
  if (pixels.empty() || height < 1) return;
  for (std::int32_t y = 0; y < height; ++y) {
    std::uint8_t* p = Row(y);
    // Width 5 swaps 0 with 4 and 1 with 3; the middle pixel stays.
    for (std::int32_t l = 0, r = width - 1; l < r; ++l, --r) {
      std::uint8_t tmp[4];
      std::memcpy(tmp, p + std::size_t(l) * 4, 4);
      std::memcpy(p + std::size_t(l) * 4, p + std::size_t(r) * 4, 4);
      std::memcpy(p + std::size_t(r) * 4, tmp, 4);
    }
  }
}

std::uint32_t Image::GetPixel(std::int32_t x, std::int32_t y) const {
  if (x < 0 || y < 0 || x >= width || y >= height || pixels.empty()) return 0;
  const std::uint8_t* p = Row(y) + std::size_t(x) * 4;
  return PackRgba(p[0], p[1], p[2], p[3]);
}

void Image::SetPixel(std::int32_t x, std::int32_t y, std::uint32_t rgba) {
  if (x < 0 || y < 0 || x >= width || y >= height || pixels.empty()) return;
  std::uint8_t* p = Row(y) + std::size_t(x) * 4;
  p[0] = std::uint8_t(rgba);
  p[1] = std::uint8_t(rgba >> 8);
  p[2] = std::uint8_t(rgba >> 16);
  p[3] = std::uint8_t(rgba >> 24);
}

Status Image::SetFromStraightRgba(const std::uint8_t* src, std::int32_t w, std::int32_t h) {
  if (src == nullptr) return kStatusInvalid;
  // Resize frees the old buffer, so `src` must not point into this image.
  if (Status s = Resize(w, h); s != kOk) return s;
  PremultiplyStraightRgba(src, pixels.data(), PixelCount());
  return kOk;
}

void PremultiplyStraightRgba(const std::uint8_t* src, std::uint8_t* dst, std::size_t count) {
  for (std::size_t i = 0; i < count * 4; i += 4) {
    const unsigned a = src[i + 3];
    // Adding 127 rounds to nearest: 201 at alpha 100 gives 20227 / 255 = 79, where plain division
    // gives 78. The result never exceeds alpha.
    dst[i + 0] = std::uint8_t((src[i + 0] * a + 127) / 255);
    dst[i + 1] = std::uint8_t((src[i + 1] * a + 127) / 255);
    dst[i + 2] = std::uint8_t((src[i + 2] * a + 127) / 255);
    dst[i + 3] = std::uint8_t(a);
  }
}

}  // namespace velmo
