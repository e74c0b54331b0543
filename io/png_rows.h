#pragma once
// The row filters of 8-bit RGBA PNG image data: each row is one filter byte (0 none, 1 sub,
// 2 up, 3 average, 4 Paeth) followed by width x 4 filtered bytes. The writer's two choices and
// the reader's reversal of all five.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace velmo {

enum class PngRowFilters {
  kAutomatic,  // per row, the filter whose output has the smallest sum of |signed byte| (lowest on a tie)
  kNone,       // filter 0 on every row
};

// Bytes of filtered image data: height x (1 + width x 4).
constexpr std::size_t PngFilteredSize(std::int32_t width, std::int32_t height) {
  return std::size_t(height) * (1 + std::size_t(width) * 4);
}

// True when all `n` bytes (n > 0) are zero: a blank row, or the whole of an empty cel.
inline bool AllZero(const std::uint8_t* bytes, std::size_t n) {
  return bytes[0] == 0 && std::memcmp(bytes, bytes + 1, n - 1) == 0;
}

// Filters straight RGBA (stride width x 4) into `out`, which holds PngFilteredSize bytes.
void FilterPngRows(const std::uint8_t* rgba, std::int32_t width, std::int32_t height, PngRowFilters filters,
                   std::uint8_t* out);

// Reverses the filters in place; afterwards row y's pixels start at rows + y x (1 + width x 4) + 1.
// False for a filter byte above 4.
[[nodiscard]] bool UnfilterPngRows(std::uint8_t* rows, std::int32_t width, std::int32_t height);

}  // namespace velmo
