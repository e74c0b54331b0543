/*
 * Stamps single dabs onto small canvases and compares chosen pixels, or the whole buffer, with
 * hand-worked values or a second render. Pixel centres sit half a pixel in from integer
 * coordinates, so a dab at (20, 20) is centred on the corner shared by four pixels. The smudge
 * test runs its calls in order on one image and one coverage array, so each step sees what the one
 * before left behind.
 */
#include "paint/dab.h"

#include <gtest/gtest.h>

#include <cmath>

#include "paint/brush_tip.h"

namespace velmo {
namespace {

std::uint8_t AlphaAt(const Image& img, int x, int y) { return std::uint8_t(img.GetPixel(x, y) >> 24); }

TEST(StampDab, HardnessShapesTheEdge) {
  BrushPreset hard;
  hard.hardness = 1.0f;
  Image a(40, 40);
  StampDab(a, hard, BrushColor{0, 0, 0, 255}, 20.0f, 20.0f, 10.0f, 1.0f);
  EXPECT_EQ(AlphaAt(a, 20, 20), 255);
  EXPECT_EQ(AlphaAt(a, 28, 19), 255);  // centre 8.5 px away, inside the rim
  EXPECT_EQ(AlphaAt(a, 30, 19), 0);    // 10.5 px: outside

  BrushPreset soft;
  soft.hardness = 0.0f;
  Image b(40, 40);
  // The true distance also has half a pixel of height in it, about 4.53, but 255 * 0.547 + 0.5 and
  // 255 * 0.55 + 0.5 both truncate to 140.
  StampDab(b, soft, BrushColor{0, 0, 0, 255}, 20.0f, 20.0f, 10.0f, 1.0f);
  // Pixel (24, 19) has its centre 4.5 px from the dab centre: 1 - 4.5 / 10.
  EXPECT_EQ(AlphaAt(b, 24, 19), std::uint8_t(255.0f * 0.55f + 0.5f));
  EXPECT_GT(AlphaAt(b, 21, 19), AlphaAt(b, 24, 19));
}

TEST(StampDab, StrengthAboveOneIsClampedNotWrapped) {
  BrushPreset p;
  p.hardness = 1.0f;
  Image img(16, 16);
  StampDab(img, p, BrushColor{200, 100, 50, 255}, 8, 8, 4, 7.5f);
  EXPECT_EQ(img.GetPixel(8, 8), PackRgba(200, 100, 50, 255));
}

TEST(StampDab, PaperWithoutStrengthLeavesTheDabAlone) {
  BrushTip paper{2, 2, {0, 128, 255, 30}};
  BrushPreset plain;
  Image ref(32, 32);
  StampDab(ref, plain, BrushColor{10, 20, 30, 255}, 16, 16, 9, 0.8f);

  BrushPreset withPaper = plain;
  withPaper.textureImage = &paper;
  withPaper.textureStrength = 0.0f;
  Image same(32, 32);
  StampDab(same, withPaper, BrushColor{10, 20, 30, 255}, 16, 16, 9, 0.8f);
  EXPECT_EQ(same.pixels, ref.pixels);

  withPaper.textureStrength = 1.0f;
  withPaper.textureScale = 0.0f;  // reads as scale 1
  Image grained(32, 32);
  StampDab(grained, withPaper, BrushColor{10, 20, 30, 255}, 16, 16, 9, 0.8f);
  // Without this check the scale comparison below would also pass if the paper were ignored.
  EXPECT_NE(grained.pixels, ref.pixels);
  withPaper.textureScale = 1.0f;
  Image scaleOne(32, 32);
  StampDab(scaleOne, withPaper, BrushColor{10, 20, 30, 255}, 16, 16, 9, 0.8f);
  EXPECT_EQ(grained.pixels, scaleOne.pixels);
}

TEST(StampDab, DegenerateInputsDoNothing) {
  BrushPreset p;
  Image img(8, 8);
  const auto zero = img.pixels;
  // NAN fails every ordered comparison, so a plain "radius <= 0" test would let it through.
  for (float r : {0.0f, -1.0f, NAN}) StampDab(img, p, BrushColor{}, 4, 4, r, 1.0f);
  StampDab(img, p, BrushColor{}, 4, 4, 3, 0.0f);
  StampDab(img, p, BrushColor{}, 400, 4, 3, 1.0f);
  StampDab(img, p, BrushColor{}, NAN, 4, 3, 1.0f);
  EXPECT_EQ(img.pixels, zero);
  Image empty;
  StampDab(empty, p, BrushColor{}, 0, 0, 3, 1.0f);
}

TEST(DabFootprint, SaturatesInsteadOfWrapping) {
  // The box edges lie far beyond the int32 range here. The box is inclusive, so a 100 x 50 canvas
  // ends at 99 and 49.
  const DabBox all = DabFootprint(5, 5, 3.4e38f, 100, 50);
  EXPECT_EQ(all.x0, 0);
  EXPECT_EQ(all.y0, 0);
  EXPECT_EQ(all.x1, 99);
  EXPECT_EQ(all.y1, 49);
  EXPECT_TRUE(DabFootprint(-1e30f, 5, 3, 100, 50).Empty());
  EXPECT_TRUE(DabFootprint(5, 5, NAN, 100, 50).Empty());
}

TEST(StampSmudgeDab, NoMotionChangesNothingAndMotionDrags) {
  Image snap(32, 32);
  // Opaque red on the left half, clear on the right, so a drag to the right carries red over the
  // border at x = 16.
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 16; ++x) snap.SetPixel(x, y, 0xFF0000FFu);
  const Image before = snap;
  std::vector<std::uint8_t> cov(32 * 32, 0), scratch;
  BrushPreset p;
  StampSmudgeDab(snap, cov, scratch, p, 16, 16, 0, 0, 6, 1.0f);
  EXPECT_EQ(snap.pixels, before.pixels);
  EXPECT_EQ(cov, std::vector<std::uint8_t>(32 * 32, 0));

  StampSmudgeDab(snap, cov, scratch, p, 17, 16, 4, 0, 6, 1.0f);  // moved right by 4
  EXPECT_EQ(snap.GetPixel(17, 16), 0xFF0000FFu);   // now shows what was 4 px to the left
  // Coverage is row-major with one byte per pixel, hence y * 32 + x.
  EXPECT_EQ(cov[16 * 32 + 17], 255);
  EXPECT_EQ(snap.GetPixel(31, 0), 0u);

  std::vector<std::uint8_t> none;
  StampSmudgeDab(snap, none, scratch, p, 17, 16, 4, 0, 6, 1.0f);  // no coverage array: nothing
  StampSmudgeDab(snap, cov, scratch, p, 17, 16, 1e30f, -1e30f, 6, 1.0f);  // far motion reads outside
}

}  // namespace
}  // namespace velmo
