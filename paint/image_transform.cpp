/*
 * Resamples RGBA byte images: through a free transform onto a canvas, from a fractional source
 * rectangle into a target box, through mirrors and transposes, and by copying masked pixels into a
 * patch. The two resamplers walk the target's pixels and look backwards into the source, so no
 * target pixel is missed when enlarging. Each checks its input first, then takes a shortcut when
 * samples fall exactly on source pixels, and otherwise blends four neighbours. They differ past
 * the source border: the free transform reads transparent pixels there and composites, while
 * region resampling repeats the edge pixels and overwrites.
 */
#include "paint/image_transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "paint/portable_math.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace velmo {
namespace {

// The byte count must match the dimensions exactly, because the loops below index the pixel
// storage directly from width and height.
bool Sized(const Image& img) {
  return img.width > 0 && img.height > 0 && img.pixels.size() == std::size_t(img.width) * std::size_t(img.height) * 4;
}

// Only the upper end is clamped, so v must not be negative. Half is added after the clamp: 300
// becomes 255.5 and truncates to 255, where the reverse order could not overflow either but would
// round differently near 255.
inline std::uint8_t Round255(float v) { return std::uint8_t(std::min(v, 255.0f) + 0.5f); }

// The four weighted texels composited source-over onto d; false (d untouched) when the blend
// is too clear to show. The SSE2 form does the same float operations in the same order per
// channel (sums left to right, no fused multiply-add), so both give identical bytes.
#if defined(__SSE2__) || defined(_M_X64)
inline __m128 LoadTexel(const std::uint8_t* p) {
  // The four bytes go through memcpy because p need not be aligned for an int. They are then
  // widened with zeros from 8 to 16 to 32 bits, one channel in each lane.
  std::int32_t word;
  std::memcpy(&word, p, 4);
  const __m128i zero = _mm_setzero_si128();
  const __m128i wide = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(word), zero), zero);
  return _mm_cvtepi32_ps(wide);
}

inline bool BlendBilinearOver(std::uint8_t* d, const std::uint8_t* p00, const std::uint8_t* p10,
                              const std::uint8_t* p01, const std::uint8_t* p11, float w00, float w10, float w01,
                              float w11) {
  __m128 b = _mm_mul_ps(_mm_set1_ps(w00), LoadTexel(p00));
  b = _mm_add_ps(b, _mm_mul_ps(_mm_set1_ps(w10), LoadTexel(p10)));
  b = _mm_add_ps(b, _mm_mul_ps(_mm_set1_ps(w01), LoadTexel(p01)));
  b = _mm_add_ps(b, _mm_mul_ps(_mm_set1_ps(w11), LoadTexel(p11)));
  // Alpha is the fourth byte of a pixel, so it sits in the top lane; the shuffle brings it down to
  // where it can be read as a scalar.
  const float alpha = _mm_cvtss_f32(_mm_shuffle_ps(b, b, _MM_SHUFFLE(3, 3, 3, 3)));
  // An alpha below 0.5 would round to zero, so the pixel is treated as not drawn and stays out of
  // the caller's written box.
  if (alpha < 0.5f) return false;
  // Colours are premultiplied, so the source is added as it is and only the destination is scaled,
  // by the source's remaining transparency.
  const __m128 keep = _mm_set1_ps((255.0f - alpha) / 255.0f);
  __m128 out = _mm_add_ps(b, _mm_mul_ps(LoadTexel(d), keep));
  out = _mm_add_ps(_mm_min_ps(out, _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f));
  const __m128i words = _mm_cvttps_epi32(out);
  const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(words, words), _mm_setzero_si128());
  const std::int32_t packed = _mm_cvtsi128_si32(bytes);
  std::memcpy(d, &packed, 4);
  return true;
}
#else
inline bool BlendBilinearOver(std::uint8_t* d, const std::uint8_t* p00, const std::uint8_t* p10,
                              const std::uint8_t* p01, const std::uint8_t* p11, float w00, float w10, float w01,
                              float w11) {
  const float alpha = w00 * float(p00[3]) + w10 * float(p10[3]) + w01 * float(p01[3]) + w11 * float(p11[3]);
  if (alpha < 0.5f) return false;
  const float keep = (255.0f - alpha) / 255.0f;
  for (int k = 0; k < 3; ++k) {
    const float b = w00 * float(p00[k]) + w10 * float(p10[k]) + w01 * float(p01[k]) + w11 * float(p11[k]);
    d[k] = Round255(b + float(d[k]) * keep);
  }
  d[3] = Round255(alpha + float(d[3]) * keep);
  return true;
}
#endif

