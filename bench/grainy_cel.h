#pragma once
// The grain of the films whose archives pass 2 and 4 GiB: noise in every pixel, coverage and
// straight colour alike, different on every cel. Pixels are kept premultiplied, so colour is
// drawn below the coverage; what the PNG holds (straight colour) is then still near noise, and a
// 1754 x 1240 cel comes to about 8.7 MB of PNG, as the drawings with fine grain an artist saved.

#include <cstdint>

#include "model/image.h"

namespace velmo::bench {

inline void FineGrainCel(Image& img, std::uint64_t seed) {
  std::uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
  for (std::int32_t y = 0; y < img.height; ++y) {
    std::uint8_t* row = img.Row(y);
    for (std::int32_t i = 0; i < img.width; ++i) {
      x ^= x << 13;
      x ^= x >> 7;
      x ^= x << 17;
      const std::uint32_t a = 1 + std::uint32_t(x >> 56) % 255;  // coverage 1..255
      std::uint8_t* p = row + std::size_t(i) * 4;
      p[0] = std::uint8_t(std::uint32_t(x & 0xFF) * a / 255);
      p[1] = std::uint8_t(std::uint32_t(x >> 8 & 0xFF) * a / 255);
      p[2] = std::uint8_t(std::uint32_t(x >> 16 & 0xFF) * a / 255);
      p[3] = std::uint8_t(a);
    }
  }
}

}  // namespace velmo::bench
