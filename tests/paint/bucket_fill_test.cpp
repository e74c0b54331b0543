#include "paint/bucket_fill.h"

#include <gtest/gtest.h>

#include <random>

namespace velmo {
namespace {

constexpr std::uint32_t kInk = 0xFF000000u;
constexpr std::uint32_t kRed = 0xFF0000FFu;

// A w x h transparent image with a one-pixel square outline from (x0, y0) to (x1, y1).
Image Outline(std::int32_t w, std::int32_t h, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
  Image img(w, h);
  for (std::int32_t x = x0; x <= x1; ++x) {
    img.SetPixel(x, y0, kInk);
    img.SetPixel(x, y1, kInk);
  }
  for (std::int32_t y = y0; y <= y1; ++y) {
    img.SetPixel(x0, y, kInk);
    img.SetPixel(x1, y, kInk);
  }
  return img;
}

struct Fill {
  bool ok = false;
  std::vector<std::uint8_t> mask;
  PixelRect rect;
  std::int32_t w = 0;
  std::uint8_t At(std::int32_t x, std::int32_t y) const { return mask[std::size_t(y) * std::size_t(w) + std::size_t(x)]; }
};

Fill Pour(const Image& img, std::int32_t x, std::int32_t y, FillOptions options) {
  Fill f;
  f.w = img.width;
  f.ok = FillWithGapClosing(img, x, y, options, f.mask, f.rect);
  return f;
}

FillOptions Gap(std::int32_t gap) {
  FillOptions o;
  o.gapClose = gap;
  return o;
}

// The fill as a plain sequence of whole-image passes, to hold the fast version to.
std::vector<std::uint8_t> ReferenceFill(const Image& img, std::int32_t sx, std::int32_t sy, const FillOptions& o) {
  const std::int32_t w = img.width, h = img.height;
  const std::int32_t tol = std::max(o.tolerance, 0), gap = std::max(o.gapClose, 0);
  const std::uint32_t seed = img.GetPixel(sx, sy);
  auto matches = [&](std::int32_t x, std::int32_t y) {
    const std::uint32_t p = img.GetPixel(x, y);
    for (int c = 0; c < 4; ++c)
      if (std::abs(std::int32_t((p >> (8 * c)) & 0xFF) - std::int32_t((seed >> (8 * c)) & 0xFF)) > tol) return false;
    return true;
  };
  std::vector<std::uint8_t> region(std::size_t(w) * h, 0), block(region.size(), 0), m(region.size(), 0);
  for (std::int32_t y = 0; y < h; ++y)
    for (std::int32_t x = 0; x < w; ++x) m[std::size_t(y) * w + x] = matches(x, y) ? 1 : 0;
  const bool closing = gap >= 1 && o.contiguous;
  if (closing) {
    for (std::size_t i = 0; i < m.size(); ++i) block[i] = m[i] ? 0 : 1;
    for (std::int32_t i = 0; i < gap; ++i) DilateCross(block, w, h);
    block[std::size_t(sy) * w + sx] = 0;
  }
  if (o.contiguous) {
    std::vector<std::pair<std::int32_t, std::int32_t>> stack{{sx, sy}};
    while (!stack.empty()) {
      auto [x, y] = stack.back();
      stack.pop_back();
      if (x < 0 || y < 0 || x >= w || y >= h) continue;
      const std::size_t i = std::size_t(y) * w + x;
      if (region[i] || !m[i] || block[i]) continue;
      region[i] = 1;
      stack.push_back({x + 1, y});
      stack.push_back({x - 1, y});
      stack.push_back({x, y + 1});
      stack.push_back({x, y - 1});
    }
  } else {
    region = m;
  }
  if (closing)
    for (std::int32_t i = 0; i < gap; ++i) {
      DilateCross(region, w, h);
      for (std::size_t k = 0; k < region.size(); ++k) region[k] = region[k] && m[k];
    }
  for (std::int32_t i = 0; i < o.grow; ++i) DilateCross(region, w, h);
  for (auto& b : region) b = b ? 255 : 0;
  return region;
}

TEST(DilateCross, GrowsASinglePixelIntoACrossNotADiamond) {
  std::vector<std::uint8_t> mask(25, 0);
  mask[12] = 255;  // (2, 2)
  DilateCross(mask, 5, 5);
  std::int32_t set = 0;
  for (std::uint8_t b : mask) set += b ? 1 : 0;
  EXPECT_EQ(set, 5);
  EXPECT_EQ(mask[12], 255);  // set bytes keep their value
  EXPECT_EQ(mask[7], 1);
  EXPECT_EQ(mask[11], 1);
  EXPECT_EQ(mask[13], 1);
  EXPECT_EQ(mask[17], 1);
  EXPECT_EQ(mask[6], 0);  // a cascading in-place pass would have reached the diagonal
  EXPECT_EQ(mask[18], 0);
}

TEST(BucketFill, OnePixelBreakLeaksWithoutGapClosingAndHoldsWithIt) {
  Image img = Outline(40, 40, 10, 10, 29, 29);
  img.SetPixel(20, 10, 0);  // the break
  const Fill open = Pour(img, 20, 20, Gap(0));
  ASSERT_TRUE(open.ok);
  EXPECT_EQ(open.At(0, 0), 255);

  for (std::int32_t gap : {1, 2, 3}) {
    SCOPED_TRACE(gap);
    const Fill sealed = Pour(img, 20, 20, Gap(gap));
    ASSERT_TRUE(sealed.ok);
    EXPECT_EQ(sealed.At(0, 0), 0);
    EXPECT_EQ(sealed.At(20, 9), 0);
    // Still reaches the outline's inner edge on every side, and plugs the break itself.
    EXPECT_EQ(sealed.At(11, 20), 255);
    EXPECT_EQ(sealed.At(28, 20), 255);
    EXPECT_EQ(sealed.At(20, 11), 255);
    EXPECT_EQ(sealed.At(20, 28), 255);
    EXPECT_EQ(sealed.At(20, 10), 255);
    EXPECT_EQ(sealed.At(10, 20), 0);  // the line itself is not taken
    EXPECT_EQ(sealed.rect.x0, 11);
    EXPECT_EQ(sealed.rect.y0, 10);
    EXPECT_EQ(sealed.rect.x1, 28);
    EXPECT_EQ(sealed.rect.y1, 28);
  }
}

TEST(BucketFill, MatchesThePassByPassDefinitionOnRandomLineArt) {
  std::mt19937 rng(7);
  for (int round = 0; round < 16; ++round) {
    // Rows of one word and of several (the line thickening works 64 pixels at a time).
    const std::int32_t w = round % 2 ? 150 : 48, h = 37;
    Image img(w, h);
    for (int s = 0; s < w * 3 / 4; ++s) {  // short random strokes, some of them in another colour
      std::int32_t x = std::int32_t(rng() % std::uint32_t(w)), y = std::int32_t(rng() % std::uint32_t(h));
      const std::uint32_t colour = rng() % 4 == 0 ? PackRgba(40, 40, 40, 255) : kInk;
      for (int k = 0; k < 12; ++k) {
        img.SetPixel(x, y, colour);
        x += std::int32_t(rng() % 3) - 1;
        y += std::int32_t(rng() % 3) - 1;
      }
    }
    FillOptions o;
    o.gapClose = round == 15 ? 70 : std::int32_t(rng() % 7);  // 70: past the stepped thickening
    o.grow = std::int32_t(rng() % 3);
    o.tolerance = rng() % 2 ? 0 : 60;
    o.contiguous = rng() % 5 == 0 ? 0 : 1;
    const std::int32_t sx = std::int32_t(rng() % std::uint32_t(w)), sy = std::int32_t(rng() % std::uint32_t(h));
    SCOPED_TRACE(::testing::Message() << "round " << round << " gap " << o.gapClose << " grow " << o.grow);
    const Fill f = Pour(img, sx, sy, o);
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(f.mask, ReferenceFill(img, sx, sy, o));
  }
}

TEST(BucketFill, GapClosesAcrossEverySixtyFourPixelSeam) {
  // Holes of 3 pixels sealed by gap 2 only if the thickening crosses from one word to the next.
  for (std::int32_t holeStart : {61, 62, 63, 64, 127, 128}) {
    SCOPED_TRACE(holeStart);
    Image img(150, 30);
    for (std::int32_t x = 0; x < 150; ++x)
      if (x < holeStart || x > holeStart + 2) img.SetPixel(x, 10, kInk);
    const Fill sealed = Pour(img, holeStart + 1, 20, Gap(2));
    EXPECT_EQ(sealed.At(holeStart + 1, 2), 0);
    EXPECT_EQ(sealed.At(holeStart + 1, 11), 255);
    EXPECT_EQ(Pour(img, holeStart + 1, 20, Gap(1)).At(holeStart + 1, 2), 255);
  }
}

TEST(BucketFill, SeedInsideTheThickenedBandIsNotRefused) {
  // A pocket two pixels from the line: every neighbour of the seed lies in the gap-5 band.
  Image img = Outline(30, 30, 5, 5, 24, 24);
  const Fill f = Pour(img, 7, 15, Gap(5));
  ASSERT_TRUE(f.ok);
  EXPECT_EQ(f.At(7, 15), 255);
  EXPECT_EQ(f.At(6, 15), 255);           // regrown towards the line
  EXPECT_EQ(f.At(7 + 6, 15), 0);          // further than gap steps from the click
  EXPECT_EQ(f.At(5, 15), 0);
}

TEST(BucketFill, NonContiguousTakesEveryMatchingIsland) {
  Image img(20, 10);
  img.Fill(kInk);
  img.SetPixel(2, 2, kRed);
  img.SetPixel(17, 8, kRed);
  FillOptions o;
  o.contiguous = 0;
  o.gapClose = 3;  // ignored without contiguous
  const Fill f = Pour(img, 2, 2, o);
  ASSERT_TRUE(f.ok);
  EXPECT_EQ(f.At(17, 8), 255);
  EXPECT_EQ(f.At(3, 2), 0);
  EXPECT_EQ(f.rect.x0, 2);
  EXPECT_EQ(f.rect.y1, 8);
}

TEST(BucketFill, ToleranceExtremes) {
  Image img(4, 1);
  img.SetPixel(0, 0, PackRgba(10, 10, 10, 255));
  img.SetPixel(1, 0, PackRgba(11, 10, 10, 255));
  img.SetPixel(2, 0, 0);
  img.SetPixel(3, 0, 0xFFFFFFFFu);
  struct Case {
    std::int32_t tolerance;
    std::vector<std::uint8_t> expected;
  } cases[] = {
      {-5, {255, 0, 0, 0}},  // negative reads as 0: exact colour only
      {0, {255, 0, 0, 0}},
      {1, {255, 255, 0, 0}},
      {255, {255, 255, 255, 255}},  // everything matches, whatever the distance
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tolerance);
    FillOptions o;
    o.tolerance = c.tolerance;
    o.contiguous = 0;
    EXPECT_EQ(Pour(img, 0, 0, o).mask, c.expected);
  }
}

TEST(BucketFill, GrowReachesUnderTheAntialiasedEdge) {
  Image img(10, 1);
  img.SetPixel(5, 0, PackRgba(0, 0, 0, 120));  // soft edge
  img.SetPixel(6, 0, kInk);
  FillOptions o;
  o.grow = 1;
  const Fill f = Pour(img, 0, 0, o);
  EXPECT_EQ(f.At(5, 0), 255);
  EXPECT_EQ(f.At(6, 0), 0);
  EXPECT_EQ(f.rect.x1, 5);
}

TEST(BucketFill, SoftenAveragesTheEdgeAndWidensTheBox) {
  Image img = Outline(12, 12, 2, 2, 9, 9);
  FillOptions o;
  o.soften = 1;
  const Fill f = Pour(img, 5, 5, o);
  ASSERT_TRUE(f.ok);
  EXPECT_EQ(f.At(5, 5), 255);
  EXPECT_EQ(f.At(3, 5), (255 * 6) / 9);  // two of three columns inside
  EXPECT_EQ(f.At(3, 3), (255 * 4) / 9);
  EXPECT_EQ(f.At(2, 5), (255 * 3) / 9);  // the line gets a third
  EXPECT_EQ(f.rect.x0, 2);
  EXPECT_EQ(f.rect.x1, 9);
}

TEST(BucketFill, RefusesEmptyImagesAndOutsideSeedsLeavingOutputsAlone) {
  std::vector<std::uint8_t> mask = {7};
  PixelRect rect{1, 2, 3, 4};
  EXPECT_FALSE(FillWithGapClosing(Image(), 0, 0, FillOptions{}, mask, rect));
  const Image img(4, 4);
  for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {4, 0}, {0, 4}})
    EXPECT_FALSE(FillWithGapClosing(img, x, y, FillOptions{}, mask, rect));
  EXPECT_EQ(mask, std::vector<std::uint8_t>{7});
  EXPECT_EQ(rect.x0, 1);
  EXPECT_EQ(rect.y1, 4);
}

TEST(BucketFill, HugeGapAndGrowStayBounded) {
  Image img = Outline(30, 20, 3, 3, 26, 16);
  FillOptions o;
  o.gapClose = 1 << 30;
  o.grow = 1 << 30;
  const Fill f = Pour(img, 10, 10, o);
  ASSERT_TRUE(f.ok);
  EXPECT_EQ(f.At(0, 0), 255);  // grown over the whole image
  EXPECT_EQ(f.rect.x1, 29);
}

}  // namespace
}  // namespace velmo
