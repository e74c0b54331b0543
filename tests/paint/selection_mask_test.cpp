/*
 * Exercises a selection stored as one coverage byte per pixel with a bounding box beside it. The
 * helpers build masks by sizing them first and then combining bytes in, the path that also brings
 * the bounds up to date. The tests follow such masks through combining, inverting, growing,
 * shrinking and feathering, and check the shape fillers and the distance transform on plain
 * buffers. A mask with no covered pixel counts as no selection and then reads as fully selected,
 * so tests that care about the real bytes look at coverage rather than Get.
 */
#include "paint/selection_mask.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velmo {
namespace {

SelectionMask MaskFrom(std::int32_t w, std::int32_t h, const std::vector<std::uint8_t>& bytes) {
  SelectionMask m;
  // Resize has to come first: Combine ignores input whose width or height differs from the mask's,
  // and a new mask would stay as it was.
  m.Resize(w, h);
  m.Combine(bytes.data(), w, h, kCombineReplace);
  return m;
}

// A disc of the given radius about (cx, cy): 255 where the pixel centre distance is <= r.
SelectionMask Disc(std::int32_t w, std::int32_t h, double cx, double cy, double r) {
  std::vector<std::uint8_t> bytes(std::size_t(w) * h, 0);
  for (std::int32_t y = 0; y < h; ++y)
    for (std::int32_t x = 0; x < w; ++x)
      if (std::hypot(x - cx, y - cy) <= r) bytes[std::size_t(y) * w + x] = 255;
  return MaskFrom(w, h, bytes);
}

std::uint64_t Total(const SelectionMask& m) {
  std::uint64_t sum = 0;
  for (std::uint8_t b : m.coverage) sum += b;
  return sum;
}

TEST(SelectionMask, CombineModesWithIntersectRounding) {
  struct Case {
    std::int32_t mode;
    std::uint8_t a, b, expected;
  } cases[] = {
      {kCombineReplace, 200, 100, 100}, {kCombineAdd, 200, 100, 200},      {kCombineAdd, 10, 100, 100},
      {kCombineSubtract, 200, 100, 155}, {kCombineSubtract, 50, 100, 50},  {kCombineIntersect, 200, 100, 78},
      {kCombineIntersect, 255, 255, 255}, {kCombineIntersect, 128, 128, 64}, {kCombineIntersect, 1, 127, 0},
      {7, 200, 100, 200},  // unknown mode: no byte changes
  };
  // Add keeps the larger byte, and subtract the smaller of a and 255 - b, so 200 and 100 give 155.
  // Intersect multiplies and rounds: 200 * 100 / 255 is 78.4, stored as 78, while 1 * 127 / 255 is
  // just under a half and becomes 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " a " << int(c.a) << " b " << int(c.b));
    SelectionMask m = MaskFrom(2, 1, {c.a, 0});
    const std::uint8_t other[2] = {c.b, 0};
    m.Combine(other, 2, 1, c.mode);
    // Reads the byte itself: Get would report 255 once the intersect case of 1 and 127 has emptied
    // the mask.
    EXPECT_EQ(m.coverage[0], c.expected);
  }
}

TEST(SelectionMask, CombineIgnoresMissingOrMisSizedInput) {
  SelectionMask m = MaskFrom(2, 2, {9, 9, 9, 9});
  const std::uint8_t other[6] = {};
  m.Combine(nullptr, 2, 2, kCombineReplace);
  m.Combine(other, 3, 2, kCombineReplace);
  EXPECT_EQ(m.coverage, (std::vector<std::uint8_t>{9, 9, 9, 9}));
}

TEST(SelectionMask, EmptiedMaskBecomesNoSelection) {
  SelectionMask m = Disc(20, 20, 5, 5, 3);
  ASSERT_TRUE(m.HasSelection());
  // The centres are about 14 apart and the radii sum to 6, so no pixel is in both discs.
  const SelectionMask far = Disc(20, 20, 15, 15, 3);
  m.Combine(far.coverage.data(), 20, 20, kCombineIntersect);
  EXPECT_FALSE(m.HasSelection());
  EXPECT_EQ(m.Get(5, 5), 255);  // no selection reads as everything selected
  EXPECT_EQ(m.bounds.x1, -1);
  EXPECT_EQ(m.Bounds().x1, 19);
}

TEST(SelectionMask, InvertSwapsFullAndNone) {
  SelectionMask m;
  m.Resize(3, 2);
  m.SelectAll();
  m.Invert();
  EXPECT_FALSE(m.HasSelection());
  m.Invert();  // from no selection (coverage 0) to every pixel selected explicitly
  EXPECT_TRUE(m.HasSelection());
  EXPECT_EQ(m.coverage, std::vector<std::uint8_t>(6, 255));
  EXPECT_EQ(m.bounds.x1, 2);
  EXPECT_EQ(m.bounds.y1, 1);
}