// floor for |v| well inside the 64-bit range, without a library call in the pixel loop.
inline double FastFloor(double v) {
  // The cast truncates towards zero, which is one too high for negative fractions: -0.3 becomes 0,
  // and the comparison then lowers it to -1.
  const double t = double(std::int64_t(v));
  return t > v ? t - 1.0 : t;
}

}  // namespace

void TransformImage(Image& target, const Image& source, std::int32_t sourceX, std::int32_t sourceY,
                    const FreeTransform& t, PixelRect& written) {
  // Reset before any check, so that each early return reports an empty box.
  written = PixelRect{};
  if (!Sized(target) || !Sized(source)) return;
  // The comparisons are negated so that a NaN scale is refused too. The lower limit also keeps the
  // inverse scales computed below at about 10000 or less.
  if (!(std::fabs(t.scaleX) >= 0.0001f) || !(std::fabs(t.scaleY) >= 0.0001f)) return;
  for (const float v : {t.pivotX, t.pivotY, t.offsetX, t.offsetY, t.scaleX, t.scaleY, t.rotation})
    if (!std::isfinite(v)) return;

  // These are the outer edges of the source, not its pixel centres, so the box of the four moved
  // corners encloses the whole transformed picture.
  const float cornersX[4] = {float(sourceX), float(sourceX) + float(source.width), float(sourceX),
                             float(sourceX) + float(source.width)};
  const float cornersY[4] = {float(sourceY), float(sourceY), float(sourceY) + float(source.height),
                             float(sourceY) + float(source.height)};
  double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
  for (int i = 0; i < 4; ++i) {
    const TransformedPoint p = TransformPoint(t, cornersX[i], cornersY[i]);
    minX = std::min(minX, double(p.x));
    maxX = std::max(maxX, double(p.x));
    minY = std::min(minY, double(p.y));
    maxY = std::max(maxY, double(p.y));
  }
  if (!(minX <= maxX) || !(minY <= maxY)) return;  // NaN in the transform
  // Clamped on both sides before the conversion: a box wholly off the target may lie billions of
  // pixels away, which no int holds.
  const std::int32_t col0 = std::int32_t(std::clamp(std::floor(minX), 0.0, double(target.width)));
  const std::int32_t col1 = std::int32_t(std::clamp(std::ceil(maxX), 0.0, double(target.width)));  // exclusive
  const std::int32_t row0 = std::int32_t(std::clamp(std::floor(minY), 0.0, double(target.height)));
  const std::int32_t row1 = std::int32_t(std::clamp(std::ceil(maxY), 0.0, double(target.height)));
  if (col0 >= col1 || row0 >= row1) return;

  // These constants undo the transform: a target position loses pivot and offset, is turned by the
  // opposite angle, and is divided by the scale. The base then brings back the pivot, makes the
  // position relative to the source's corner, and takes off half a pixel so that a whole number
  // means the centre of a source pixel.
  const double c = portable::Cos(t.rotation), s = portable::Sin(t.rotation);
  const double invSx = 1.0 / double(t.scaleX), invSy = 1.0 / double(t.scaleY);
  const double baseX = double(t.pivotX) - double(sourceX) - 0.5, baseY = double(t.pivotY) - double(sourceY) - 0.5;
  const std::int32_t sw = source.width, sh = source.height;
  const std::size_t stride = std::size_t(sw) * 4;
  const std::uint8_t* src = source.pixels.data();
  static const std::uint8_t kClear[4] = {0, 0, 0, 0};
  auto texel = [&](std::int32_t x, std::int32_t y) -> const std::uint8_t* {
    if (x < 0 || y < 0 || x >= sw || y >= sh) return kClear;  // outside the source: transparent
    return src + std::size_t(y) * stride + std::size_t(x) * 4;
  };

  // A plain move by whole pixels (dragging a floating selection) samples every source pixel at
  // its centre: composite rows directly, with the same arithmetic as the bilinear path.
  const double shiftX = 0.5 - double(t.pivotX) - double(t.offsetX) + baseX;
  const double shiftY = 0.5 - double(t.pivotY) - double(t.offsetY) + baseY;
  if (t.rotation == 0.0f && t.scaleX == 1.0f && t.scaleY == 1.0f && shiftX == std::floor(shiftX) &&
      shiftY == std::floor(shiftY)) {
    const std::int32_t mx = std::int32_t(shiftX), my = std::int32_t(shiftY);  // source = target + shift
    // Limits the loop to target pixels whose shifted position lies inside the source, so the row
    // loop needs no border test.
    const std::int32_t x0 = std::max(col0, -mx), x1 = std::min(col1, sw - mx);
    const std::int32_t y0 = std::max(row0, -my), y1 = std::min(row1, sh - my);
    for (std::int32_t py = y0; py < y1; ++py) {
      const std::uint8_t* in = src + std::size_t(py + my) * stride;
      std::uint8_t* row = target.Row(py);
      std::int32_t first = -1, last = -1;
      for (std::int32_t px = x0; px < x1; ++px) {
        const std::uint8_t* p = in + std::size_t(px + mx) * 4;
        // Clear pixels are skipped, which matches the blend's refusal of faint results and keeps
        // them from widening the written box.
        if (p[3] == 0) continue;
        std::uint8_t* d = row + std::size_t(px) * 4;
        const float alpha = float(p[3]);
        const float keep = (255.0f - alpha) / 255.0f;
        for (int k = 0; k < 3; ++k) d[k] = Round255(float(p[k]) + float(d[k]) * keep);
        d[3] = Round255(float(d[3]) * keep + alpha);
        if (first < 0) first = px;
        last = px;
      }
      if (first < 0) continue;
      // The box is inclusive and grows by one span per row, from the first to the last drawn
      // column. Gaps inside a span are still covered by it.
      written.Include(PixelRect{first, py, last, py});
    }
    return;
  }

  for (std::int32_t py = row0; py < row1; ++py) {
    // Adding 0.5 samples at the centre of the target pixel.
    const double dy = double(py) + 0.5 - double(t.pivotY) - double(t.offsetY);
    std::uint8_t* row = target.Row(py);
    std::int32_t first = -1, last = -1;
    for (std::int32_t px = col0; px < col1; ++px) {
      const double dx = double(px) + 0.5 - double(t.pivotX) - double(t.offsetX);
      const double u = (dx * c + dy * s) * invSx + baseX;
      const double v = (dy * c - dx * s) * invSy + baseY;
      // Positions up to one pixel before the first source pixel are kept, so borders fade out by
      // blending with clear texels. At u = -0.5 the left neighbour is clear and column 0 gets half
      // the weight. The negated test also drops NaN.
      if (!(u >= -1.0 && v >= -1.0 && u < double(sw) && v < double(sh))) continue;  // floor outside -1..size-1
      const double fu = FastFloor(u), fv = FastFloor(v);
      const std::int32_t x0 = std::int32_t(fu), y0 = std::int32_t(fv);
      const float ax = float(u - fu), ay = float(v - fv);
      const std::uint8_t *p00, *p10, *p01, *p11;
      // When all four neighbours lie inside the source they are found by plain pointer steps; only
      // border samples pay for the bounds checks in texel.
      if (x0 >= 0 && y0 >= 0 && x0 + 1 < sw && y0 + 1 < sh) {
        p00 = src + std::size_t(y0) * stride + std::size_t(x0) * 4;
        p10 = p00 + 4;
        p01 = p00 + stride;
        p11 = p01 + 4;
      } else {
        p00 = texel(x0, y0);
        p10 = texel(x0 + 1, y0);
        p01 = texel(x0, y0 + 1);
        p11 = texel(x0 + 1, y0 + 1);
      }
      // The weights add up to 1. With ax = 0.25 and ay = 0.5 they are 0.375, 0.125, 0.375 and
      // 0.125.
      const float w00 = (1.0f - ax) * (1.0f - ay), w10 = ax * (1.0f - ay), w01 = (1.0f - ax) * ay, w11 = ax * ay;
      std::uint8_t* d = row + std::size_t(px) * 4;
      if (!BlendBilinearOver(d, p00, p10, p01, p11, w00, w10, w01, w11)) continue;
      if (first < 0) first = px;
      last = px;
    }
    if (first < 0) continue;
    written.Include(PixelRect{first, py, last, py});
  }
}

