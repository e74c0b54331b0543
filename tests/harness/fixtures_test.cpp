/*
 * Pins down the harness helpers with expected values written out by hand: an image hash, an ink
 * count, a stroke comparison, a document full of unusual settings and a synthetic pen stroke. A
 * change in what a helper returns shows up here. The tests share no state, so their order does not
 * matter.
 */
#include "harness/fixtures.h"

#include <gtest/gtest.h>

#include <cmath>

#include "harness/golden_strokes.h"

namespace velmo::harness {
namespace {

// An image without pixels returns the start value untouched. A 1x1 image is four zero bytes, and
// mixing in a zero leaves only the multiplication: the start value times the prime four times,
// wrapping at 64 bits.
TEST(HashImage, StartsFromItsOwnValueAndCoversEveryByte) {
  EXPECT_EQ(HashImage(Image{}), 1469598103934665603ull);
  EXPECT_EQ(HashImage(Image(0, 4)), 1469598103934665603ull);
  std::uint64_t fourZeros = 1469598103934665603ull;
  for (int i = 0; i < 4; ++i) fourZeros *= 1099511628211ull;
  EXPECT_EQ(HashImage(Image(1, 1)), fourZeros);
  Image a(3, 2), b(3, 2);
  // The last pixel differs by the smallest step, so a hash that stopped early would miss it.
  b.SetPixel(2, 1, PackRgba(0, 0, 0, 1));
  EXPECT_NE(HashImage(a), HashImage(b));
}

TEST(CountInkedPixels, CountsNonZeroAlphaOnly) {
  Image img(4, 2);
  img.SetPixel(0, 0, PackRgba(255, 255, 255, 0));
  img.SetPixel(1, 0, PackRgba(0, 0, 0, 1));
  img.SetPixel(3, 1, 0xFF000000u);
  EXPECT_EQ(CountInkedPixels(img), 2);
  EXPECT_EQ(CountInkedPixels(Image{}), 0);
}

TEST(StrokeListsEqual, ComparesExactlyWithNaNNeverEqual) {
  LineStroke s;
  s.points = {{1, 2, 3}, {4, 5, 6}};
  s.SetRgba(0xFF102030u);
  EXPECT_TRUE(StrokeListsEqual({}, {}));
  EXPECT_TRUE(StrokeListsEqual({s}, {s}));
  EXPECT_FALSE(StrokeListsEqual({s}, {}));
  LineStroke r = s;
  r.points[1].radius = 6.0001f;
  EXPECT_FALSE(StrokeListsEqual({s}, {r}));
  r = s;
  r.a = 254;
  EXPECT_FALSE(StrokeListsEqual({s}, {r}));
  LineStroke n = s;
  n.points[0].x = NAN;
  // A list holding a NaN differs even from itself, while 0.0 and -0.0 match below: a bytewise
  // comparison would break both rules.
  EXPECT_FALSE(StrokeListsEqual({n}, {n}));
  LineStroke z = s, mz = s;
  z.points[0].x = 0.0f;
  mz.points[0].x = -0.0f;
  EXPECT_TRUE(StrokeListsEqual({z}, {mz}));
}

TEST(TortureDocument, HoldsTheOddSettingsTheRoundTripTestsRelyOn) {
  Document doc(1536, 864);
  std::vector<std::int16_t> beep;
  BuildTortureDocument(doc, &beep);
  ASSERT_EQ(doc.LayerCount(), 2);
  EXPECT_FALSE(doc.LayerAt(0)->visible);
  EXPECT_TRUE(doc.LayerAt(0)->clip);
  EXPECT_EQ(doc.LayerAt(0)->group, doc.layerGroups[1].id);
  EXPECT_FLOAT_EQ(doc.LayerAt(1)->opacity, 0.85f);
  ASSERT_EQ(doc.CutCount(), 2);
  EXPECT_EQ(doc.CutAt(0)->name, "01 \xC2\xB7 bounce");
  EXPECT_FALSE(doc.CutAt(1)->inTimeline);
  EXPECT_EQ(doc.CutAt(0)->Track(1)->At(5), 1);
  EXPECT_EQ(doc.CutAt(0)->Track(0)->At(2), 0);
  EXPECT_EQ(doc.CutAt(0)->cameraKeys.size(), 2u);
  ASSERT_EQ(beep.size(), 4000u);
  // The cast drops the fraction: sin(0.3455752) * 12000 is about 4064.8, stored as 4064.
  EXPECT_EQ(beep[1], std::int16_t(std::sin(0.3455752) * 12000));
  ASSERT_EQ(doc.audioTracks.size(), 2u);
  EXPECT_TRUE(doc.audioTracks[1].mute);
  EXPECT_EQ(doc.palette.FindById(1), nullptr);  // the erased swatch leaves a hole
  EXPECT_NE(doc.palette.FindById(3), nullptr);
  const Cel* a1 = doc.CelById(0);
  ASSERT_NE(a1, nullptr);
  EXPECT_GT(CountInkedPixels(a1->raster), 1000);
  EXPECT_EQ(a1->indexPlane.Get(5, 5), 0);
  EXPECT_EQ(a1->indexPlane.Get(10, 25), 2);
  EXPECT_EQ(a1->indexPlane.Get(30, 40), 3);
  EXPECT_EQ(a1->indexPlane.Get(63, 47), kNoSwatch);
  EXPECT_TRUE(doc.CelById(1)->generated);
}

TEST(GoldenStrokes, ArcStrokePressureRisesToOneInTheMiddle) {
  const std::vector<StrokeSample> s = MakeArcStroke(0, 0, 24, 48, 24, 0.01);
  // 24 steps with both ends included make 25 samples, so index 12 is the middle and the last time
  // is 24 * 0.01 = 0.24.
  ASSERT_EQ(s.size(), 25u);
  EXPECT_FLOAT_EQ(s[0].pressure, 0.25f);
  EXPECT_NEAR(s[12].pressure, 1.0f, 1e-6f);
  EXPECT_NEAR(s[24].pressure, 0.25f, 1e-6f);
  EXPECT_FLOAT_EQ(s[12].x, 12.0f);
  EXPECT_FLOAT_EQ(s[12].y, 24.0f);
  EXPECT_DOUBLE_EQ(s[24].time, 0.24);
}

}  // namespace
}  // namespace velmo::harness
