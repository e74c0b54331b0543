#include "io/png_rows.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace velmo {
namespace {

constexpr std::size_t kBpp = 4;  // bytes per pixel: the left neighbour of a byte is 4 back

inline std::uint8_t Paeth(int a, int b, int c) {
  const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
  return std::uint8_t(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// The distance of a filtered byte from 0, read as signed: the usual estimate of how well a
// row will compress.
inline unsigned Cost(std::uint8_t v) { return unsigned(std::abs(int(std::int8_t(v)))); }

// Writes row `cur` filtered with `filter` after the filter byte in `out`; `prev` is the row above
// (zeros for the first row).
void FilterRow(int filter, const std::uint8_t* cur, const std::uint8_t* prev, std::size_t n, std::uint8_t* out) {
  out[0] = std::uint8_t(filter);
  std::uint8_t* o = out + 1;
  switch (filter) {
    case 0: std::memcpy(o, cur, n); break;
    case 1:
      for (std::size_t i = 0; i < kBpp; ++i) o[i] = cur[i];
      for (std::size_t i = kBpp; i < n; ++i) o[i] = std::uint8_t(cur[i] - cur[i - kBpp]);
      break;
    case 2:
      for (std::size_t i = 0; i < n; ++i) o[i] = std::uint8_t(cur[i] - prev[i]);
      break;
    case 3:
      for (std::size_t i = 0; i < kBpp; ++i) o[i] = std::uint8_t(cur[i] - (prev[i] >> 1));
      for (std::size_t i = kBpp; i < n; ++i) o[i] = std::uint8_t(cur[i] - ((cur[i - kBpp] + prev[i]) >> 1));
      break;
    default:
      for (std::size_t i = 0; i < kBpp; ++i) o[i] = std::uint8_t(cur[i] - prev[i]);
      for (std::size_t i = kBpp; i < n; ++i) o[i] = std::uint8_t(cur[i] - Paeth(cur[i - kBpp], prev[i], prev[i - kBpp]));
      break;
  }
}

// The filter of least cost for one row; all five estimates in one pass over the row. The first
// pixel has no left neighbour (a and c are 0), so it is counted apart and the main loop stays
// free of branches for the compiler to vectorise.
int ChooseFilter(const std::uint8_t* cur, const std::uint8_t* prev, std::size_t n) {
  std::uint64_t c0 = 0, c1 = 0, c2 = 0, c3 = 0, c4 = 0;
  for (std::size_t i = 0; i < kBpp; ++i) {
    const int x = cur[i], b = prev[i];
    c0 += Cost(std::uint8_t(x));
    c1 += Cost(std::uint8_t(x));
    c2 += Cost(std::uint8_t(x - b));
    c3 += Cost(std::uint8_t(x - (b >> 1)));
    c4 += Cost(std::uint8_t(x - b));  // Paeth of (0, b, 0) is b
  }
  for (std::size_t i = kBpp; i < n; ++i) {
    const int x = cur[i], a = cur[i - kBpp], b = prev[i], c = prev[i - kBpp];
    c0 += Cost(std::uint8_t(x));
    c1 += Cost(std::uint8_t(x - a));
    c2 += Cost(std::uint8_t(x - b));
    c3 += Cost(std::uint8_t(x - ((a + b) >> 1)));
    c4 += Cost(std::uint8_t(x - Paeth(a, b, c)));
  }
  const std::uint64_t cost[5] = {c0, c1, c2, c3, c4};
  int best = 0;
  for (int f = 1; f < 5; ++f)
    if (cost[f] < cost[best]) best = f;
  return best;
}

}  // namespace

void FilterPngRows(const std::uint8_t* rgba, std::int32_t width, std::int32_t height, PngRowFilters filters,
                   std::uint8_t* out) {
  const std::size_t n = std::size_t(width) * kBpp;
  const auto zeros = std::make_unique<std::uint8_t[]>(n);  // the row above the first
  for (std::int32_t y = 0; y < height; ++y) {
    const std::uint8_t* cur = rgba + std::size_t(y) * n;
    const std::uint8_t* prev = y > 0 ? cur - n : zeros.get();
    // A row of zeros (the bulk of a drawing on a transparent cel) costs 0 unfiltered: no estimate needed.
    const bool blank = cur[0] == 0 && std::memcmp(cur, cur + 1, n - 1) == 0;
    std::uint8_t* row = out + std::size_t(y) * (n + 1);
    if (blank) {
      std::memset(row, 0, n + 1);  // filter 0 and the row's zeros, without reading it again
      continue;
    }
    FilterRow(filters == PngRowFilters::kNone ? 0 : ChooseFilter(cur, prev, n), cur, prev, n, row);
  }
}

bool UnfilterPngRows(std::uint8_t* rows, std::int32_t width, std::int32_t height) {
  const std::size_t n = std::size_t(width) * kBpp;
  const auto zeros = std::make_unique<std::uint8_t[]>(n);
  for (std::int32_t y = 0; y < height; ++y) {
    std::uint8_t* row = rows + std::size_t(y) * (n + 1);
    std::uint8_t* o = row + 1;
    const std::uint8_t* prev = y > 0 ? o - (n + 1) : zeros.get();
    switch (row[0]) {
      case 0: break;
      case 1:
        for (std::size_t i = kBpp; i < n; ++i) o[i] = std::uint8_t(o[i] + o[i - kBpp]);
        break;
      case 2:
        for (std::size_t i = 0; i < n; ++i) o[i] = std::uint8_t(o[i] + prev[i]);
        break;
      case 3:
        for (std::size_t i = 0; i < kBpp; ++i) o[i] = std::uint8_t(o[i] + (prev[i] >> 1));
        for (std::size_t i = kBpp; i < n; ++i) o[i] = std::uint8_t(o[i] + ((o[i - kBpp] + prev[i]) >> 1));
        break;
      case 4:
        for (std::size_t i = 0; i < kBpp; ++i) o[i] = std::uint8_t(o[i] + prev[i]);
        for (std::size_t i = kBpp; i < n; ++i) o[i] = std::uint8_t(o[i] + Paeth(o[i - kBpp], prev[i], prev[i - kBpp]));
        break;
      default: return false;
    }
  }
  return true;
}

}  // namespace velmo
