/*
 * Stamps single brush dabs into images, as paint or as smudge. Both entry points reject unusable
 * input, clip the dab with DabFootprint, precompute its geometry with MakeShape and then pick one
 * of four template versions of the pixel loop, by whether a tip image and a paper texture are
 * present. PaintBox lays colour over the buffer at the weight that Weight returns. For a smudge,
 * the source area is first copied to scratch; SmudgeBox then blends the shifted copy into the
 * snapshot in place, so the next dab picks up pixels already smeared.
 */
#include "paint/dab.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "paint/brush_tip.h"

namespace velmo {
namespace {

std::uint8_t RoundByte(float v) {
  // trunc(v + 0.5) of a value already known to lie in 0..255.
  const float t = v + 0.5f;
  // The negated test also catches NaN, which becomes 0 instead of reaching the cast.
  if (!(t > 0.0f)) return 0;
  if (t >= 255.0f) return 255;
  return std::uint8_t(t);
}

// The footprint's weight at one pixel: tip or hardness ramp, then paper. Branches on the tip and
// the paper are decided once per dab by the template arguments.
struct Shape {
  // Both images stay owned by the caller's preset; null means the round hardness ramp for tip and
  // no texture for paper.
  const BrushTip* tip = nullptr;
  const BrushTip* paper = nullptr;
  // Centre and radius are in image pixels. core is the radius of full weight, invRamp the weight
  // lost per pixel beyond it, and ts the paper strength.
  float x = 0, y = 0, r = 0, inv2r = 0, core = 0, invRamp = 0, ts = 0, invScale = 1;
  bool ramp = false;
};

Shape MakeShape(const BrushPreset& preset, float x, float y, float r) {
  Shape s;
  s.x = x;
  s.y = y;
  s.r = r;
  s.inv2r = 1.0f / (2.0f * r);
  if (preset.tipImage != nullptr && !preset.tipImage->Empty()) s.tip = preset.tipImage;
  // Radius 10 at hardness 0.6 gives core 6 and invRamp 0.25, so a pixel 8 from the centre weighs 1
  // - 2 * 0.25 = 0.5. Hardness 1 leaves no ramp, and the flag avoids dividing by zero.
  s.core = r * preset.hardness;
  s.ramp = r - s.core > 0.0f;
  if (s.ramp) s.invRamp = 1.0f / (r - s.core);
  if (preset.textureImage != nullptr && !preset.textureImage->Empty() && preset.textureStrength > 0.0f) {
    s.paper = preset.textureImage;
    s.ts = std::min(preset.textureStrength, 1.0f);
    // A scale of 0.01 or less, or NaN, is read as 1, which keeps the division finite.
    s.invScale = 1.0f / (preset.textureScale > 0.01f ? preset.textureScale : 1.0f);
  }
  return s;
}

template <bool kTip, bool kPaper>
inline float Weight(const Shape& s, std::int32_t px, std::int32_t py) {
  // Weights are taken at pixel centres, so a dab at (10.5, 10.5) is centred on pixel (10, 10).
  const float cx = float(px) + 0.5f, cy = float(py) + 0.5f;
  float w;
  if constexpr (kTip) {
    // Maps the dab's square to 0..1 tip coordinates: s.x - r gives 0, s.x gives 0.5 and s.x + r
    // gives 1.
    w = SampleTip(*s.tip, (cx - s.x) * s.inv2r + 0.5f, (cy - s.y) * s.inv2r + 0.5f);
  } else {
    const float ddx = cx - s.x, ddy = cy - s.y;
    const float d = std::sqrt(ddx * ddx + ddy * ddy);
    if (!(d < s.r)) return 0.0f;
    w = 1.0f;
    if (d > s.core && s.ramp) w = 1.0f - (d - s.core) * s.invRamp;
  }
  if (!(w > 0.0f)) return 0.0f;
  // Paper is sampled by image position, not relative to the dab, so its grain stays in place from
  // dab to dab. At strength 0.25 a sample of 0 still leaves 0.75 of the weight.
  if constexpr (kPaper) w *= SamplePaper(*s.paper, cx * s.invScale, cy * s.invScale) * s.ts + (1.0f - s.ts);
  return w;
}

template <bool kTip, bool kPaper>
void PaintBox(Image& buffer, const Shape& s, const DabBox& box, BrushColor c, float gain) {
  const float cr = c.r, cg = c.g, cb = c.b;
  for (std::int32_t py = box.y0; py <= box.y1; ++py) {
    std::uint8_t* p = buffer.Row(py) + std::size_t(box.x0) * 4;
    for (std::int32_t px = box.x0; px <= box.x1; ++px, p += 4) {
      float w = Weight<kTip, kPaper>(s, px, py) * gain;
      if (!(w > 0.0f)) continue;
      if (w > 1.0f) w = 1.0f;  // a flow curve above 1 must not wrap the bytes
      const float keep = 1.0f - w;
      // The straight colour times w is premultiplied paint laid over what is there. On an empty
      // pixel, red 200 at w 0.25 stores 50 with alpha 64; a second such dab brings them to 88 and
      // 112.
      p[0] = RoundByte(cr * w + float(p[0]) * keep);
      p[1] = RoundByte(cg * w + float(p[1]) * keep);
      p[2] = RoundByte(cb * w + float(p[2]) * keep);
      p[3] = RoundByte(255.0f * w + float(p[3]) * keep);
    }
  }
}

template <bool kTip, bool kPaper>
void SmudgeBox(Image& snap, std::uint8_t* coverage, const std::uint8_t* scratch, std::int32_t scratchW,
               std::int32_t maxIx, std::int32_t maxIy, const Shape& s, const DabBox& box, float dx, float dy,
               std::int64_t sx, std::int64_t sy, float strength) {
  for (std::int32_t py = box.y0; py <= box.y1; ++py) {
    std::uint8_t* p = snap.Row(py) + std::size_t(box.x0) * 4;
    std::uint8_t* cov = coverage + std::size_t(py) * std::size_t(snap.width) + std::size_t(box.x0);
    // Finds where this row came from, in scratch coordinates; the + 1 is for the extra row scratch
    // holds before sy. Across, px 10 with dx 2.5 and sx 7 gives 1.5, halfway between snapshot
    // columns 7 and 8. Doubles keep the fraction when coordinates are large.
    const float fy = float(double(py) - double(dy) - double(sy) + 1.0);
    const float fly = std::floor(fy);
    // The limit is two short of the scratch height, so the row below, read through q1, is still
    // inside.
    const std::int32_t iy = std::int32_t(std::clamp(fly, 0.0f, float(maxIy)));
    const float ay = fy - fly;
    for (std::int32_t px = box.x0; px <= box.x1; ++px, p += 4, ++cov) {
      float w = Weight<kTip, kPaper>(s, px, py) * strength;
      if (!(w > 0.0f)) continue;
      if (w > 1.0f) w = 1.0f;
      const float fx = float(double(px) - double(dx) - double(sx) + 1.0);
      const float flx = std::floor(fx);
      const std::int32_t ix = std::int32_t(std::clamp(flx, 0.0f, float(maxIx)));
      const float ax = fx - flx;
      // Reading from scratch, not from snap, keeps pixels this dab has already changed out of its
      // later samples.
      const std::uint8_t* q0 = scratch + (std::size_t(iy) * std::size_t(scratchW) + std::size_t(ix)) * 4;
      const std::uint8_t* q1 = q0 + std::size_t(scratchW) * 4;
      for (int ch = 0; ch < 4; ++ch) {
        const float top = float(q0[ch]) + (float(q0[4 + ch]) - float(q0[ch])) * ax;
        const float bottom = float(q1[ch]) + (float(q1[4 + ch]) - float(q1[ch])) * ax;
        const float picked = top + (bottom - top) * ay;
        const float dst = float(p[ch]);
        p[ch] = RoundByte(dst + (picked - dst) * w);
      }
      // Coverage closes part of the gap to full on each dab and never falls: a stored 51 (0.2) at
      // w 0.5 becomes 0.6, stored as 153.
      const float cv = float(*cov) / 255.0f;
      *cov = RoundByte(((1.0f - cv) * w + cv) * 255.0f);
    }
  }
}

}  // namespace

std::int32_t SaturatingFloor(float v) {
  if (!(v == v)) return 0;
  const float f = std::floor(v);
  // 2147483520 is the largest float below 2^31. Converting a float beyond the int32 range is
  // undefined, so the limits are tested before the cast.
  if (f >= 2147483520.0f) return INT32_MAX;
  if (f <= -2147483648.0f) return INT32_MIN;
  return std::int32_t(f);
}

std::int32_t SaturatingCeil(float v) {
  if (!(v == v)) return 0;
  const float f = std::ceil(v);
  if (f >= 2147483520.0f) return INT32_MAX;
  if (f <= -2147483648.0f) return INT32_MIN;
  return std::int32_t(f);
}

DabBox DabFootprint(float x, float y, float r, std::int32_t width, std::int32_t height) {
  DabBox b;
  if (!(r > 0.0f) || width <= 0 || height <= 0) return b;
  // Only the near edges are raised to 0 and the far edges lowered to the last pixel, so a dab
  // wholly outside ends up with x1 < x0 or y1 < y0, which Empty reports.
  b.x0 = std::max(SaturatingFloor(x - r), 0);
  b.y0 = std::max(SaturatingFloor(y - r), 0);
  b.x1 = std::min(SaturatingCeil(x + r), width - 1);
  b.y1 = std::min(SaturatingCeil(y + r), height - 1);
  return b;
}

void StampDab(Image& buffer, const BrushPreset& preset, BrushColor colour, float x, float y, float radius,
              float strength) {
  if (!(radius > 0.0f) || !(strength > 0.0f) || buffer.Empty()) return;
  // The saturating helpers turn NaN into 0, which would place a box at the image's edge, so
  // non-finite centres are refused first.
  if (!std::isfinite(x) || !std::isfinite(y)) return;
  const DabBox box = DabFootprint(x, y, radius, buffer.width, buffer.height);
  if (box.Empty()) return;
  const Shape s = MakeShape(preset, x, y, radius);
  const float gain = float(colour.a) / 255.0f * strength;
  if (s.tip && s.paper) PaintBox<true, true>(buffer, s, box, colour, gain);
  else if (s.tip) PaintBox<true, false>(buffer, s, box, colour, gain);
  else if (s.paper) PaintBox<false, true>(buffer, s, box, colour, gain);
  else PaintBox<false, false>(buffer, s, box, colour, gain);
}

void StampSmudgeDab(Image& snapshot, std::vector<std::uint8_t>& coverage, std::vector<std::uint8_t>& scratch,
                    const BrushPreset& preset, float x, float y, float dx, float dy, float radius, float strength) {
  if (!(radius > 0.0f) || !(strength > 0.0f) || snapshot.Empty()) return;
  // The limit is on the squared length, so motion shorter than about 0.01 pixel is ignored.
  if (!(dx * dx + dy * dy >= 0.0001f)) return;  // also refuses NaN motion
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(dx) || !std::isfinite(dy)) return;
  // SmudgeBox indexes coverage by the snapshot's width, so the caller must have sized it to at
  // least one byte per pixel.
  if (coverage.size() < snapshot.PixelCount()) return;
  const DabBox box = DabFootprint(x, y, radius, snapshot.width, snapshot.height);
  if (box.Empty()) return;
  // These are one less than the box's columns and rows: columns 10..14 give bw = 4 and a scratch
  // width of 8, room for the pixel before the source area and the neighbours that interpolation
  // reads after it.
  const std::int32_t bw = box.x1 - box.x0, bh = box.y1 - box.y0;
  // A motion far past the image only reads outside it; clamping keeps the arithmetic defined.
  const double kFar = 1e12;
  const std::int64_t sx = std::int64_t(std::clamp(std::floor(double(box.x0) - double(dx)), -kFar, kFar));
  const std::int64_t sy = std::int64_t(std::clamp(std::floor(double(box.y0) - double(dy)), -kFar, kFar));
  const std::int32_t sw = bw + 4, sh = bh + 4;
  scratch.assign(std::size_t(sw) * std::size_t(sh) * 4, 0);  // reuses capacity once grown
  // Scratch pixel (0, 0) stands for snapshot pixel (sx - 1, sy - 1); copy what lies inside.
  const std::int64_t cx0 = std::max<std::int64_t>(sx - 1, 0), cx1 = std::min<std::int64_t>(sx + bw + 2, snapshot.width - 1);
  const std::int64_t cy0 = std::max<std::int64_t>(sy - 1, 0), cy1 = std::min<std::int64_t>(sy + bh + 2, snapshot.height - 1);
  // Scratch was zeroed, so whatever lies outside the snapshot is picked up as transparent; with no
  // overlap at all the dab drags in transparency alone.
  if (cx0 <= cx1 && cy0 <= cy1) {
    for (std::int64_t yy = cy0; yy <= cy1; ++yy) {
      const std::uint8_t* src = snapshot.Row(std::int32_t(yy)) + std::size_t(cx0) * 4;
      std::uint8_t* dst = scratch.data() + (std::size_t(yy - (sy - 1)) * std::size_t(sw) + std::size_t(cx0 - (sx - 1))) * 4;
      std::memcpy(dst, src, std::size_t(cx1 - cx0 + 1) * 4);
    }
  }
  const Shape s = MakeShape(preset, x, y, radius);
  // The tags' types carry the two template arguments, so the long argument list is written once
  // for the four versions.
  auto run = [&](auto tipTag, auto paperTag) {
    SmudgeBox<decltype(tipTag)::value, decltype(paperTag)::value>(snapshot, coverage.data(), scratch.data(), sw,
                                                                  bw + 2, bh + 2, s, box, dx, dy, sx, sy, strength);
  };
  using T = std::true_type;
  using F = std::false_type;
  if (s.tip && s.paper) run(T{}, T{});
  else if (s.tip) run(T{}, F{});
  else if (s.paper) run(F{}, T{});
  else run(F{}, F{});
}

}  // namespace velmo
