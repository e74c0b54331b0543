/*
 * Blends one layer onto an inclusive span of a target row, through a choice of kernels that take
 * the same arguments. BlendSpanScalar works a pixel at a time: it skips empty pixels, scales
 * opacity by the clip base, applies the swatch tint and hands the result to BlendPixel. SseLanes
 * supplies four-pixel operations to the Kernels template. BlendLayerRow picks the kernel itself,
 * AVX2 first and otherwise the build's default, while BlendLayerRowWith runs the one its caller
 * names.
 */
#include "paint/compositor_rows.h"

// Sections: scalar span (any processor) | four-pixel SSE2 lanes | dispatch. The kernels are in
// compositor_kernels.h; an eight-pixel AVX2 build of them is in compositor_rows_avx2.cpp.

#include <cstring>

#include "model/ids.h"
#include "model/layer.h"
#include "paint/compositor.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define VELMO_ROWS_SSE2 1
#include "paint/compositor_kernels.h"
#endif

namespace velmo {
namespace {

// ---- Scalar span (any processor) ----

void BlendSpanScalar(const LayerPlan& plan, const Palette& palette, std::size_t rowOffset,
                                      std::int32_t x0, std::int32_t x1, std::uint8_t* dstRow) {
  // rowOffset counts pixels, so the four-byte planes scale it by 4 while the 16-bit id plane adds
  // it as it is.
  const std::uint8_t* src = plan.source + rowOffset * 4;
  const std::uint8_t* base = plan.base ? plan.base + rowOffset * 4 : nullptr;
  const std::uint16_t* ids = plan.plane ? plan.plane + rowOffset : nullptr;
  // A mode outside kBlendMultiply..kBlendColor becomes kBlendNormal once here, before the pixel
  // loop.
  const std::int32_t mode = plan.blend >= kBlendMultiply && plan.blend <= kBlendColor ? plan.blend : kBlendNormal;
  SwatchLookup swatches(palette);
  for (std::int32_t x = x0; x <= x1; ++x) {
    const std::uint8_t* sp = src + std::size_t(x) * 4;
    if (sp[3] == 0) continue;
    float o = plan.opacity;
    if (base != nullptr) {
      const std::uint8_t ba = base[std::size_t(x) * 4 + 3];
      if (ba == 0) continue;
      // The base's alpha scales the layer: opacity 0.5 over base alpha 51 gives 0.5 * 0.2 = 0.1.
      o = plan.opacity * (float(ba) / 255.0f);
    }
    std::uint8_t tinted[4];
    std::uint32_t rgba;
    // A pixel keeps its own colour when it has no swatch id or the palette lookup fails. The tint
    // goes into a local buffer because the layer's source is read-only here.
    if (ids != nullptr && ids[x] != kStoredNoSwatch && swatches.Find(SwatchFromStored(ids[x]), rgba)) {
      TintPixel(sp, rgba, tinted);
      sp = tinted;
    }
    BlendPixel(sp, dstRow + std::size_t(x) * 4, o, mode);
  }
}

#if VELMO_ROWS_SSE2
constexpr RowKernel kDefaultKernel = RowKernel::kSse2;
#else
constexpr RowKernel kDefaultKernel = RowKernel::kScalar;
#endif

#if VELMO_ROWS_SSE2
// ---- Four-pixel SSE2 lanes ----

struct SseLanes {
  using F = __m128;
  using I = __m128i;
  static constexpr int kPixels = 4;
  static I Load(const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  static void Store(std::uint8_t* p, I v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
  static F SetF(float v) { return _mm_set1_ps(v); }
  static I SetI(std::int32_t v) { return _mm_set1_epi32(v); }
  static F Add(F a, F b) { return _mm_add_ps(a, b); }
  static F Sub(F a, F b) { return _mm_sub_ps(a, b); }
  static F Mul(F a, F b) { return _mm_mul_ps(a, b); }
  static F Div(F a, F b) { return _mm_div_ps(a, b); }
  static F Min(F a, F b) { return _mm_min_ps(a, b); }
  static F Max(F a, F b) { return _mm_max_ps(a, b); }
  // Comparisons give a lane of all ones where true and all zeros where false, ready to select with
  // through And, AndNot and Or.
  static F CmpGt(F a, F b) { return _mm_cmpgt_ps(a, b); }
  static F CmpLt(F a, F b) { return _mm_cmplt_ps(a, b); }
  static F CmpLe(F a, F b) { return _mm_cmple_ps(a, b); }
  static F And(F a, F b) { return _mm_and_ps(a, b); }
  // The first operand is the one inverted, (~a) & b, so swapping the arguments changes the result.
  static F AndNot(F a, F b) { return _mm_andnot_ps(a, b); }
  static F Or(F a, F b) { return _mm_or_ps(a, b); }
  static I AndI(I a, I b) { return _mm_and_si128(a, b); }
  static I OrI(I a, I b) { return _mm_or_si128(a, b); }
  static I AndNotI(I a, I b) { return _mm_andnot_si128(a, b); }
  static I CmpEqI(I a, I b) { return _mm_cmpeq_epi32(a, b); }
  template <int kBits>
  static I Srl(I v) { return _mm_srli_epi32(v, kBits); }
  template <int kBits>
  static I Sll(I v) { return _mm_slli_epi32(v, kBits); }
  static F ToFloat(I v) { return _mm_cvtepi32_ps(v); }
  static I Trunc(F v) { return _mm_cvttps_epi32(v); }
  static I AsInt(F v) { return _mm_castps_si128(v); }
  // Alpha is byte 3 of a pixel in memory, which is the top byte of a little-endian 32-bit lane.
  static I Alpha(I px) { return _mm_and_si128(px, _mm_set1_epi32(std::int32_t(0xFF000000u))); }
  // The byte mask has 16 bits, so 0xFFFF means the compare held in all four pixels.
  static bool AllTransparent(I px) { return _mm_movemask_epi8(_mm_cmpeq_epi32(Alpha(px), _mm_setzero_si128())) == 0xFFFF; }
  static bool AllOpaque(I px) {
    return _mm_movemask_epi8(_mm_cmpeq_epi32(Alpha(px), _mm_set1_epi32(std::int32_t(0xFF000000u)))) == 0xFFFF;
  }
  static bool Any(F mask) { return _mm_movemask_ps(mask) != 0; }
  // (swatch channel * a + 127) / 255, and alpha (255 * a + 127) / 255 = a.
  static I TintAll(I s, std::uint32_t rgba) {
    const I zero = _mm_setzero_si128();
    const I colour = _mm_unpacklo_epi8(_mm_set1_epi32(std::int32_t(rgba | 0xFF000000u)), zero);
    auto pair = [&](I s16) {
      // Shuffle 0xFF copies word 3, the alpha, over all four words of a pixel. The register holds
      // two pixels, hence one shuffle for the low half and one for the high.
      const I a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, 0xFF), 0xFF);
      // The largest sum, 255 * 255 + 127 = 65152, still fits an unsigned 16-bit word.
      const I t = _mm_add_epi16(_mm_mullo_epi16(colour, a), _mm_set1_epi16(127));
      // Multiplying by 0x8081 and shifting right by 16 + 7 bits divides by 255: swatch 200 at
      // alpha 128 gives t = 25727 and the result 100.
      return _mm_srli_epi16(_mm_mulhi_epu16(t, _mm_set1_epi16(std::int16_t(0x8081))), 7);
    };
    return _mm_packus_epi16(pair(_mm_unpacklo_epi8(s, zero)), pair(_mm_unpackhi_epi8(s, zero)));
  }
  // c + ((255 - a) * d + 127) / 255 per channel, saturated; transparent sources keep d.
  static I OpaqueNormal(I s, I d) {
    const I zero = _mm_setzero_si128();
    const I full = _mm_set1_epi16(255), half = _mm_set1_epi16(127);
    const I div255 = _mm_set1_epi16(std::int16_t(0x8081));
    auto pair = [&](I s16, I d16) {
      const I a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, 0xFF), 0xFF);
      // At source alpha 128, a target channel of 200 gives 127 * 200 + 127 = 25527, which divides
      // to 100.
      const I t = _mm_add_epi16(_mm_mullo_epi16(_mm_sub_epi16(full, a), d16), half);
      return _mm_srli_epi16(_mm_mulhi_epu16(t, div255), 7);  // t / 255 for t <= 65535
    };
    const I lo = pair(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
    const I hi = pair(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
    const I out = _mm_adds_epu8(s, _mm_packus_epi16(lo, hi));
    // A source pixel of zero alpha can still carry colour bytes, which the add above would put
    // into the target; the mask restores d there.
    const I bare = _mm_cmpeq_epi32(Alpha(s), zero);
    return _mm_or_si128(_mm_and_si128(bare, d), _mm_andnot_si128(bare, out));
  }
};
#endif

}  // namespace

bool RowKernelAvailable(RowKernel kernel) {
  switch (kernel) {
    case RowKernel::kScalar: return true;
#if VELMO_ROWS_SSE2
    case RowKernel::kSse2: return true;
#endif
    case RowKernel::kAvx2: return RowsAvx2Available();
    default: return false;
  }
}

void BlendLayerRowWith(RowKernel kernel, const LayerPlan& plan, const Palette& palette, std::size_t rowOffset,
                       std::int32_t x0, std::int32_t x1, std::uint8_t* dstRow) {
  // The availability test has to come before the switch, since AVX2 instructions fault on a
  // processor without them.
  if (x1 < x0 || !RowKernelAvailable(kernel)) return;
  switch (kernel) {
    case RowKernel::kScalar: BlendSpanScalar(plan, palette, rowOffset, x0, x1, dstRow); break;
#if VELMO_ROWS_SSE2
    case RowKernel::kSse2: Kernels<SseLanes>::Row(plan, palette, rowOffset, x0, x1, dstRow); break;
#endif
    case RowKernel::kAvx2: BlendLayerRowAvx2(plan, palette, rowOffset, x0, x1, dstRow); break;
    default: break;
  }
}

void BlendLayerRow(const LayerPlan& plan, const Palette& palette, std::size_t rowOffset, std::int32_t x0,
                   std::int32_t x1, std::uint8_t* dstRow) {
  if (x1 < x0) return;
  // AVX2 is called directly because its availability has just been tested; the fallback is a
  // kernel compiled into this build.
  if (RowsAvx2Available())
    BlendLayerRowAvx2(plan, palette, rowOffset, x0, x1, dstRow);
  else
    BlendLayerRowWith(kDefaultKernel, plan, palette, rowOffset, x0, x1, dstRow);
}

}  // namespace velmo
