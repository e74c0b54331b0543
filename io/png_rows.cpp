#include "io/png_rows.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Writes bytes `from` to `n` of row `cur` filtered with `filter` into `o`; `prev` is the row above
// (zeros for the first row).
void FilterRowScalar(int filter, const std::uint8_t* cur, const std::uint8_t* prev, std::size_t from, std::size_t n,
                     std::uint8_t* o) {
  for (std::size_t i = from; i < n; ++i) {
    const int x = cur[i], a = i >= kBpp ? cur[i - kBpp] : 0, b = prev[i], c = i >= kBpp ? prev[i - kBpp] : 0;
    switch (filter) {
      case 0: o[i] = std::uint8_t(x); break;
      case 1: o[i] = std::uint8_t(x - a); break;
      case 2: o[i] = std::uint8_t(x - b); break;
      case 3: o[i] = std::uint8_t(x - ((a + b) >> 1)); break;
      default: o[i] = std::uint8_t(x - Paeth(a, b, c)); break;
    }
  }
}

// The five estimates from byte `from` on, added to cost[].
void AddCostsScalar(const std::uint8_t* cur, const std::uint8_t* prev, std::size_t from, std::size_t n,
                    std::uint64_t cost[5]) {
  for (std::size_t i = from; i < n; ++i) {
    const int x = cur[i], a = i >= kBpp ? cur[i - kBpp] : 0, b = prev[i], c = i >= kBpp ? prev[i - kBpp] : 0;
    cost[0] += Cost(std::uint8_t(x));
    cost[1] += Cost(std::uint8_t(x - a));
    cost[2] += Cost(std::uint8_t(x - b));
    cost[3] += Cost(std::uint8_t(x - ((a + b) >> 1)));
    cost[4] += Cost(std::uint8_t(x - Paeth(a, b, c)));
  }
}

#if defined(__SSE2__)

// Sixteen bytes at a time. The first pixel (no left neighbour) and the tail are left to the
// scalar code; every lane computes exactly what the scalar code does.
constexpr std::size_t kLanes = 16;

// |signed byte| per lane, as an unsigned byte (128 for -128).
inline __m128i CostBytes(__m128i d) { return _mm_min_epu8(d, _mm_sub_epi8(_mm_setzero_si128(), d)); }

// The sum of a vector's costs, in its two 64-bit halves.
inline __m128i AddCost(__m128i sum, __m128i d) {
  return _mm_add_epi64(sum, _mm_sad_epu8(CostBytes(d), _mm_setzero_si128()));
}

// (a + b) >> 1 per byte: the rounding-up average, less one where the sum is odd.
inline __m128i FloorAverage(__m128i a, __m128i b) {
  return _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), _mm_set1_epi8(1)));
}

inline __m128i Abs16(__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v)); }

// The Paeth predictor of eight 16-bit lanes.
inline __m128i Paeth16(__m128i a, __m128i b, __m128i c) {
  const __m128i bc = _mm_sub_epi16(b, c), ac = _mm_sub_epi16(a, c);
  const __m128i pa = Abs16(bc), pb = Abs16(ac), pc = Abs16(_mm_add_epi16(bc, ac));
  const __m128i notA = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
  const __m128i notB = _mm_cmpgt_epi16(pb, pc);
  const __m128i bOrC = _mm_or_si128(_mm_and_si128(notB, c), _mm_andnot_si128(notB, b));
  return _mm_or_si128(_mm_and_si128(notA, bOrC), _mm_andnot_si128(notA, a));
}

inline __m128i PaethBytes(__m128i a, __m128i b, __m128i c) {
  const __m128i z = _mm_setzero_si128();
  const __m128i lo = Paeth16(_mm_unpacklo_epi8(a, z), _mm_unpacklo_epi8(b, z), _mm_unpacklo_epi8(c, z));
  const __m128i hi = Paeth16(_mm_unpackhi_epi8(a, z), _mm_unpackhi_epi8(b, z), _mm_unpackhi_epi8(c, z));
  return _mm_packus_epi16(lo, hi);
}

// The filtered lanes at byte i >= kBpp of the row.
struct Lanes {
  __m128i x, a, b, c;
  Lanes(const std::uint8_t* cur, const std::uint8_t* prev, std::size_t i)
      : x(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cur + i))),
        a(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cur + i - kBpp))),
        b(_mm_loadu_si128(reinterpret_cast<const __m128i*>(prev + i))),
        c(_mm_loadu_si128(reinterpret_cast<const __m128i*>(prev + i - kBpp))) {}
  __m128i Filtered(int filter) const {
    switch (filter) {
      case 0: return x;
      case 1: return _mm_sub_epi8(x, a);
      case 2: return _mm_sub_epi8(x, b);
      case 3: return _mm_sub_epi8(x, FloorAverage(a, b));
      default: return _mm_sub_epi8(x, PaethBytes(a, b, c));
    }
  }
};

// The bytes the vector loops leave to the scalar code at the end of a row.
std::size_t VectorEnd(std::size_t n) { return n < kBpp + kLanes ? kBpp : kBpp + (n - kBpp) / kLanes * kLanes; }

void FilterRowBody(int filter, const std::uint8_t* cur, const std::uint8_t* prev, std::size_t n, std::uint8_t* o) {
  FilterRowScalar(filter, cur, prev, 0, kBpp, o);
  const std::size_t end = VectorEnd(n);
  for (std::size_t i = kBpp; i < end; i += kLanes)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o + i), Lanes(cur, prev, i).Filtered(filter));
  FilterRowScalar(filter, cur, prev, end, n, o);
}

void RowCosts(const std::uint8_t* cur, const std::uint8_t* prev, std::size_t n, std::uint64_t cost[5]) {
  AddCostsScalar(cur, prev, 0, kBpp, cost);
  const std::size_t end = VectorEnd(n);
  __m128i sum[5] = {};
  for (std::size_t i = kBpp; i < end; i += kLanes) {
    const Lanes l(cur, prev, i);
    for (int f = 0; f < 5; ++f) sum[f] = AddCost(sum[f], l.Filtered(f));
  }
  for (int f = 0; f < 5; ++f) {
    alignas(16) std::uint64_t halves[2];
    _mm_store_si128(reinterpret_cast<__m128i*>(halves), sum[f]);
    cost[f] += halves[0] + halves[1];
  }
  AddCostsScalar(cur, prev, end, n, cost);
}

#else

void FilterRowBody(int filter, const std::uint8_t* cur, const std::uint8_t* prev, std::size_t n, std::uint8_t* o) {
  FilterRowScalar(filter, cur, prev, 0, n, o);
}

void RowCosts(const std::uint8_t* cur, const std::uint8_t* prev, std::size_t n, std::uint64_t cost[5]) {
  AddCostsScalar(cur, prev, 0, n, cost);
}

#endif

void FilterRow(int filter, const std::uint8_t* cur, const std::uint8_t* prev, std::size_t n, std::uint8_t* out) {
  out[0] = std::uint8_t(filter);
  if (filter == 0) {
    std::memcpy(out + 1, cur, n);
  } else {
    FilterRowBody(filter, cur, prev, n, out + 1);
  }
}

// The filter of least cost for one row (the lowest on a tie).
int ChooseFilter(const std::uint8_t* cur, const std::uint8_t* prev, std::size_t n) {
  std::uint64_t cost[5] = {};
  RowCosts(cur, prev, n, cost);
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
    const bool blank = AllZero(cur, n);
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
