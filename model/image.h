#pragma once
// Image: the one raster type. Premultiplied RGBA bytes, rows top to bottom, no padding.
// A packed 32-bit RGBA value has R in the low byte, so its little-endian bytes are the pixel.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/pixel_buffer.h"
#include "model/status.h"

namespace velmo {

// Largest pixel buffer an Image will allocate: 16384 x 16384 pixels. Sizes come from files and
// plug-ins, so anything larger is refused with kStatusBadFormat rather than computed in a type that
// could wrap or handed to an allocation that would end the process.
inline constexpr std::uint64_t kMaxImageBytes = std::uint64_t{16384} * 16384 * 4;

struct Image {
  std::int32_t width = 0;
  std::int32_t height = 0;
  PixelBytes pixels;

  Image() = default;
  Image(std::int32_t w, std::int32_t h);

  // Clears to transparent at the new size; old content is not kept. kStatusInvalid for a negative size
  // (image untouched), kStatusBadFormat when the buffer would exceed kMaxImageBytes (image untouched).
  Status Resize(std::int32_t w, std::int32_t h);
  void Fill(std::uint32_t rgba);
  void FlipHorizontal();
  std::uint32_t GetPixel(std::int32_t x, std::int32_t y) const;
  void SetPixel(std::int32_t x, std::int32_t y, std::uint32_t rgba);
  // Stores a straight-alpha RGBA buffer premultiplied: c' = (c * a + 127) / 255.
  Status SetFromStraightRgba(const std::uint8_t* src, std::int32_t w, std::int32_t h);

  // The caller is about to write every row: large pages pay for this buffer (model/large_pages.h).
  void ExpectFilled() { velmo::ExpectFilled(pixels.data(), pixels.size()); }
  bool Empty() const { return pixels.empty(); }
  std::size_t PixelCount() const { return pixels.size() / 4; }
  std::uint8_t* Row(std::int32_t y) { return pixels.data() + std::size_t(y) * std::size_t(width) * 4; }
  const std::uint8_t* Row(std::int32_t y) const {
    return pixels.data() + std::size_t(y) * std::size_t(width) * 4;
  }
};

inline constexpr std::uint32_t PackRgba(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  return std::uint32_t(r) | (std::uint32_t(g) << 8) | (std::uint32_t(b) << 16) | (std::uint32_t(a) << 24);
}

// Premultiplies `count` straight-alpha RGBA pixels from src into dst with the rounding of
// SetFromStraightRgba; decoders that produce a row at a time share it.
void PremultiplyStraightRgba(const std::uint8_t* src, std::uint8_t* dst, std::size_t count);

}  // namespace velmo
