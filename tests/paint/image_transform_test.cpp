/*
 * Moves, turns, scales and resamples small images, then compares the result with exact pixels, a
 * second code path or a plain reference blend. Pixels are premultiplied RGBA, and the rectangles
 * are inclusive at both ends, so an empty one has its end before its start. Random sources come
 * from fixed seeds, which makes a failure repeatable. The later tests cover the same transform
 * applied to points and strokes, and the lifting of a selected area into a patch.
 */
#include "paint/image_transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>

namespace velmo {
namespace {

// The compiler may evaluate the three rng() calls in any order, so which channel gets which number
// can differ between builds. Compare results with the returned image, not with fixed colours.
Image RandomOpaque(std::int32_t w, std::int32_t h, unsigned seed) {
  std::mt19937 rng(seed);
  Image img(w, h);
  for (std::int32_t y = 0; y < h; ++y)
    for (std::int32_t x = 0; x < w; ++x)
      img.SetPixel(x, y, PackRgba(std::uint8_t(rng()), std::uint8_t(rng()), std::uint8_t(rng()), 255));
  return img;
}

TEST(TransformImage, IdentityCopiesPixelsExactly) {
  Image src(5, 4);
  std::mt19937 rng(3);
  for (std::uint8_t& b : src.pixels) b = std::uint8_t(rng());
  for (std::size_t i = 0; i < src.pixels.size(); i += 4) {  // visible and premultiplied
    // Alpha is raised before the colours are capped to it, so the cap uses the final alpha.
    src.pixels[i + 3] = std::max<std::uint8_t>(src.pixels[i + 3], 1);
    for (int c = 0; c < 3; ++c) src.pixels[i + c] = std::min(src.pixels[i + c], src.pixels[i + 3]);
  }
  // One fully clear pixel among the visible ones; the blank target must still read zero there.
  src.SetPixel(0, 0, 0);
  Image dst(12, 10);
  PixelRect written;
  TransformImage(dst, src, 3, 2, FreeTransform{}, written);
  for (std::int32_t y = 0; y < 4; ++y)
    for (std::int32_t x = 0; x < 5; ++x) EXPECT_EQ(dst.GetPixel(x + 3, y + 2), src.GetPixel(x, y)) << x << "," << y;
  EXPECT_EQ(dst.GetPixel(2, 2), 0u);
  // Inclusive box: 5 x 4 pixels placed at (3, 2) end at 3 + 4 = 7 and 2 + 3 = 5.
  EXPECT_EQ(written.x0, 3);
  EXPECT_EQ(written.y0, 2);
  EXPECT_EQ(written.x1, 7);
  EXPECT_EQ(written.y1, 5);
}

TEST(TransformImage, QuarterTurnAboutAPixelCentreMovesPixelsWithoutBlur) {
  const Image src = RandomOpaque(5, 3, 11);
  FreeTransform t;
  t.pivotX = 10.5f;  // centre of canvas pixel (10, 10), which is source pixel (0, 0)
  t.pivotY = 10.5f;
  // The float is not exactly a quarter turn, so the exact comparison below also demands that the
  // tiny leftover in the sample positions rounds away.
  t.rotation = float(std::numbers::pi / 2);
  Image dst(30, 30);
  PixelRect written;
  TransformImage(dst, src, 10, 10, t, written);
  // A quarter turn (y down) takes offset (dx, dy) from the pivot to (-dy, dx).
  for (std::int32_t y = 0; y < 3; ++y)
    for (std::int32_t x = 0; x < 5; ++x) EXPECT_EQ(dst.GetPixel(10 - y, 10 + x), src.GetPixel(x, y)) << x << "," << y;
  // dy runs 0 to 2, so x covers 10 - 2 = 8 to 10; dx runs 0 to 4, so y covers 10 to 14.
  EXPECT_EQ(written.x0, 8);
  EXPECT_EQ(written.x1, 10);
  EXPECT_EQ(written.y0, 10);
  EXPECT_EQ(written.y1, 14);
}

TEST(TransformImage, WholePixelMovesMatchTheBilinearPath) {
  Image src = RandomOpaque(9, 7, 4);
  for (std::size_t i = 0; i < src.pixels.size(); i += 4) {  // translucent, some clear
    // Alpha comes from the untouched red and green bytes, so it has to be set before the next line
    // caps them.
    src.pixels[i + 3] = std::uint8_t(src.pixels[i] % 3 == 0 ? 0 : src.pixels[i + 1]);
    for (int c = 0; c < 3; ++c) src.pixels[i + c] = std::min(src.pixels[i + c], src.pixels[i + 3]);
  }
  const Image backdrop = RandomOpaque(16, 12, 9);
  // The 9 x 7 source sits at (2, 1) on a 16 x 12 target, so these moves leave it in place, cut it
  // at the top, cut it at the left and bottom, and push it wholly off to the right.
  for (auto [ox, oy] : {std::pair{0.0f, 0.0f}, {3.0f, -2.0f}, {-6.0f, 8.0f}, {20.0f, 0.0f}}) {
    FreeTransform moved;
    // A pivot off the pixel grid has to cancel out when nothing turns or scales.
    moved.pivotX = 4.25f;
    moved.offsetX = ox;
    moved.offsetY = oy;
    FreeTransform nudged = moved;
    nudged.rotation = 1e-20f;  // too small to move anything, but off the whole-pixel path
    Image a = backdrop, b = backdrop;
    PixelRect ra, rb;
    TransformImage(a, src, 2, 1, moved, ra);
    TransformImage(b, src, 2, 1, nudged, rb);
    EXPECT_EQ(a.pixels, b.pixels) << ox << "," << oy;
    EXPECT_EQ(ra.x0, rb.x0);
    EXPECT_EQ(ra.y0, rb.y0);
    EXPECT_EQ(ra.x1, rb.x1);
    EXPECT_EQ(ra.y1, rb.y1);
  }
}

TEST(TransformImage, ZeroScaleDrawsNothing) {
  const Image src = RandomOpaque(4, 4, 1);
  // The last case is not zero but small enough to count as zero.
  for (auto [sx, sy] : {std::pair{0.0f, 1.0f}, {1.0f, 0.0f}, {0.00005f, 1.0f}}) {
    Image dst(8, 8);
    FreeTransform t;
    t.scaleX = sx;
    t.scaleY = sy;
    // Starts non-empty, so the checks below fail if the call leaves the rectangle as it was.
    PixelRect written{1, 1, 2, 2};
    TransformImage(dst, src, 0, 0, t, written);
    EXPECT_TRUE(written.Empty());
    EXPECT_EQ(written.x1, -1);
    // 8 * 8 pixels of 4 bytes each.
    EXPECT_EQ(dst.pixels, PixelBytes(256, 0));
  }
}

TEST(TransformImage, HostileTransformsStayInsideTheTarget) {
  const Image src = RandomOpaque(6, 6, 2);
  const float inf = std::numeric_limits<float>::infinity(), nan = std::nanf("");
  const FreeTransform cases[] = {
      {0, 0, 0, 0, 1e30f, 1e30f, 0},  {0, 0, 0, 0, 1, 1, 1e30f},   {0, 0, 0, 0, 1, 1, inf},
      {0, 0, nan, 0, 1, 1, 0},        {0, 0, -3e9f, 3e9f, 1, 1, 0}, {1e20f, -1e20f, 0, 0, 0.001f, 900, 2},
  };
  for (const FreeTransform& t : cases) {
    Image dst(10, 10);
    PixelRect written;
    TransformImage(dst, src, 0, 0, t, written);
    // Drawing nothing is as acceptable as drawing a clipped part; what may not happen is a
    // rectangle that reaches outside the 10 x 10 target.
    if (!written.Empty()) {
      EXPECT_GE(written.x0, 0);
      EXPECT_LE(written.x1, 9);
      EXPECT_GE(written.y0, 0);
      EXPECT_LE(written.y1, 9);
    }
  }
  FreeTransform spin;
  spin.rotation = inf;
  // Sine and cosine of infinity are NaN, and that must come through to the point instead of
  // turning into a plausible position.
  EXPECT_TRUE(std::isnan(TransformPoint(spin, 1, 1).x));
}

TEST(TransformImage, ComposesOverTheTargetPremultiplied) {
  Image src(1, 1);
  // Premultiplied: blue 100 at alpha 100 is full blue at about 39 % cover, so it is added as it
  // stands while the target is scaled by 155 / 255.
  src.SetPixel(0, 0, PackRgba(0, 0, 100, 100));
  Image dst(1, 1);
  dst.SetPixel(0, 0, PackRgba(200, 0, 0, 255));
  PixelRect written;
  TransformImage(dst, src, 0, 0, FreeTransform{}, written);
  EXPECT_EQ(dst.GetPixel(0, 0), PackRgba(122, 0, 100, 255));  // 200 * 155 / 255 = 121.6
}

TEST(FreeTransform, PointsScaleAndRotateAboutThePivotThenMove) {
  FreeTransform t;
  t.pivotX = 10;
  t.pivotY = 10;
  t.scaleX = 2;
  t.offsetX = 5;
  // x: (12 - 10) * 2 + 10 + 5 = 19. Had the offset been scaled as well, it would be 24.
  const TransformedPoint p = TransformPoint(t, 12, 11);
  EXPECT_FLOAT_EQ(p.x, 19.0f);
  EXPECT_FLOAT_EQ(p.y, 11.0f);
  t.scaleX = 1;
  t.offsetX = 0;
  t.rotation = float(std::numbers::pi);
  // A half turn takes the offset (2, 1) from the pivot to (-2, -1), giving (8, 9).
  const TransformedPoint q = TransformPoint(t, 12, 11);
  EXPECT_NEAR(q.x, 8.0f, 1e-5f);
  EXPECT_NEAR(q.y, 9.0f, 1e-5f);
}

TEST(FreeTransform, StrokeRadiiFollowTheAreaScale) {
  struct Case {
    float sx, sy, factor;
  } cases[] = {{2.0f, 0.5f, 1.0f}, {3.0f, 3.0f, 3.0f}, {-4.0f, 1.0f, 2.0f}, {0.0f, 5.0f, 0.0001f}};
  for (const Case& c : cases) {
    FreeTransform t;
    t.scaleX = c.sx;
    t.scaleY = c.sy;
    EXPECT_FLOAT_EQ(StrokeRadiusScale(t), c.factor) << c.sx << " x " << c.sy;
  }
  StrokeList strokes(1);
  strokes[0].points = {{1.0f, 1.0f, 4.0f}, {3.0f, 1.0f, 2.0f}};
  FreeTransform t;
  t.scaleX = 2.0f;
  t.scaleY = 0.5f;
  t.offsetY = 10.0f;
  TransformStrokes(strokes, t);
  // The area scale is 2 * 0.5 = 1, so the radius stays at 4 although both axes change.
  EXPECT_FLOAT_EQ(strokes[0].points[0].radius, 4.0f);
  EXPECT_FLOAT_EQ(strokes[0].points[1].x, 6.0f);
  EXPECT_FLOAT_EQ(strokes[0].points[1].y, 10.5f);
}

TEST(ResampleRegion, RepeatsEdgePixelsPastTheSource) {
  Image src(2, 1);
  src.SetPixel(0, 0, PackRgba(10, 0, 0, 255));
  src.SetPixel(1, 0, PackRgba(250, 0, 0, 255));
  Image dst(8, 2);
  // The region is as large as the target, so target x reads source x - 2: columns 2 and 3 hit the
  // two real pixels and the rest fall past an edge.
  ASSERT_EQ(ResampleRegion(src, -2.0f, -1.0f, 8.0f, 2.0f, dst), kOk);
  EXPECT_EQ(dst.GetPixel(0, 0), PackRgba(10, 0, 0, 255));  // left of the source: its edge, not clear
  EXPECT_EQ(dst.GetPixel(7, 1), PackRgba(250, 0, 0, 255));
  EXPECT_EQ(dst.GetPixel(2, 0), PackRgba(10, 0, 0, 255));
  EXPECT_EQ(dst.GetPixel(3, 0), PackRgba(250, 0, 0, 255));  // unit scale lands on pixel centres
}

// Every pixel blended on its own, the plain way: what the resampler must give whatever it shares
// between rows.
void BilinearOnItsOwn(const Image& source, float x, float y, float width, float height, Image& target,
                      const PixelRect& into) {
  const std::int32_t bw = into.x1 - into.x0 + 1, bh = into.y1 - into.y0 + 1;
  const double sx = double(width) / double(bw), sy = double(height) / double(bh);
  // Clamped while still a double, because converting an out-of-range double to an integer is
  // undefined.
  const auto at = [](double v, std::int32_t n) { return std::size_t(std::clamp(v, 0.0, double(n - 1))); };
  for (std::int32_t j = 0; j < bh; ++j) {
    // Maps the centre of the target row back to the source, then takes off half a pixel to get an
    // index. With 6 source rows over 30, row 0 gives 0.5 * 0.2 - 0.5 = -0.4, so both neighbours
    // clamp to row 0 and the weight no longer matters.
    const double fy = (double(j) + 0.5) * sy + double(y) - 0.5, flY = std::floor(fy);
    const float ay = float(fy - flY);
    const std::uint8_t* top = source.Row(std::int32_t(at(flY, source.height)));
    const std::uint8_t* bottom = source.Row(std::int32_t(at(flY + 1.0, source.height)));
    for (std::int32_t i = 0; i < bw; ++i) {
      const double fx = (double(i) + 0.5) * sx + double(x) - 0.5, flX = std::floor(fx);
      const float ax = float(fx - flX);
      const std::size_t c0 = at(flX, source.width) * 4, c1 = at(flX + 1.0, source.width) * 4;
      std::uint8_t* out = target.Row(into.y0 + j) + std::size_t(into.x0 + i) * 4;
      for (int k = 0; k < 4; ++k) {
        // Across first, then down, all in float. The results are compared byte for byte, so
        // another order of operations could round differently and fail.
        const float upper = float(top[c0 + k]) * (1.0f - ax) + float(top[c1 + k]) * ax;
        const float lower = float(bottom[c0 + k]) * (1.0f - ax) + float(bottom[c1 + k]) * ax;
        out[k] = std::uint8_t(upper * (1.0f - ay) + lower * ay + 0.5f);
      }
    }
  }
}

TEST(ResampleRegion, GivesEveryPixelOfThePlainBilinearBlend) {
  struct Case {
    std::int32_t sw, sh;     // the source
    float x, y, w, h;        // the part of it read
    PixelRect into;          // where in a 40 x 30 target
  };
  const Case cases[] = {
      {8, 6, 0, 0, 8, 6, {0, 0, 39, 29}},              // enlarged, rows read many times over
      {8, 6, 0, 0, 8, 6, {3, 2, 30, 27}},              // into a box, the rest kept
      {64, 48, 0, 0, 64, 48, {0, 0, 39, 29}},          // shrunk, rows skipped
      {9, 7, 1.5f, -0.75f, 5.25f, 8.5f, {1, 1, 38, 20}},  // fractions, past the source's edges
      {1, 1, 0, 0, 1, 1, {0, 0, 39, 29}},              // one pixel
      {40, 30, 0, 0, 40, 30, {0, 0, 39, 29}},          // the same size
      {13, 1, 0, 0, 13, 1, {5, 5, 5, 25}},             // one row, one column
      // One to one at whole pixels (a copy), inside, past every edge, wholly outside, into a box;
      // and half a pixel off, which blends.
      {50, 40, 7, 5, 40, 30, {0, 0, 39, 29}},
      {30, 20, -6, -4, 40, 30, {0, 0, 39, 29}},
      {30, 20, 12, 9, 40, 30, {0, 0, 39, 29}},
      {10, 10, 45, -20, 40, 30, {0, 0, 39, 29}},
      {10, 10, -60, 3, 40, 30, {0, 0, 39, 29}},
      {30, 20, -3, 2, 28, 20, {5, 5, 32, 24}},
      {50, 40, 7.5f, 5, 40, 30, {0, 0, 39, 29}},
  };
  std::mt19937 rng(11);
  for (const Case& c : cases) {
    Image src(c.sw, c.sh);
    for (std::uint8_t& b : src.pixels) b = std::uint8_t(rng());
    Image got(40, 30), want(40, 30);
    // A marker colour, so a write outside the box shows up in the comparison and pixels there must
    // survive.
    got.Fill(PackRgba(1, 2, 3, 4));
    want.Fill(PackRgba(1, 2, 3, 4));
    ASSERT_EQ(ResampleRegionInto(src, c.x, c.y, c.w, c.h, got, c.into), kOk);
    BilinearOnItsOwn(src, c.x, c.y, c.w, c.h, want, c.into);
    EXPECT_EQ(got.pixels, want.pixels) << c.sw << "x" << c.sh << " into " << c.into.x0 << "," << c.into.y0;
  }
}

TEST(ResampleRegion, RefusesEmptyImagesAndBadSizes) {
  Image src(2, 2), dst(2, 2), empty;
  EXPECT_EQ(ResampleRegion(empty, 0, 0, 2, 2, dst), kStatusInvalid);
  EXPECT_EQ(ResampleRegion(src, 0, 0, 2, 2, empty), kStatusInvalid);
  EXPECT_EQ(ResampleRegion(src, 0, 0, 0, 2, dst), kStatusInvalid);
  EXPECT_EQ(ResampleRegion(src, 0, 0, 2, -1, dst), kStatusInvalid);
  // NaN has to be refused too, though it is neither zero nor negative.
  EXPECT_EQ(ResampleRegion(src, std::nanf(""), 0, 2, 2, dst), kStatusInvalid);
}

TEST(CopyMaskedRegion, LiftsTheSelectedBoxScaledByCoverage) {
  Image src(4, 3);
  src.Fill(PackRgba(200, 100, 50, 255));
  SelectionMask sel;
  sel.Resize(4, 3);
  std::vector<std::uint8_t> bytes(12, 0);
  // Row 1 of a 4-wide mask, columns 1 and 2: the selected box is 2 x 1 at (1, 1).
  bytes[1 * 4 + 1] = 255;
  bytes[1 * 4 + 2] = 128;
  sel.Combine(bytes.data(), 4, 3, kCombineReplace);
  FloatingPatch patch;
  CopyMaskedRegion(patch, src, sel);
  EXPECT_EQ(patch.x, 1);
  EXPECT_EQ(patch.y, 1);
  ASSERT_EQ(patch.image.width, 2);
  ASSERT_EQ(patch.image.height, 1);
  EXPECT_EQ(patch.image.GetPixel(0, 0), PackRgba(200, 100, 50, 255));
  // Colour and alpha are both scaled by 128 / 255, which keeps the pixel premultiplied: 200
  // becomes 100.4, stored as 100.
  EXPECT_EQ(patch.image.GetPixel(1, 0), PackRgba(100, 50, 25, 128));

  FloatingPatch untouched;
  // A marker value: an empty selection must leave the patch as it was, not reset it.
  untouched.x = 7;
  sel.Clear();
  CopyMaskedRegion(untouched, src, sel);
  EXPECT_EQ(untouched.x, 7);
  EXPECT_TRUE(untouched.image.Empty());
}

}  // namespace
}  // namespace velmo
