#pragma once
// The compositor's row kernels: one layer blended onto one span of one target row. The bytes
// equal BlendPixel's for every pixel; these only choose faster ways to the same floats.

#include <cstddef>
#include <cstdint>

#include "model/palette.h"

namespace velmo {

// What one layer contributes to the frame, decided once before the pixel loops. Pointers are to
// whole W x H planes; a row is found by its offset in pixels.
struct LayerPlan {
  const std::uint8_t* source = nullptr;  // premultiplied pixels
  const std::uint8_t* base = nullptr;    // clip base whose alpha masks this layer, or null
  const std::uint16_t* plane = nullptr;  // stored swatch ids (StoredSwatch), or null when not coloured
  float opacity = 1.0f;                  // 0 < opacity <= 1
  std::int32_t blend = 0;                // unknown modes composite like normal
};

// Blends pixels x0..x1 (inclusive) of the plan's row at rowOffset onto dstRow (indexed from
// x = 0). Transparent source pixels and pixels whose base is transparent leave dst untouched.
void BlendLayerRow(const LayerPlan& plan, const Palette& palette, std::size_t rowOffset, std::int32_t x0,
                   std::int32_t x1, std::uint8_t* dstRow);

// Each build of the kernels, so tests can hold every one to the scalar formula. BlendLayerRow
// takes the fastest that the build and the processor offer.
enum class RowKernel { kScalar, kSse2, kAvx2 };
bool RowKernelAvailable(RowKernel kernel);
// Does nothing when the kernel is not available.
void BlendLayerRowWith(RowKernel kernel, const LayerPlan& plan, const Palette& palette, std::size_t rowOffset,
                       std::int32_t x0, std::int32_t x1, std::uint8_t* dstRow);

// Defined in compositor_rows_avx2.cpp.
bool RowsAvx2Available();
void BlendLayerRowAvx2(const LayerPlan& plan, const Palette& palette, std::size_t rowOffset, std::int32_t x0,
                       std::int32_t x1, std::uint8_t* dstRow);

}  // namespace velmo
