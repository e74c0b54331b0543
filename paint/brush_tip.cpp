/*
 * Generates grey coverage rasters and samples them. An integer hash of lattice coordinates feeds
 * smooth value noise, and the generators shape that noise into texels on a raster from BlankTip.
 * The samplers blend four neighbouring texels: SampleTip stops at the raster's edges, while
 * SamplePaper wraps round them. No state is kept between calls, so a result depends on the
 * arguments alone.
 */
#include "paint/brush_tip.h"

#include <algorithm>
#include <cmath>

#include "paint/portable_math.h"

namespace velmo {
namespace {

// Generators refuse sizes that are not a plausible tip rather than allocate without bound.
constexpr std::int32_t kMaxGeneratedTip = 4096;

// The arithmetic is unsigned, so negative coordinates and overflow wrap in a defined way. The
// result keeps 24 bits, which a float holds exactly.
std::uint32_t LatticeHash(std::int32_t i, std::int32_t j, std::uint32_t seed) {
  std::uint32_t h = std::uint32_t(i) * 374761393u + std::uint32_t(j) * 668265263u - seed * 2048144777u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return (h ^ (h >> 16)) & 0xFFFFFFu;
}

// Dividing by 2^24 - 1, the largest hash, makes both 0 and 1 reachable.
float LatticeValue(std::int32_t i, std::int32_t j, std::uint32_t seed) {
  return float(LatticeHash(i, j, seed)) / 16777215.0f;
}

// floor as a 32-bit integer, saturating, with NaN read as 0.
std::int32_t FloorToInt(float v) {
  if (!(v == v)) return 0;
  const float f = std::floor(v);
  // 2147483520 is the largest float below 2^31; casting anything above it to a 32-bit integer
  // would be undefined.
  if (f >= 2147483520.0f) return INT32_MAX;
  if (f <= -2147483648.0f) return INT32_MIN;
  return std::int32_t(f);
}

// Rounds to nearest, so 0.38 gives 96.9 + 0.5 and stores 97. The negated test also sends NaN to 0.
std::uint8_t ToTexel(float v) {
  const float t = v * 255.0f + 0.5f;
  if (!(t > 0.0f)) return 0;
  if (t >= 255.0f) return 255;
  return std::uint8_t(t);
}

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

// A refused size returns a 0 x 0 tip, so the generators' loops do not run and the caller gets an
// empty tip.
BrushTip BlankTip(std::int32_t size) {
  BrushTip tip;
  if (size < 1 || size > kMaxGeneratedTip) return tip;
  tip.width = tip.height = size;
  tip.texels.assign(std::size_t(size) * std::size_t(size), 0);
  return tip;
}

// Texel-centred coordinates in -1..1 across the raster.
struct TipCoords {
  float xv, yv, d;
};
TipCoords Coords(std::int32_t i, std::int32_t j, std::int32_t size) {
  // For size 5 the centre is 2, so texels 0 and 4 land on -1 and 1. Size 1 has centre 0 and must
  // return before the division.
  const float c = float(size - 1) / 2.0f;
  if (c <= 0.0f) return {0.0f, 0.0f, 0.0f};
  const float xv = (float(i) - c) / c, yv = (float(j) - c) / c;
  return {xv, yv, std::sqrt(xv * xv + yv * yv)};
}

}  // namespace

float LatticeRandom(std::int32_t i, std::int32_t j, std::uint32_t seed) { return LatticeValue(i, j, seed); }

float ValueNoise(float x, float y, float frequency, std::uint32_t seed) {
  const float fx = x * frequency, fy = y * frequency;
  const std::int32_t ix = FloorToInt(fx), iy = FloorToInt(fy);
  const float tx = fx - float(ix), ty = fy - float(iy);
  // The smoothstep weights have zero slope at lattice points, so neighbouring cells join without a
  // crease.
  const float sx = tx * tx * (3.0f - 2.0f * tx), sy = ty * ty * (3.0f - 2.0f * ty);
  // Neighbours wrap in 32 bits like the hash itself, so the far edge of the range stays defined.
  const std::int32_t ix1 = std::int32_t(std::uint32_t(ix) + 1u), iy1 = std::int32_t(std::uint32_t(iy) + 1u);
  const float a = Lerp(LatticeValue(ix, iy, seed), LatticeValue(ix1, iy, seed), sx);
  const float b = Lerp(LatticeValue(ix, iy1, seed), LatticeValue(ix1, iy1, seed), sx);
  return Lerp(a, b, sy);
}

float SampleTip(const BrushTip& tip, float u, float v) {
  if (tip.Empty()) return 1.0f;
  // Written as a negated range test so that NaN also counts as outside.
  if (!(u >= 0.0f && u <= 1.0f && v >= 0.0f && v <= 1.0f)) return 0.0f;
  // At width 5, u = 1 gives fx = 4; ix is held at 3 and ax becomes 1, so the last texel is read in
  // full.
  const float fx = float(tip.width - 1) * u, fy = float(tip.height - 1) * v;
  // A tip one texel wide or high has no neighbour: that axis reads its single texel.
  const std::int32_t ix = std::clamp(std::int32_t(fx), 0, std::max(tip.width - 2, 0));
  const std::int32_t iy = std::clamp(std::int32_t(fy), 0, std::max(tip.height - 2, 0));
  const std::int32_t ix1 = std::min(ix + 1, tip.width - 1), iy1 = std::min(iy + 1, tip.height - 1);
  const float ax = fx - float(ix), ay = fy - float(iy);
  const std::uint8_t* t = tip.texels.data();
  const std::size_t w = std::size_t(tip.width);
  const float t00 = t[iy * w + ix] / 255.0f, t10 = t[iy * w + ix1] / 255.0f;
  const float t01 = t[iy1 * w + ix] / 255.0f, t11 = t[iy1 * w + ix1] / 255.0f;
  return Lerp(Lerp(t00, t10, ax), Lerp(t01, t11, ax), ay);
}

float SamplePaper(const BrushTip& paper, float u, float v) {
  if (paper.Empty()) return 1.0f;
  if (!std::isfinite(u)) u = 0.0f;
  if (!std::isfinite(v)) v = 0.0f;
  const float w = float(paper.width), h = float(paper.height);
  // Here u and v count texels, not 0..1. At width 4, u = -0.5 becomes x = 3.5, which blends texels
  // 3 and 0 equally.
  const float x = u - std::floor(u / w) * w, y = v - std::floor(v / h) * h;
  const std::int32_t xi = FloorToInt(x), yi = FloorToInt(y);
  // Rounding can leave x equal to the width for a tiny negative u; the remainder brings that back
  // to texel 0.
  const std::int32_t ix = ((xi % paper.width) + paper.width) % paper.width;
  const std::int32_t iy = ((yi % paper.height) + paper.height) % paper.height;
  const std::int32_t ix1 = (ix + 1) % paper.width, iy1 = (iy + 1) % paper.height;
  const float ax = x - std::floor(x), ay = y - std::floor(y);
  const std::uint8_t* t = paper.texels.data();
  const std::size_t pw = std::size_t(paper.width);
  const float t00 = t[iy * pw + ix] / 255.0f, t10 = t[iy * pw + ix1] / 255.0f;
  const float t01 = t[iy1 * pw + ix] / 255.0f, t11 = t[iy1 * pw + ix1] / 255.0f;
  return Lerp(Lerp(t00, t10, ax), Lerp(t01, t11, ax), ay);
}

BrushTip MakeRoundTip(std::int32_t size, std::uint32_t seed) {
  BrushTip tip = BlankTip(size);
  for (std::int32_t j = 0; j < tip.height; ++j)
    for (std::int32_t i = 0; i < tip.width; ++i) {
      const TipCoords c = Coords(i, j, size);
      if (!(c.d < 1.0f)) continue;
      // Dividing by size keeps about six noise cells across the tip at any size.
      const float n = ValueNoise(float(i), float(j), 6.0f / float(size), seed);
      // k fades to 0 at the rim. At k = 0.4 the limit below is 0.62, so roughly 38% of such texels
      // stay empty and the others store 160; above about 0.645 none are dropped.
      const float k = (n * 0.45f + 0.55f) * (1.0f - c.d * c.d);
      // The grain is the specks left empty where the random number beats the coverage.
      if (LatticeValue(i, j, seed ^ 0xCA1Cu) > k * 1.55f) continue;
      tip.texels[std::size_t(j) * std::size_t(size) + std::size_t(i)] = ToTexel(k * 0.62f + 0.38f);
    }
  return tip;
}

BrushTip MakeNoiseTip(std::int32_t size, std::uint32_t seed) {
  BrushTip tip = BlankTip(size);
  for (std::int32_t j = 0; j < tip.height; ++j)
    for (std::int32_t i = 0; i < tip.width; ++i) {
      const float fine = ValueNoise(float(i), float(j), 0.31f, seed ^ 0xA0A0u);
      const float coarse = ValueNoise(float(i), float(j), 0.11f, seed);
      const float r = LatticeValue(i, j, seed ^ 0x7777u);
      // The weights keep v between 0.16 and 0.94, so no texel is fully empty or full. The
      // frequencies are per texel, so a larger tip shows more grain, not coarser grain.
      const float v = (fine - 0.5f) * 0.34f + (coarse - 0.5f) * 0.28f + 0.55f + (r - 0.5f) * 0.16f;
      tip.texels[std::size_t(j) * std::size_t(size) + std::size_t(i)] = ToTexel(std::clamp(v, 0.0f, 1.0f));
    }
  return tip;
}

BrushTip MakeShapedTip(std::int32_t size, std::uint32_t seed) {
  BrushTip tip = BlankTip(size);
  for (std::int32_t j = 0; j < tip.height; ++j)
    for (std::int32_t i = 0; i < tip.width; ++i) {
      const TipCoords c = Coords(i, j, size);
      const double angle = portable::Atan2(c.yv, c.xv);
      const float ca = float(portable::Cos(angle)), sa = float(portable::Sin(angle));
      // Sampling the noise round a circle makes the outline meet itself where the angle jumps from
      // pi to -pi. R stays within 0.78..0.98, inside the raster's edge.
      const float R = ValueNoise(ca * 4.0f + 8.0f, sa * 4.0f + 8.0f, 1.0f, seed) * 0.2f + 0.78f;
      if (!(c.d < R)) continue;
      // Coverage falls from 1 at the centre to 0.65 at the outline.
      const float k = 1.0f - c.d / R * 0.35f;
      const float h = ValueNoise(float(i), float(j), 9.0f / float(size), seed ^ 0x5EEDu);
      // Low noise cuts soft pits: h = 0.11 halves k, and h = 0 leaves the texel empty.
      tip.texels[std::size_t(j) * std::size_t(size) + std::size_t(i)] = ToTexel(h < 0.22f ? h / 0.22f * k : k);
    }
  return tip;
}

}  // namespace velmo
