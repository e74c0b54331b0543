#pragma once
// The compositor's pixel kernels, written once over a lane set L (SSE2: four pixels per
// register, AVX2: eight) and included only by compositor_rows*.cpp, each of which supplies its
// own L inside an anonymous namespace, so no instruction set leaks into another file's code.
//
// A register holds one channel of L::kPixels pixels. The kernels run BlendPixel's IEEE
// operations in BlendPixel's order (no contraction), so every byte equals the scalar formula's.
// Normal layers at full opacity take an integer form that equals it exactly:
// c + ((255 - a) * d + 127) / 255, saturated, which the compositor tests check for every byte.
//
// L supplies: F and I (float and 32-bit integer registers), kPixels, Load, Store, SetF, SetI,
// Add, Sub, Mul, Div, Min, Max, CmpGt, CmpLt, CmpLe, And, AndNot, Or (on F), AndI, OrI,
// AndNotI, CmpEqI, Srl<n>, Sll<n>, ToFloat, Trunc, AsInt, Any (a compare mask with a lane set),
// AllTransparent, AllOpaque, OpaqueNormal (the integer form above) and TintAll (every pixel
// recoloured to one swatch at its own alpha, as TintPixel does).

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "model/ids.h"
#include "model/layer.h"
#include "paint/compositor.h"
#include "paint/compositor_rows.h"

namespace velmo {
namespace {

template <class L>
struct Kernels {
  using F = typename L::F;
  using I = typename L::I;
  static constexpr int kPixels = L::kPixels;

  static F Select(F mask, F yes, F no) { return L::Or(L::And(mask, yes), L::AndNot(mask, no)); }

  // Byte channel at `shift` as c / 255, the float division BlendPixel does, without dividing:
  // c * hi is exact (hi has 9 significant bits) and adding c * lo rounds once to the quotient
  // for every c in 0..255.
  template <int kShift>
  static F Unit(I px) {
    I c = L::template Srl<kShift>(px);
    if constexpr (kShift < 24) c = L::AndI(c, L::SetI(0xFF));
    const F v = L::ToFloat(c);
    return L::Add(L::Mul(v, L::SetF(0x1.01p-8f)), L::Mul(v, L::SetF(0x1.010102p-24f)));
  }

  // 0 for v <= 0 (and NaN), 255 for v >= 1, else trunc(v * 255 + 0.5): BlendPixel's ToByte.
  static I ToBytes(F v) {
    const F clamped = L::Min(L::Max(v, L::SetF(0.0f)), L::SetF(1.0f));
    return L::Trunc(L::Add(L::Mul(clamped, L::SetF(255.0f)), L::SetF(0.5f)));
  }

  static F Lum(const F v[3]) {
    return L::Add(L::Add(L::Mul(L::SetF(0.3f), v[0]), L::Mul(L::SetF(0.59f), v[1])), L::Mul(L::SetF(0.11f), v[2]));
  }

  // ApplyBlendMode on straight colour.
  template <std::int32_t kMode>
  static void ApplyMode(F cs[3], const F cb[3]) {
    const F one = L::SetF(1.0f);
    if constexpr (kMode == kBlendMultiply) {
      for (int i = 0; i < 3; ++i) cs[i] = L::Mul(cs[i], cb[i]);
    } else if constexpr (kMode == kBlendScreen) {
      for (int i = 0; i < 3; ++i) cs[i] = L::Sub(L::Add(cs[i], cb[i]), L::Mul(cs[i], cb[i]));
    } else if constexpr (kMode == kBlendAdd) {
      for (int i = 0; i < 3; ++i) cs[i] = L::Min(L::Add(cs[i], cb[i]), one);
    } else if constexpr (kMode == kBlendOverlay) {
      const F two = L::SetF(2.0f);
      for (int i = 0; i < 3; ++i) {
        const F low = L::Mul(L::Mul(two, cs[i]), cb[i]);
        const F high = L::Sub(one, L::Mul(L::Mul(two, L::Sub(one, cb[i])), L::Sub(one, cs[i])));
        cs[i] = Select(L::CmpLe(cb[i], L::SetF(0.5f)), low, high);
      }
    } else if constexpr (kMode == kBlendColor) {
      const F l = Lum(cb);
      const F shift = L::Sub(l, Lum(cs));
      F k[3];
      for (int i = 0; i < 3; ++i) k[i] = L::Add(cs[i], shift);
      // Min and max of finite values; the clips use them from before either clip.
      const F n = L::Min(L::Min(k[0], k[1]), k[2]);
      const F x = L::Max(L::Max(k[0], k[1]), k[2]);
      const F zero = L::SetF(0.0f);
      const F lowSpan = L::Sub(l, n), highSpan = L::Sub(x, l);
      const F lift = L::And(L::CmpLt(n, zero), L::CmpGt(lowSpan, zero));
      if (L::Any(lift))
        for (int i = 0; i < 3; ++i) k[i] = Select(lift, L::Add(l, L::Div(L::Mul(L::Sub(k[i], l), l), lowSpan)), k[i]);
      const F drop = L::And(L::CmpGt(x, one), L::CmpGt(highSpan, zero));
      const F room = L::Sub(one, l);
      if (L::Any(drop))
        for (int i = 0; i < 3; ++i)
          k[i] = Select(drop, L::Add(l, L::Div(L::Mul(L::Sub(k[i], l), room), highSpan)), k[i]);
      for (int i = 0; i < 3; ++i) cs[i] = k[i];
    }
  }