Status ResampleRegion(const Image& source, float x, float y, float width, float height, Image& target) {
  return ResampleRegionInto(source, x, y, width, height, target, PixelRect{0, 0, target.width - 1, target.height - 1});
}

Status ResampleRegionInto(const Image& source, float x, float y, float width, float height, Image& target,
                          const PixelRect& into) {
  // The sizes are written as negated comparisons so that NaN fails here.
  if (!Sized(source) || !Sized(target) || !(width > 0.0f) || !(height > 0.0f)) return kStatusInvalid;
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(width) || !std::isfinite(height)) return kStatusInvalid;
  if (into.x0 < 0 || into.y0 < 0 || into.x1 >= target.width || into.y1 >= target.height || into.x1 < into.x0 ||
      into.y1 < into.y0)
    return kStatusInvalid;
  const std::int32_t bw = into.x1 - into.x0 + 1, bh = into.y1 - into.y0 + 1;
  // Source pixels covered by one step in the target: above 1 shrinks, below 1 enlarges. Only the
  // nearest two columns and rows are blended, however large the step is.
  const double sx = double(width) / double(bw), sy = double(height) / double(bh);
  const std::int32_t sw = source.width, sh = source.height;
  if (sx == 1.0 && sy == 1.0 && x == std::floor(x) && y == std::floor(y) && std::fabs(x) < 1e9f && std::fabs(y) < 1e9f) {
    // One to one at whole pixels: every sample lands on a source pixel with weights 1 and 0, so
    // the blend gives that pixel (the edge one outside the source): a copy.
    const std::int64_t ox = std::int64_t(x), oy = std::int64_t(y);
    // Splits each row into a left part repeating the first source pixel, a middle copied straight
    // across, and a right part repeating the last. For a source 10 wide, x = -2 and a box 14 wide,
    // the middle is columns 2 to 11, with two repeated pixels on either side.
    const std::int64_t inFrom = std::clamp<std::int64_t>(-ox, 0, bw), inTo = std::clamp<std::int64_t>(sw - ox, inFrom, bw);
    for (std::int32_t j = 0; j < bh; ++j) {
      const std::uint8_t* in = source.Row(std::int32_t(std::clamp<std::int64_t>(oy + j, 0, sh - 1)));
      std::uint8_t* out = target.Row(into.y0 + j) + std::size_t(into.x0) * 4;
      for (std::int64_t i = 0; i < inFrom; ++i) std::memcpy(out + i * 4, in, 4);
      if (inTo > inFrom) std::memcpy(out + inFrom * 4, in + (ox + inFrom) * 4, std::size_t(inTo - inFrom) * 4);
      for (std::int64_t i = inTo; i < bw; ++i) std::memcpy(out + i * 4, in + std::size_t(sw - 1) * 4, 4);
    }
    return kOk;
  }
  // Every row samples the same columns: work them out once.
  const std::size_t columns = std::size_t(bw);
  std::vector<std::size_t> left(columns), right(columns);
  std::vector<float> keepLeft(columns), across(columns);
  for (std::int32_t i = 0; i < bw; ++i) {
    // Maps the centre of target column i into the source, then takes off half a pixel to count
    // from pixel centres. Halving a picture gives 0.5 for i = 0, an even mix of columns 0 and 1.
    const double fx = (double(i) + 0.5) * sx + double(x) - 0.5;
    const double flX = std::floor(fx);
    const float ax = float(fx - flX);
    across[std::size_t(i)] = ax;
    keepLeft[std::size_t(i)] = 1.0f - ax;
    // Both neighbours are clamped separately, so past a border they become the same edge pixel and
    // the weights no longer matter. The stored values are byte offsets, hence the factor 4.
    left[std::size_t(i)] = std::size_t(std::clamp(flX, 0.0, double(sw - 1))) * 4;
    right[std::size_t(i)] = std::size_t(std::clamp(flX + 1.0, 0.0, double(sw - 1))) * 4;
  }
  // A source row blended across is the same for every target row that reads it, and an enlarging
  // fit reads each several times: two rows are kept, each worked out once. The arithmetic is the
  // bilinear blend's own, in its order, so the pixels are the same as blending each one whole.
  const std::size_t rowFloats = columns * 4;
  std::vector<float> blended(rowFloats * 2);
  // Source row held in each half of the buffer; -1 matches no real row, since requested rows are
  // clamped to 0 or more.
  std::int32_t held[2] = {-1, -1};
  auto blendedRow = [&](std::int32_t r, std::int32_t keep) -> const float* {
    for (int b = 0; b < 2; ++b)
      if (held[b] == r) return blended.data() + rowFloats * std::size_t(b);
    const int b = held[0] == keep ? 1 : 0;  // never the other row the target row needs
    held[b] = r;
    float* out = blended.data() + rowFloats * std::size_t(b);
    const std::uint8_t* in = source.Row(r);
    for (std::size_t i = 0; i < columns; ++i) {
      const float ax = across[i], kx = keepLeft[i];
      const std::uint8_t* p0 = in + left[i];
      const std::uint8_t* p1 = in + right[i];
      for (std::size_t k = 0; k < 4; ++k) out[i * 4 + k] = float(p0[k]) * kx + float(p1[k]) * ax;
    }
    return out;
  };
  for (std::int32_t j = 0; j < bh; ++j) {
    const double fy = (double(j) + 0.5) * sy + double(y) - 0.5;
    const double flY = std::floor(fy);
    const float ay = float(fy - flY), ky = 1.0f - ay;
    const std::int32_t r0 = std::int32_t(std::clamp(flY, 0.0, double(sh - 1)));
    const std::int32_t r1 = std::int32_t(std::clamp(flY + 1.0, 0.0, double(sh - 1)));
    const float* __restrict upper = blendedRow(r0, -1);
    // The upper row must be fetched first and then named as the one to keep, or filling the lower
    // row could overwrite the data that upper points to.
    const float* __restrict lower = blendedRow(r1, r0);
    std::uint8_t* __restrict out = target.Row(into.y0 + j) + std::size_t(into.x0) * 4;
    for (std::size_t i = 0; i < rowFloats; ++i) out[i] = std::uint8_t(upper[i] * ky + lower[i] * ay + 0.5f);
  }
  return kOk;
}