TEST(SelectionMask, ResizeToTheSameSizeKeepsTheSelection) {
  SelectionMask m = Disc(10, 10, 5, 5, 2);
  const auto before = m.coverage;
  m.Resize(10, 10);
  EXPECT_EQ(m.coverage, before);
  m.Resize(-3, 4);
  EXPECT_EQ(m.width, 0);
  EXPECT_TRUE(m.coverage.empty());
  EXPECT_EQ(m.Get(0, 0), 255);
}

TEST(SelectionMask, RectangleCornersInAnyOrderAndHalfPixelEdges) {
  std::vector<std::uint8_t> a, b;
  SelectionMask::FillRect(a, 12, 8, 1.0f, 2.0f, 10.5f, 6.0f);
  SelectionMask::FillRect(b, 12, 8, 10.5f, 6.0f, 1.0f, 2.0f);
  EXPECT_EQ(a, b);
  SelectionMask::FillRect(b, 12, 8, 10.5f, 2.0f, 1.0f, 6.0f);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a[3 * 12 + 5], 255);
  EXPECT_EQ(a[3 * 12 + 10], 128);  // the right edge halves pixel 10
  EXPECT_EQ(a[3 * 12 + 11], 0);
  EXPECT_EQ(a[3 * 12 + 0], 0);
  EXPECT_EQ(a[6 * 12 + 5], 0);
  EXPECT_EQ(a[1 * 12 + 5], 0);

  // The rect starts halfway down row 1, so 0.5 * 255 rounds to 128 there.
  SelectionMask::FillRect(a, 4, 4, 0.0f, 1.5f, 4.0f, 4.0f);  // a horizontal edge at half a pixel
  EXPECT_EQ(a[1 * 4 + 2], 128);
}

TEST(SelectionMask, PolygonIsEvenOddAndClipped) {
  std::vector<std::uint8_t> out;
  // The slanted side runs along x + y = 10, which leaves pixel (9, 9) outside, and all three
  // corners lie off the canvas to exercise clipping.
  const float tri[] = {-5.0f, -5.0f, 15.0f, -5.0f, -5.0f, 15.0f};
  SelectionMask::FillPolygon(out, 10, 10, tri, 3);
  EXPECT_EQ(out[0], 255);
  EXPECT_EQ(out[99], 0);
  SelectionMask::FillPolygon(out, 10, 10, tri, 2);  // fewer than 3 points: nothing
  EXPECT_EQ(out, std::vector<std::uint8_t>(100, 0));
  const float nan = std::nanf("");
  const float bad[] = {0.0f, 0.0f, nan, 5.0f, 5.0f, 9.0f};
  SelectionMask::FillPolygon(out, 10, 10, bad, 3);  // must not crash
}