  // BlendPixel on a group: o is the layer opacity, times base alpha / 255 when masked.
  template <std::int32_t kMode, bool kMasked>
  static I BlendFloat(I s, I d, I base, F opacity) {
    F o = opacity;
    if constexpr (kMasked) o = L::Mul(opacity, Unit<24>(base));
    const F zero = L::SetF(0.0f), one = L::SetF(1.0f);
    const F as = L::Mul(Unit<24>(s), o);
    const F da = Unit<24>(d);
    F sc[3] = {L::Mul(Unit<0>(s), o), L::Mul(Unit<8>(s), o), L::Mul(Unit<16>(s), o)};
    const F dc[3] = {Unit<0>(d), Unit<8>(d), Unit<16>(d)};
    F contribution[3] = {sc[0], sc[1], sc[2]};
    if constexpr (kMode != kBlendNormal) {
      const F hasAlpha = L::CmpGt(da, zero);
      F cs[3], cb[3], b[3];
      for (int i = 0; i < 3; ++i) {
        cs[i] = L::Div(sc[i], as);  // lanes with as = 0 are dropped below
        cb[i] = L::And(hasAlpha, L::Div(dc[i], da));
        b[i] = cs[i];
      }
      ApplyMode<kMode>(b, cb);
      const F bare = L::Sub(one, da);
      for (int i = 0; i < 3; ++i) contribution[i] = L::Mul(L::Add(L::Mul(bare, cs[i]), L::Mul(da, b[i])), as);
    }
    const F keep = L::Sub(one, as);
    I out = L::template Sll<24>(ToBytes(L::Add(L::Mul(keep, da), as)));
    out = L::OrI(out, ToBytes(L::Add(L::Mul(keep, dc[0]), contribution[0])));
    out = L::OrI(out, L::template Sll<8>(ToBytes(L::Add(L::Mul(keep, dc[1]), contribution[1]))));
    out = L::OrI(out, L::template Sll<16>(ToBytes(L::Add(L::Mul(keep, dc[2]), contribution[2]))));
    const I blended = L::AsInt(L::CmpGt(as, zero));
    return L::OrI(L::AndI(blended, out), L::AndNotI(blended, d));
  }

  // Swatch colours for the indexed pixels of a group (stored ids), looked up like the scalar path.
  static I Tint(I s, const std::uint16_t* ids, SwatchLookup& swatches) {
    bool any = false, same = true;
    for (int k = 0; k < kPixels; ++k) {
      any |= ids[k] != kStoredNoSwatch;
      same &= ids[k] == ids[0];
    }
    if (!any) return s;
    if (same) {  // one swatch over the group, as inside a filled area; transparent lanes drop out later
      std::uint32_t rgba;
      return swatches.Find(SwatchFromStored(ids[0]), rgba) ? L::TintAll(s, rgba) : s;
    }
    alignas(kPixels * 4) std::uint8_t px[kPixels * 4];
    L::Store(px, s);
    for (int k = 0; k < kPixels; ++k) {
      std::uint32_t rgba;
      if (ids[k] != kStoredNoSwatch && px[4 * k + 3] != 0 && swatches.Find(SwatchFromStored(ids[k]), rgba))
        TintPixel(px + 4 * k, rgba, px + 4 * k);
    }
    return L::Load(px);
  }

