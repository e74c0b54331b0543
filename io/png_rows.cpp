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

// Bytes [from, to) of the row filtered, kBpp <= from <= to <= n.
void FilterBetween(int filter, const std::uint8_t* cur, const std::uint8_t* prev, std::size_t from, std::size_t to,
                   std::uint8_t* o) {
  const std::size_t end = to - from < kLanes ? from : from + (to - from) / kLanes * kLanes;
  for (std::size_t i = from; i < end; i += kLanes)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o + i), Lanes(cur, prev, i).Filtered(filter));
  FilterRowScalar(filter, cur, prev, end, to, o);
}

// The five estimates over bytes [from, to), kBpp <= from <= to <= n.
void AddCostsBetween(const std::uint8_t* cur, const std::uint8_t* prev, std::size_t from, std::size_t to,
                     std::uint64_t cost[5]) {
  const std::size_t end = to - from < kLanes ? from : from + (to - from) / kLanes * kLanes;
  __m128i sum[5] = {};
  for (std::size_t i = from; i < end; i += kLanes) {
    const Lanes l(cur, prev, i);
    for (int f = 0; f < 5; ++f) sum[f] = AddCost(sum[f], l.Filtered(f));
  }
  for (int f = 0; f < 5; ++f) {
    alignas(16) std::uint64_t halves[2];
    _mm_store_si128(reinterpret_cast<__m128i*>(halves), sum[f]);
    cost[f] += halves[0] + halves[1];
  }
  AddCostsScalar(cur, prev, end, to, cost);
}

// The unfiltered estimate alone over bytes [from, to).
std::uint64_t UnfilteredCost(const std::uint8_t* cur, std::size_t from, std::size_t to) {
  const std::size_t end = to - from < kLanes ? from : from + (to - from) / kLanes * kLanes;
  __m128i sum = _mm_setzero_si128();
  for (std::size_t i = from; i < end; i += kLanes)
    sum = AddCost(sum, _mm_loadu_si128(reinterpret_cast<const __m128i*>(cur + i)));
  alignas(16) std::uint64_t halves[2];
  _mm_store_si128(reinterpret_cast<__m128i*>(halves), sum);
  std::uint64_t total = halves[0] + halves[1];
  for (std::size_t i = end; i < to; ++i) total += Cost(cur[i]);
  return total;
}

// Whether the 16 bytes at i are all flat (see FlatSpan).
inline bool FlatLanes(const std::uint8_t* cur, const std::uint8_t* prev, std::size_t i) {
  const Lanes l(cur, prev, i);
  const __m128i eq = _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(l.x, l.a), _mm_cmpeq_epi8(l.x, l.b)),
                                   _mm_cmpeq_epi8(l.a, l.c));
  return _mm_movemask_epi8(eq) == 0xFFFF;
}

#endif

// A byte i >= kBpp is flat when it, its left neighbour and the two above them are one value:
// filters 1 to 4 predict it exactly, so it adds nothing to their estimates and only its own
// distance from 0 to filter 0's. [lo, hi) holds every byte past the first pixel that is not flat
// (lo == hi when none is); the bytes around it are flat.
inline bool FlatByte(const std::uint8_t* cur, const std::uint8_t* prev, std::size_t i) {
  return cur[i] == cur[i - kBpp] && cur[i] == prev[i] && cur[i - kBpp] == prev[i - kBpp];
}

void FlatSpan(const std::uint8_t* cur, const std::uint8_t* prev, std::size_t n, std::size_t& lo, std::size_t& hi) {
  lo = kBpp;
#if defined(__SSE2__)
  while (lo + kLanes <= n && FlatLanes(cur, prev, lo)) lo += kLanes;
#endif
  while (lo < n && FlatByte(cur, prev, lo)) ++lo;
  hi = n;
  if (lo == n) return;
#if defined(__SSE2__)
  while (hi > lo + kLanes && FlatLanes(cur, prev, hi - kLanes)) hi -= kLanes;
#endif
  while (hi > lo + 1 && FlatByte(cur, prev, hi - 1)) --hi;
}

#if !defined(__SSE2__)

void FilterBetween(int filter, const std::uint8_t* cur, const std::uint8_t* prev, std::size_t from, std::size_t to,
                   std::uint8_t* o) {
  FilterRowScalar(filter, cur, prev, from, to, o);
}

void AddCostsBetween(const std::uint8_t* cur, const std::uint8_t* prev, std::size_t from, std::size_t to,
                     std::uint64_t cost[5]) {
  AddCostsScalar(cur, prev, from, to, cost);
}

std::uint64_t UnfilteredCost(const std::uint8_t* cur, std::size_t from, std::size_t to) {
  std::uint64_t total = 0;
  for (std::size_t i = from; i < to; ++i) total += Cost(cur[i]);
  return total;
}

#endif

// The filter of least cost for one row (the lowest on a tie), and the span FlatSpan gives. The
// flat bytes count toward filter 0 only, so the sums are the same as over every byte one by one.
int ChooseFilter(const std::uint8_t* cur, const std::uint8_t* prev, std::size_t n, std::size_t& lo, std::size_t& hi) {
  FlatSpan(cur, prev, n, lo, hi);
  std::uint64_t cost[5] = {};
  AddCostsScalar(cur, prev, 0, kBpp, cost);
  cost[0] += UnfilteredCost(cur, kBpp, lo) + UnfilteredCost(cur, hi, n);
  AddCostsBetween(cur, prev, lo, hi, cost);
  int best = 0;
  for (int f = 1; f < 5; ++f)
    if (cost[f] < cost[best]) best = f;
  return best;
}

// The filter byte and the filtered row; filters 1 to 4 give 0 on the flat bytes outside [lo, hi).
void FilterRow(int filter, const std::uint8_t* cur, const std::uint8_t* prev, std::size_t n, std::size_t lo,
               std::size_t hi, std::uint8_t* out) {
  out[0] = std::uint8_t(filter);
  std::uint8_t* o = out + 1;
  if (filter == 0) {
    std::memcpy(o, cur, n);
    return;
  }
  FilterRowScalar(filter, cur, prev, 0, std::min(kBpp, n), o);
  if (n <= kBpp) return;
  std::memset(o + kBpp, 0, lo - kBpp);
  FilterBetween(filter, cur, prev, lo, hi, o);
  std::memset(o + hi, 0, n - hi);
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
    if (filters == PngRowFilters::kNone) {
      FilterRow(0, cur, prev, n, n, n, row);
      continue;
    }
    // A row the same as the one above (the paper between drawings) costs 0 with filter 2 alone: its
    // unfiltered bytes are not all 0 (it is not blank), nor its filter-1 bytes (the first pixel
    // is not 0, or the row would repeat it to its end and be blank).
    if (y > 0 && std::memcmp(cur, prev, n) == 0) {
      row[0] = 2;
      std::memset(row + 1, 0, n);
      continue;
    }
    std::size_t lo = 0, hi = 0;
    const int filter = ChooseFilter(cur, prev, n, lo, hi);
    FilterRow(filter, cur, prev, n, lo, hi, row);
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