Status ReorientImage(const Image& source, bool transpose, bool mirrorX, bool mirrorY, Image& out) {
  if (!Sized(source)) return kStatusInvalid;
  const std::int32_t sw = source.width, sh = source.height;
  // The result is built in a local image and moved over at the end, so out may be the source
  // itself and is left alone if the resize fails.
  Image turned;
  if (const Status s = transpose ? turned.Resize(sh, sw) : turned.Resize(sw, sh); s != kOk) return s;
  turned.ExpectFilled();
  const std::uint8_t* src = source.pixels.data();
  const std::size_t rowBytes = std::size_t(sw) * 4;
  if (!transpose) {
    for (std::int32_t y = 0; y < sh; ++y) {
      const std::uint8_t* in = src + std::size_t(mirrorY ? sh - 1 - y : y) * rowBytes;
      std::uint8_t* row = turned.Row(y);
      if (!mirrorX) {
        std::memcpy(row, in, rowBytes);
        continue;
      }
      for (std::int32_t x = 0; x < sw; ++x) std::memcpy(row + std::size_t(x) * 4, in + std::size_t(sw - 1 - x) * 4, 4);
    }
  } else {
    // Output row y is source column y: walked in tiles so the source rows a tile reads stay in cache.
    constexpr std::int32_t kTile = 64;
    const std::int32_t ow = sh, oh = sw;
    for (std::int32_t ty = 0; ty < oh; ty += kTile) {
      for (std::int32_t tx = 0; tx < ow; tx += kTile) {
        const std::int32_t yEnd = std::min(ty + kTile, oh), xEnd = std::min(tx + kTile, ow);
        for (std::int32_t y = ty; y < yEnd; ++y) {
          // The mirrors apply to source axes even when transposing, so mirrorX picks which source
          // column feeds this output row. Transposing with mirrorY alone is a clockwise quarter
          // turn: the source's bottom-left pixel lands at the top left.
          const std::size_t column = std::size_t(mirrorX ? sw - 1 - y : y) * 4;
          std::uint8_t* row = turned.Row(y);
          for (std::int32_t x = tx; x < xEnd; ++x) {
            const std::int32_t sy = mirrorY ? sh - 1 - x : x;
            std::memcpy(row + std::size_t(x) * 4, src + std::size_t(sy) * rowBytes + column, 4);
          }
        }
      }
    }
  }
  out = std::move(turned);
  return kOk;
}