  template <std::int32_t kMode, bool kMasked, bool kOpaqueNormal>
  static void Span(const LayerPlan& plan, const Palette& palette, std::size_t rowOffset, std::int32_t x0,
                   std::int32_t x1, std::uint8_t* dstRow) {
    const std::uint8_t* src = plan.source + rowOffset * 4;
    const std::uint8_t* base = kMasked ? plan.base + rowOffset * 4 : nullptr;
    const std::uint16_t* ids = plan.plane ? plan.plane + rowOffset : nullptr;
    SwatchLookup swatches(palette);
    const F opacity = L::SetF(plan.opacity);
    auto group = [&](const std::uint8_t* sp, const std::uint8_t* bp, const std::uint16_t* ip, std::uint8_t* dp) {
      I s = L::Load(sp);
      if (L::AllTransparent(s)) return;
      I b = L::SetI(0);
      if constexpr (kMasked) {
        b = L::Load(bp);
        if (L::AllTransparent(b)) return;
      }
      if (ip != nullptr) s = Tint(s, ip, swatches);
      if constexpr (kOpaqueNormal && kMasked) {
        // Under an opaque base the opacity is exactly 1 and the integer form holds.
        if (!L::AllOpaque(b))
          L::Store(dp, BlendFloat<kMode, kMasked>(s, L::Load(dp), b, opacity));
        else
          L::Store(dp, L::AllOpaque(s) ? s : L::OpaqueNormal(s, L::Load(dp)));
      } else if constexpr (kOpaqueNormal) {
        L::Store(dp, L::AllOpaque(s) ? s : L::OpaqueNormal(s, L::Load(dp)));
      } else {
        L::Store(dp, BlendFloat<kMode, kMasked>(s, L::Load(dp), b, opacity));
      }
    };
    constexpr std::int32_t kRun = 16;  // transparent runs are skipped this many pixels at a time
    std::int32_t x = x0;
    for (; x + kRun - 1 <= x1; x += kRun) {
      const std::uint8_t* sp = src + std::size_t(x) * 4;
      I any = L::Load(sp);
      for (int k = kPixels; k < kRun; k += kPixels) any = L::OrI(any, L::Load(sp + k * 4));
      if (L::AllTransparent(any)) continue;
      for (std::int32_t k = 0; k < kRun; k += kPixels) {
        const std::size_t at = std::size_t(x + k);
        group(src + at * 4, kMasked ? base + at * 4 : nullptr, ids ? ids + at : nullptr, dstRow + at * 4);
      }
    }
    for (; x + kPixels - 1 <= x1; x += kPixels) {
      const std::size_t at = std::size_t(x);
      group(src + at * 4, kMasked ? base + at * 4 : nullptr, ids ? ids + at : nullptr, dstRow + at * 4);
    }
    if (x > x1) return;
    // The last pixels go through a padded group; padding is transparent.
    const std::size_t n = std::size_t(x1 - x + 1), at = std::size_t(x);
    alignas(kPixels * 4) std::uint8_t s[kPixels * 4] = {}, b[kPixels * 4] = {}, d[kPixels * 4] = {};
    std::uint16_t i[kPixels] = {};  // kStoredNoSwatch
    std::memcpy(s, src + at * 4, n * 4);
    if (kMasked) std::memcpy(b, base + at * 4, n * 4);
    if (ids != nullptr) std::memcpy(i, ids + at, n * 2);
    std::memcpy(d, dstRow + at * 4, n * 4);
    group(s, b, ids ? i : nullptr, d);
    std::memcpy(dstRow + at * 4, d, n * 4);
  }

  template <std::int32_t kMode>
  static void SpanMode(const LayerPlan& plan, const Palette& palette, std::size_t rowOffset, std::int32_t x0,
                       std::int32_t x1, std::uint8_t* dstRow) {
    if (plan.base != nullptr && kMode == kBlendNormal && plan.opacity >= 1.0f)
      Span<kMode, true, true>(plan, palette, rowOffset, x0, x1, dstRow);
    else if (plan.base != nullptr)
      Span<kMode, true, false>(plan, palette, rowOffset, x0, x1, dstRow);
    else if (kMode == kBlendNormal && plan.opacity >= 1.0f)
      Span<kMode, false, true>(plan, palette, rowOffset, x0, x1, dstRow);
    else
      Span<kMode, false, false>(plan, palette, rowOffset, x0, x1, dstRow);
  }

  static void Row(const LayerPlan& plan, const Palette& palette, std::size_t rowOffset, std::int32_t x0,
                  std::int32_t x1, std::uint8_t* dstRow) {
    switch (plan.blend) {
      case kBlendMultiply: SpanMode<kBlendMultiply>(plan, palette, rowOffset, x0, x1, dstRow); break;
      case kBlendScreen: SpanMode<kBlendScreen>(plan, palette, rowOffset, x0, x1, dstRow); break;
      case kBlendAdd: SpanMode<kBlendAdd>(plan, palette, rowOffset, x0, x1, dstRow); break;
      case kBlendOverlay: SpanMode<kBlendOverlay>(plan, palette, rowOffset, x0, x1, dstRow); break;
      case kBlendColor: SpanMode<kBlendColor>(plan, palette, rowOffset, x0, x1, dstRow); break;
      default: SpanMode<kBlendNormal>(plan, palette, rowOffset, x0, x1, dstRow); break;  // like normal
    }
  }
};

}  // namespace
}  // namespace velmo
