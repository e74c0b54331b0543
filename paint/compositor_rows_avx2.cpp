// The compositor kernels eight pixels at a time on AVX2, chosen at run time. Same bytes as the
// SSE2 build. Only GCC on 64-bit non-Windows builds it: every header is included before the
// target switch so no shared inline code is compiled for AVX2, and Windows is left out because
// GCC there does not align the stack for 32-byte spills.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "model/ids.h"
#include "model/layer.h"
#include "paint/compositor.h"
#include "paint/compositor_rows.h"

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && !defined(_WIN32)
#define VELMO_ROWS_AVX2 1
#include <immintrin.h>
#pragma GCC push_options
#pragma GCC target("avx2")

#include "paint/compositor_kernels.h"

namespace velmo {
namespace {

struct Avx2Lanes {
  using F = __m256;
  using I = __m256i;
  static constexpr int kPixels = 8;
  static I Load(const std::uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
  static void Store(std::uint8_t* p, I v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
  static F SetF(float v) { return _mm256_set1_ps(v); }
  static I SetI(std::int32_t v) { return _mm256_set1_epi32(v); }
  static F Add(F a, F b) { return _mm256_add_ps(a, b); }
  static F Sub(F a, F b) { return _mm256_sub_ps(a, b); }
  static F Mul(F a, F b) { return _mm256_mul_ps(a, b); }
  static F Div(F a, F b) { return _mm256_div_ps(a, b); }
  static F Min(F a, F b) { return _mm256_min_ps(a, b); }
  static F Max(F a, F b) { return _mm256_max_ps(a, b); }
  static F CmpGt(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_GT_OQ); }
  static F CmpLt(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_LT_OQ); }
  static F CmpLe(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_LE_OQ); }
  static F And(F a, F b) { return _mm256_and_ps(a, b); }
  static F AndNot(F a, F b) { return _mm256_andnot_ps(a, b); }
  static F Or(F a, F b) { return _mm256_or_ps(a, b); }
  static I AndI(I a, I b) { return _mm256_and_si256(a, b); }
  static I OrI(I a, I b) { return _mm256_or_si256(a, b); }
  static I AndNotI(I a, I b) { return _mm256_andnot_si256(a, b); }
  static I CmpEqI(I a, I b) { return _mm256_cmpeq_epi32(a, b); }
  template <int kBits>
  static I Srl(I v) { return _mm256_srli_epi32(v, kBits); }
  template <int kBits>
  static I Sll(I v) { return _mm256_slli_epi32(v, kBits); }
  static F ToFloat(I v) { return _mm256_cvtepi32_ps(v); }
  static I Trunc(F v) { return _mm256_cvttps_epi32(v); }
  static I AsInt(F v) { return _mm256_castps_si256(v); }
  static I Alpha(I px) { return _mm256_and_si256(px, _mm256_set1_epi32(std::int32_t(0xFF000000u))); }
  static bool AllTransparent(I px) { return _mm256_testz_si256(Alpha(px), Alpha(px)) != 0; }
  static bool AllOpaque(I px) {
    const I a = _mm256_set1_epi32(std::int32_t(0xFF000000u));
    return unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi32(Alpha(px), a))) == 0xFFFFFFFFu;
  }
  static bool Any(F mask) { return _mm256_movemask_ps(mask) != 0; }
  // (swatch channel * a + 127) / 255, and alpha (255 * a + 127) / 255 = a.
  static I TintAll(I s, std::uint32_t rgba) {
    const I zero = _mm256_setzero_si256();
    const I colour = _mm256_unpacklo_epi8(_mm256_set1_epi32(std::int32_t(rgba | 0xFF000000u)), zero);
    auto pair = [&](I s16) {
      const I a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s16, 0xFF), 0xFF);
      const I t = _mm256_add_epi16(_mm256_mullo_epi16(colour, a), _mm256_set1_epi16(127));
      return _mm256_srli_epi16(_mm256_mulhi_epu16(t, _mm256_set1_epi16(std::int16_t(0x8081))), 7);
    };
    return _mm256_packus_epi16(pair(_mm256_unpacklo_epi8(s, zero)), pair(_mm256_unpackhi_epi8(s, zero)));
  }
  // c + ((255 - a) * d + 127) / 255 per channel, saturated; transparent sources keep d. The
  // unpacks and packs stay within 128-bit halves, so pixels return to their places.
  static I OpaqueNormal(I s, I d) {
    const I zero = _mm256_setzero_si256();
    const I full = _mm256_set1_epi16(255), half = _mm256_set1_epi16(127);
    const I div255 = _mm256_set1_epi16(std::int16_t(0x8081));
    auto pair = [&](I s16, I d16) {
      const I a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s16, 0xFF), 0xFF);
      const I t = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(full, a), d16), half);
      return _mm256_srli_epi16(_mm256_mulhi_epu16(t, div255), 7);  // t / 255 for t <= 65535
    };
    const I lo = pair(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero));
    const I hi = pair(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero));
    const I out = _mm256_adds_epu8(s, _mm256_packus_epi16(lo, hi));
    const I bare = _mm256_cmpeq_epi32(Alpha(s), zero);
    return _mm256_or_si256(_mm256_and_si256(bare, d), _mm256_andnot_si256(bare, out));
  }
};

void RowAvx2(const LayerPlan& plan, const Palette& palette, std::size_t rowOffset, std::int32_t x0, std::int32_t x1,
             std::uint8_t* dstRow) {
  Kernels<Avx2Lanes>::Row(plan, palette, rowOffset, x0, x1, dstRow);
}

}  // namespace
}  // namespace velmo

#pragma GCC pop_options
#endif

namespace velmo {

bool RowsAvx2Available() {
#if VELMO_ROWS_AVX2
  static const bool available = __builtin_cpu_supports("avx2");
  return available;
#else
  return false;
#endif
}

void BlendLayerRowAvx2(const LayerPlan& plan, const Palette& palette, std::size_t rowOffset, std::int32_t x0,
                       std::int32_t x1, std::uint8_t* dstRow) {
#if VELMO_ROWS_AVX2
  RowAvx2(plan, palette, rowOffset, x0, x1, dstRow);
#else
  (void)plan, (void)palette, (void)rowOffset, (void)x0, (void)x1, (void)dstRow;
#endif
}

}  // namespace velmo
