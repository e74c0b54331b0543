#pragma once
// Median-cut colour quantisation of one frame for the GIF writer: up to 256 colours, chosen
// afresh for every frame from the pixels' R, G and B bytes as stored (alpha is not looked at).

#include <cstdint>
#include <vector>

#include "model/image.h"

namespace velmo {

class GifQuantizer {
 public:
  GifQuantizer();

  // Fills `indices` (one byte per pixel) and `table` (768 bytes, unused entries black); returns
  // the colour count, 1 to 256, or 0 for an image without pixels.
  int Quantize(const Image& image, std::vector<std::uint8_t>& indices, std::uint8_t table[768]);

 private:
  struct Entry {
    std::uint32_t key;
    std::uint32_t count;
    std::uint64_t sum[3];  // 64-bit: a 32-bit sum overflows past about 16.8 M pixels of one colour
  };
  struct Box {
    std::uint32_t begin, end;
    std::uint64_t pixels;
  };

  std::vector<std::int32_t> lookup_;  // 262144 keys -> entry, then box; -1 when unused
  std::vector<Entry> entries_;
  std::vector<Box> boxes_;
};

// The 6-bit colour key of a pixel: (R >> 2) << 12 | (G >> 2) << 6 | (B >> 2).
inline std::uint32_t GifColourKey(const std::uint8_t* p) {
  return (std::uint32_t(p[0] >> 2) << 12) | (std::uint32_t(p[1] >> 2) << 6) | std::uint32_t(p[2] >> 2);
}

}  // namespace velmo
