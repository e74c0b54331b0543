#pragma once
// Bucket fill: which pixels a click pours into. FillWithGapClosing only computes the region
// (an image-sized 0/255 mask and its box); PaintThroughMask lays the colour in afterwards.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "model/image.h"
#include "model/pixel_rect.h"

namespace velmo {

struct FillOptions {
  std::int32_t tolerance = 0;   // largest difference on any channel; negative reads as 0
  std::int32_t contiguous = 1;  // 0 takes every matching pixel of the image
  std::int32_t grow = 0;        // one-pixel steps added to the finished region
  std::int32_t gapClose = 0;    // widest gap, in pixels, the fill refuses to pass; < 1 = off
  std::uint8_t soften = 0;      // 3 x 3 average over the region's edge
};

// A run of pixels waiting on the flood-fill stack.
struct FillSpan {
  std::int32_t x0 = 0;
  std::int32_t x1 = 0;
  std::int32_t y = 0;
};

// Buffers reused between fills so that repeated clicks allocate nothing.
struct FillScratch {
  std::vector<std::uint64_t> matchBits;  // one bit a pixel, rows padded to whole words
  std::vector<std::uint64_t> blockBits;  // the thickened lines
  std::vector<std::uint64_t> spareBits;
  std::vector<std::uint16_t> lineDistance;  // 4-neighbour steps to a line, for very wide gaps
  std::vector<FillSpan> spans;
  std::vector<std::uint32_t> frontier;
  std::vector<std::uint32_t> next;
  std::vector<std::uint8_t> softCopy;
};

// max over r, g, b, a of |pixel - seed| <= tolerance; both point at four RGBA bytes.
inline bool MatchesSeed(const std::uint8_t* pixel, const std::uint8_t* seed, std::int32_t tolerance) {
  for (int c = 0; c < 4; ++c) {
    const std::int32_t d = std::int32_t(pixel[c]) - std::int32_t(seed[c]);
    if (d > tolerance || -d > tolerance) return false;
  }
  return true;
}

// One step of 4-neighbour growth: a 0 byte next to a non-zero one becomes 1. Reads from a copy,
// so a single call never grows by more than one pixel.
void DilateCross(std::vector<std::uint8_t>& mask, std::int32_t w, std::int32_t h);

// The pixel column (or row) a click's canvas coordinate falls in, on a canvas `size` pixels
// across: a place off the canvas, however far, is one pixel outside it, and so is no place at all
// (NaN, infinity). No int holds every place a float can name.
inline std::int32_t ClickedPixel(float v, std::int32_t size) {
  if (!std::isfinite(v)) return -1;
  return std::int32_t(std::clamp(std::floor(double(v)), -1.0, double(size)));
}

// Region of the seed's colour around (x, y), refusing openings up to gapClose pixels wide in
// the surrounding line art. False, outputs untouched, for an empty image or a seed outside it;
// otherwise `mask` becomes w x h bytes (255 inside) and `rect` the region's inclusive box.
bool FillWithGapClosing(const Image& sample, std::int32_t x, std::int32_t y, const FillOptions& options,
                        std::vector<std::uint8_t>& mask, PixelRect& rect, FillScratch* scratch = nullptr);

}  // namespace velmo