TEST(SelectionMask, GrowAndShrinkKeepADiscRound) {
  struct Case {
    float distance;
    double radius;  // where the new edge should sit
  } cases[] = {{8.0f, 18.0}, {-4.0f, 6.0}, {2.5f, 12.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    SelectionMask m = Disc(64, 64, 32, 32, 10);
    m.GrowShrink(c.distance);
    for (std::int32_t y = 0; y < 64; ++y)
      for (std::int32_t x = 0; x < 64; ++x) {
        const double r = std::hypot(x - 32.0, y - 32.0);
        // An octagon or a square would break this in the diagonal directions.
        const std::uint8_t got = m.coverage[std::size_t(y) * 64 + x];
        // The ring from 1 inside to 1.5 outside the expected radius is left unchecked because the
        // edge is antialiased there. A square growth by 8 would reach 10 + 8 * 1.41, about 21.3,
        // on the diagonal and fail the outer check at 19.5.
        if (r <= c.radius - 1.0) {
          EXPECT_EQ(got, 255) << x << "," << y;
        }
        if (r >= c.radius + 1.5) {
          EXPECT_EQ(got, 0) << x << "," << y;
        }
      }
  }
}

TEST(SelectionMask, GrowOnAWideCanvasUsesExactDistances) {
  // Squared distances here pass 2^24, where a float grid would blur the edge.
  const std::int32_t w = 9000;
  std::vector<std::uint8_t> bytes(std::size_t(w) * 2, 0);
  bytes[0] = bytes[std::size_t(w)] = 255;
  bytes[std::size_t(w) - 1] = bytes[std::size_t(2 * w) - 1] = 255;
  SelectionMask m = MaskFrom(w, 2, bytes);
  const double d = 4400.3;
  m.GrowShrink(float(d));
  for (std::int32_t x = 0; x < w; ++x) {
    // t is the distance to the nearer seeded column. GrowShrink receives a float, so the same
    // rounded distance is used here: at t = 4401 v is about 0.2998 and the byte is 76, at 4400 it
    // is 255 and at 4402 it is 0.
    const double t = double(std::min(x, w - 1 - x));
    const double v = std::clamp(1.0 + double(float(d)) - t, 0.0, 1.0);
    ASSERT_EQ(m.coverage[std::size_t(x)], std::uint8_t(v * 255.0 + 0.5)) << x;
  }
}

TEST(SelectionMask, GrowingWithoutAFullyCoveredPixelSelectsNothing) {
  // Growth measures from pixels at 255; with all 64 bytes at 100 there is nothing to measure from,
  // whatever the distance.
  SelectionMask m = MaskFrom(8, 8, std::vector<std::uint8_t>(64, 100));
  m.GrowShrink(50.0f);
  EXPECT_FALSE(m.HasSelection());
  EXPECT_EQ(Total(m), 0u);
}

TEST(SelectionMask, FeatherKeepsTheTotalAndTheCanvasBorder) {
  SelectionMask disc = Disc(200, 120, 60, 60, 30);
  const std::uint64_t before = Total(disc);
  disc.Feather(12.0f);
  const std::uint64_t after = Total(disc);
  EXPECT_NEAR(double(after), double(before), double(before) / 64.0);
  EXPECT_EQ(disc.coverage[60 * 200 + 60], 255);
  EXPECT_GT(disc.coverage[60 * 200 + 95], 0);  // spread past the old edge

  SelectionMask edge;
  edge.Resize(50, 40);
  std::vector<std::uint8_t> left;
  SelectionMask::FillRect(left, 50, 40, 0, 0, 20, 40);
  edge.Combine(left.data(), 50, 40, kCombineReplace);
  edge.Feather(12.0f);
  // Counting pixels outside the canvas as empty would lower this column, so the blur must treat
  // the selection as continuing past the border.
  for (std::int32_t y = 0; y < 40; ++y) EXPECT_EQ(edge.coverage[std::size_t(y) * 50], 255) << y;
}

TEST(SelectionMask, FeatherOnALargeCanvasStaysSymmetric) {
  // Running sums over long windows: integer sums make the blur exactly symmetric.
  SelectionMask m = Disc(3000, 64, 1500, 32, 20);
  m.Feather(150.0f);
  // Column x mirrors to 3000 - x around the centre at 1500; column 0 has no partner inside the
  // canvas.
  for (std::int32_t x = 1; x < 1500; ++x)
    ASSERT_EQ(m.coverage[32 * 3000 + std::size_t(x)], m.coverage[32 * 3000 + std::size_t(3000 - x)]) << x;
}

TEST(SelectionMask, ExtremeAmountsStayBounded) {
  const float inf = std::numeric_limits<float>::infinity();
  SelectionMask grown = Disc(40, 30, 20, 15, 4);
  grown.GrowShrink(inf);
  EXPECT_EQ(grown.coverage, std::vector<std::uint8_t>(40 * 30, 255));
  SelectionMask shrunk = Disc(40, 30, 20, 15, 4);
  shrunk.GrowShrink(-inf);
  EXPECT_FALSE(shrunk.HasSelection());
  SelectionMask same = Disc(40, 30, 20, 15, 4);
  const auto before = same.coverage;
  same.GrowShrink(std::nanf(""));
  same.Feather(std::nanf(""));
  EXPECT_EQ(same.coverage, before);
  same.Feather(inf);  // the widest box there is: one flat average
  // The disc's 49 full pixels spread over 1200 average about 10, still above zero.
  EXPECT_TRUE(same.HasSelection());
  std::vector<std::uint8_t> rect;
  SelectionMask::FillRect(rect, 8, 8, std::nanf(""), 0, 4, 4);
  SelectionMask::FillRect(rect, 8, 8, -inf, -inf, inf, inf);  // must not crash
  SelectionMask::FillRect(rect, 8, 8, -1e9f, -1e9f, 1e9f, 1e9f);
  EXPECT_EQ(rect, std::vector<std::uint8_t>(64, 255));
}

TEST(SelectionMask, DistanceTransformMatchesBruteForce) {
  const std::int32_t w = 13, h = 9;
  const std::pair<int, int> seeds[] = {{0, 0}, {12, 3}, {5, 7}};
  // The large start value means no seed here; real squared distances on this grid stop at 12 * 12
  // + 8 * 8 = 208.
  std::vector<float> grid(std::size_t(w) * h, 1e6f);
  for (auto [x, y] : seeds) grid[std::size_t(y) * w + x] = 0.0f;
  SelectionMask::DistanceTransform(grid.data(), w, h);
  for (std::int32_t y = 0; y < h; ++y)
    for (std::int32_t x = 0; x < w; ++x) {
      float best = 1e9f;
      for (auto [sx, sy] : seeds) best = std::min(best, float((x - sx) * (x - sx) + (y - sy) * (y - sy)));
      EXPECT_EQ(grid[std::size_t(y) * w + x], best) << x << "," << y;
    }
}

}  // namespace
}  // namespace velmo
