/*
 * Pins down the generated tip rasters, the two ways of sampling them, value noise and the portable
 * maths functions. Rasters are compared by hash, while sampling is checked on tips of a few texels
 * whose answers can be worked out by hand. Tip sampling ends at the borders of a 0 to 1 square and
 * paper sampling repeats in texel units, so each needs its own edge cases.
 */
#include "paint/brush_tip.h"

#include <gtest/gtest.h>

#include "paint/portable_math.h"

namespace velmo {
namespace {

// Xors each byte in before multiplying, so a byte's position counts as well as its value. The
// product wraps modulo 2^64, and the expected hashes hold only for these two constants.
std::uint64_t Fnv(const std::vector<std::uint8_t>& bytes) {
  std::uint64_t h = 1469598103934665603ull;
  for (std::uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
  return h;
}

// The starter rasters are installed into every brush library and hashed by the golden strokes:
// they must come out byte-identical on every platform and build.
TEST(BrushTip, ProceduralRastersAreBitStable) {
  const BrushTip splatter = MakeShapedTip(64, 853665);
  const BrushTip paper = MakeNoiseTip(256, 782069);
  const BrushTip chalk = MakeRoundTip(64, 827845);
  ASSERT_EQ(splatter.texels.size(), 64u * 64u);
  ASSERT_EQ(paper.texels.size(), 256u * 256u);
  EXPECT_EQ(Fnv(splatter.texels), 0x8501adfcc8fc4a8bull) << std::hex << Fnv(splatter.texels);
  EXPECT_EQ(Fnv(paper.texels), 0x7c0ac6aa4c9bdd80ull) << std::hex << Fnv(paper.texels);
  EXPECT_EQ(Fnv(chalk.texels), 0xb6fbb3166f017f2cull) << std::hex << Fnv(chalk.texels);
  EXPECT_EQ(MakeRoundTip(64, 827845).texels, chalk.texels);
  EXPECT_NE(MakeRoundTip(64, 1).texels, chalk.texels);
  EXPECT_TRUE(MakeNoiseTip(0, 1).texels.empty());
  EXPECT_TRUE(MakeNoiseTip(-5, 1).texels.empty());
  EXPECT_EQ(MakeShapedTip(1, 3).texels.size(), 1u);
}

TEST(BrushTip, SampleTipBlendsInsideAndIsZeroOutside) {
  // Row by row the texels are 0, 255 and 255, 255, so halfway along the top edge gives (0 + 1) / 2
  // = 0.5.
  BrushTip tip{2, 2, {0, 255, 255, 255}};
  EXPECT_FLOAT_EQ(SampleTip(tip, 0.0f, 0.0f), 0.0f);
  EXPECT_FLOAT_EQ(SampleTip(tip, 1.0f, 0.0f), 1.0f);
  EXPECT_FLOAT_EQ(SampleTip(tip, 0.5f, 0.0f), 0.5f);
  EXPECT_FLOAT_EQ(SampleTip(tip, -0.01f, 0.5f), 0.0f);
  EXPECT_FLOAT_EQ(SampleTip(tip, 0.5f, 1.01f), 0.0f);
  EXPECT_FLOAT_EQ(SampleTip(BrushTip{}, 0.5f, 0.5f), 1.0f);
}

TEST(BrushTip, SingleTexelTipsSampleTheirOnlyTexel) {
  // 51 / 255 = 0.2. A side of one texel has no neighbour to blend with, so the coordinate along it
  // must not matter.
  const BrushTip dot{1, 1, {51}};
  const BrushTip column{1, 2, {0, 255}};
  EXPECT_FLOAT_EQ(SampleTip(dot, 0.7f, 0.2f), 0.2f);
  EXPECT_FLOAT_EQ(SampleTip(column, 0.9f, 1.0f), 1.0f);
  EXPECT_FLOAT_EQ(SampleTip(column, 0.3f, 0.5f), 0.5f);
}

TEST(BrushTip, PaperWrapsNegativeCoordinatesLikePositiveOnes) {
  BrushTip paper{4, 4, {}};
  for (int i = 0; i < 16; ++i) paper.texels.push_back(std::uint8_t(i * 16));
  for (float u : {0.0f, 1.25f, 2.5f, 3.75f})
    for (float v : {0.0f, 0.5f, 3.0f}) {
      EXPECT_FLOAT_EQ(SamplePaper(paper, u - 4.0f, v - 8.0f), SamplePaper(paper, u, v));
      EXPECT_FLOAT_EQ(SamplePaper(paper, u + 400.0f, v), SamplePaper(paper, u, v));
    }
  // Halfway between texel 3 (48) and, across the seam, texel 0 (0): 24 / 255. The first term is
  // multiplied by zero and adds nothing.
  EXPECT_FLOAT_EQ(SamplePaper(paper, 3.5f, 0.0f), (240.0f / 255.0f + 0.0f) / 2.0f * 0.0f + 0.5f * (48.0f / 255.0f));
  EXPECT_FLOAT_EQ(SamplePaper(BrushTip{}, 1, 1), 1.0f);
}

TEST(ValueNoise, IsSmoothBoundedAndSeeded) {
  for (int i = 0; i < 200; ++i) {
    const float v = ValueNoise(i * 0.37f - 20.0f, i * 0.11f, 1.3f, 99);
    EXPECT_GE(v, 0.0f);
    EXPECT_LE(v, 1.0f);
  }
  EXPECT_EQ(ValueNoise(3, 4, 1, 7), LatticeRandom(3, 4, 7));  // on a lattice point
  EXPECT_NE(ValueNoise(3.5f, 4, 1, 7), ValueNoise(3.5f, 4, 1, 8));
}

TEST(PortableMath, MatchesTheLibraryClosely) {
  // Runs past a full turn on both sides, and x as second argument takes Atan2 through both signs.
  for (double x = -7.0; x <= 7.0; x += 0.173) {
    EXPECT_NEAR(portable::Sin(x), std::sin(x), 1e-14) << x;
    EXPECT_NEAR(portable::Cos(x), std::cos(x), 1e-14) << x;
    EXPECT_NEAR(portable::Atan2(x, 1.3), std::atan2(x, 1.3), 1e-14) << x;
    EXPECT_NEAR(portable::Atan2(-1.1, x), std::atan2(-1.1, x), 1e-14) << x;
  }
  for (double x = 0.001; x < 1.0; x += 0.0371)
    for (double e : {1.0, 1.7, 2.5, 4.0}) EXPECT_NEAR(portable::Pow(x, e), std::pow(x, e), 1e-14) << x << "^" << e;
}

}  // namespace
}  // namespace velmo