void CopyMaskedRegion(FloatingPatch& out, const Image& source, const SelectionMask& selection) {
  // A selection with its all flag set also returns here with out untouched; no full copy is made.
  if (selection.all || !Sized(source)) return;
  PixelRect r = selection.bounds;
  r.x0 = std::max(r.x0, 0);
  r.y0 = std::max(r.y0, 0);
  // The box is inclusive and is cut to both the image and the mask, whose sizes may differ, so the
  // loops read neither beyond its edge.
  r.x1 = std::min({r.x1, source.width - 1, selection.width - 1});
  r.y1 = std::min({r.y1, source.height - 1, selection.height - 1});
  if (r.Empty()) return;
  if (out.image.Resize(r.x1 - r.x0 + 1, r.y1 - r.y0 + 1) != kOk) return;
  out.x = r.x0;
  out.y = r.y0;
  for (std::int32_t y = r.y0; y <= r.y1; ++y) {
    const std::uint8_t* in = source.Row(y);
    std::uint8_t* dst = out.image.Row(y - r.y0);
    for (std::int32_t x = r.x0; x <= r.x1; ++x) {
      const std::uint32_t cov = selection.Get(x, y);
      std::uint8_t* d = dst + std::size_t(x - r.x0) * 4;
      const std::uint8_t* s = in + std::size_t(x) * 4;
      // Adding 127 rounds to the nearest value: 200 at coverage 128 gives 25727 / 255 = 100. Alpha
      // is scaled along with the colours, which keeps the pixel premultiplied.
      for (int k = 0; k < 4; ++k) d[k] = std::uint8_t((std::uint32_t(s[k]) * cov + 127) / 255);
    }
  }
}

}  // namespace velmo
