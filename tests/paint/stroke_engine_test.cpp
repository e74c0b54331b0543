/*
 * Drives a stroke engine from Begin through AddSample to End, or through ReplayStroke for a whole
 * list of samples, and checks the pixels it leaves. Begin binds an image and a preset and refuses
 * bad input; samples then turn into evenly spaced dabs, or timed ones for a resting airbrush; End
 * returns whether anything changed and writes the inclusive box of the change. During a stroke,
 * TakeRecentRect with CompositeRect must give the same picture as Composite. Other tests feed huge
 * or non-finite positions and presets and require bounded work.
 */
#include "paint/stroke_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "paint/dab.h"

namespace velmo {
namespace {

StrokeSample At(float x, float y, double time, float pressure = 1.0f) {
  StrokeSample s;
  s.x = x;
  s.y = y;
  s.pressure = pressure;
  s.time = time;
  return s;
}

std::uint8_t Alpha(const Image& img, int x, int y) { return std::uint8_t(img.GetPixel(x, y) >> 24); }

TEST(EvalDynamicsCurve, EachModeFollowsItsFormula) {
  struct Case {
    std::int32_t mode;
    float strength, x, expected;
  } cases[] = {
      {0, 1.0f, 0.3f, 0.3f},
      {1, 1.0f, 0.5f, 0.0625f},         // x^4
      {1, 0.0f, 0.5f, 0.5f},            // strength 0: exponent 1
      {1, 2.0f, 0.5f, 0.0625f},         // strength clamps to 1
      {2, 1.0f, 0.5f, 0.9375f},         // 1 - (1 - x)^4
      {3, 1.0f, 0.25f, 0.03125f},       // (2x)^4 / 2
      {3, 1.0f, 0.75f, 0.96875f},       // 1 - (2(1 - x))^4 / 2
      {3, 1.0f, 0.5f, 0.5f},
      {1, 0.5f, 0.5f, 0.1767767f},      // x^2.5
      {5, 1.0f, 0.3f, 0.3f},            // unknown modes are linear
      {-1, 1.0f, 0.3f, 0.3f},
      {1, 1.0f, -2.0f, 0.0f},           // input clamps
      {1, 1.0f, 7.0f, 1.0f},
  };
  // The exponent is 1 + 3 * strength after strength is capped at 1: strength 0.5 gives 2.5, so an
  // input of 0.5 becomes about 0.177.
  for (const Case& c : cases) {
    const DynamicsCurve curve{c.mode, c.strength, 0.0f, 1.0f};
    EXPECT_NEAR(EvalDynamicsCurve(curve, c.x), c.expected, 1e-6f) << "mode " << c.mode << " x " << c.x;
  }
  EXPECT_FLOAT_EQ(EvalDynamicsCurve({0, 1.0f, 1.0f, 0.25f}, 0.5f), 0.625f);  // lo at 0, hi at 1
}

TEST(StrokeEngine, ATapLaysOneDabAndReportsItsBox) {
  Image img(64, 64);
  BrushPreset pen;
  pen.radius = 5.0f;
  StrokeEngine engine;
  ASSERT_EQ(engine.Begin(img, pen, At(20.3f, 30.6f, 0.0)), kOk);
  std::int32_t rect[4] = {};
  ASSERT_TRUE(engine.End(rect));
  EXPECT_EQ(rect[0], 14);  // floor(15.3) - 1
  EXPECT_EQ(rect[1], 24);  // floor(25.6) - 1
  EXPECT_EQ(rect[2], 27);  // ceil(25.3) + 1
  EXPECT_EQ(rect[3], 37);  // ceil(35.6) + 1

  // One dab at full flow and opacity: exactly the stamp of that dab.
  Image dab(64, 64);
  StampDab(dab, pen, pen.color, 20.3f, 30.6f, 5.0f, 1.0f);
  EXPECT_EQ(img.pixels, dab.pixels);

  Image corner(8, 8);
  // A dab of radius 5 at the origin would start at -6; the box is cut to the image, while the far
  // side stays at ceil(5) + 1 = 6.
  ASSERT_EQ(engine.Begin(corner, pen, At(0.0f, 0.0f, 0.0)), kOk);
  ASSERT_TRUE(engine.End(rect));
  EXPECT_EQ(rect[0], 0);
  EXPECT_EQ(rect[1], 0);
  EXPECT_EQ(rect[2], 6);
  EXPECT_EQ(rect[3], 6);
}

TEST(StrokeEngine, RefusesEmptyTargetsAndIgnoresSamplesWhenIdle) {
  Image empty;
  StrokeEngine engine;
  EXPECT_EQ(engine.Begin(empty, BrushPreset{}, At(1, 1, 0)), kStatusInvalid);
  Image img(8, 8);
  EXPECT_EQ(engine.Begin(img, BrushPreset{}, At(NAN, 1, 0)), kStatusInvalid);
  // Begin has just failed, so the engine is idle and this sample must be dropped; End then has
  // nothing to report.
  engine.AddSample(At(2, 2, 0.1));
  std::int32_t rect[4];
  EXPECT_FALSE(engine.End(rect));
  EXPECT_EQ(ReplayStroke(empty, BrushPreset{}, {At(1, 1, 0)}), kStatusInvalid);
  EXPECT_EQ(ReplayStroke(img, BrushPreset{}, {}), kOk);
  EXPECT_EQ(img.pixels, PixelBytes(img.pixels.size(), 0));
}

TEST(StrokeEngine, OverlappingDabsNeverBuildPastOpacity) {
  Image img(96, 32);
  BrushPreset pen;
  pen.radius = 6.0f;
  pen.hardness = 1.0f;
  pen.opacity = 0.5f;
  pen.spacing = 0.02f;  // heavy overlap
  pen.color = BrushColorFromRgba(0xFF0000FFu);
  std::vector<StrokeSample> s;
  for (int i = 0; i <= 20; ++i) s.push_back(At(10.0f + 3.5f * i, 16.0f, 0.01 * i));
  ASSERT_EQ(ReplayStroke(img, pen, s), kOk);
  int maxAlpha = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) maxAlpha = std::max<int>(maxAlpha, Alpha(img, x, y));
  EXPECT_EQ(maxAlpha, 128);  // 255 * 0.5, however many dabs overlap
}

TEST(StrokeEngine, FlowAboveOneSaturatesInsteadOfWrapping) {
  Image img(32, 32);
  BrushPreset pen;
  // Flow and its curve both exceed one, so a plain conversion to a byte would overflow; the soft
  // edge adds partly covered pixels for the premultiplied check below.
  pen.flow = 3.0f;
  pen.flowCurve = {0, 1.0f, 2.0f, 2.0f};
  pen.hardness = 0.0f;
  pen.color = BrushColorFromRgba(0xFF102030u);
  ASSERT_EQ(ReplayStroke(img, pen, {At(16, 16, 0)}), kOk);
  EXPECT_EQ(img.GetPixel(16, 16), 0xFF102030u);
  for (std::size_t i = 0; i < img.pixels.size(); i += 4)
    for (int c = 0; c < 3; ++c) ASSERT_LE(img.pixels[i + c], img.pixels[i + 3]);
}

TEST(StrokeEngine, AlphaLockRecoloursInkAndKeepsEveryAlphaByte) {
  Image img(64, 32);
  // Each inked column gets its own alpha, 100 to 131, so an alpha taken from a neighbouring column
  // would show. The right half stays bare.
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) img.SetPixel(x, y, PackRgba(40, 20, 10, std::uint8_t(100 + x)));
  const Image before = img;
  BrushPreset pen;
  pen.radius = 6.0f;
  pen.color = BrushColorFromRgba(0xFFFF0000u);
  StrokeEngine engine;
  engine.alphaLock = 1;
  ASSERT_EQ(engine.Begin(img, pen, At(4, 16, 0)), kOk);
  // The stroke runs from x 4 to 59 and so leaves the ink at x 32.
  for (int i = 1; i <= 10; ++i) engine.AddSample(At(4.0f + 5.5f * i, 16, 0.01 * i));
  std::int32_t rect[4];
  ASSERT_TRUE(engine.End(rect));
  bool recoloured = false;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x) {
      ASSERT_EQ(Alpha(img, x, y), Alpha(before, x, y)) << x << "," << y;
      if (x >= 32) {
        ASSERT_EQ(img.GetPixel(x, y), 0u);  // bare paper stays bare
      }
      recoloured |= img.GetPixel(x, y) != before.GetPixel(x, y);
    }
  EXPECT_TRUE(recoloured);

  BrushPreset eraser;
  eraser.mode = kBrushEraser;
  // alphaLock is still set from above and survives a new Begin. Erasing could only lower alpha, so
  // the lock leaves the stroke with no effect and End returns false.
  ASSERT_EQ(engine.Begin(img, eraser, At(10, 16, 0)), kOk);
  engine.AddSample(At(20, 16, 0.01));
  const Image locked = img;
  EXPECT_FALSE(engine.End(rect));
  EXPECT_EQ(img.pixels, locked.pixels);
}

TEST(StrokeEngine, EraserRemovesWhatItCovers) {
  Image img(32, 32);
  img.Fill(0xFF204060u);
  BrushPreset eraser;
  eraser.mode = kBrushEraser;
  eraser.hardness = 1.0f;
  ASSERT_EQ(ReplayStroke(img, eraser, {At(16, 16, 0)}), kOk);
  EXPECT_EQ(img.GetPixel(16, 16), 0u);
  EXPECT_EQ(img.GetPixel(0, 0), 0xFF204060u);
}

// Runs of inked pixels along one row, i.e. the separate dabs of a widely spaced stroke.
int InkRuns(const Image& img, int y) {
  int runs = 0;
  bool in = false;
  for (int x = 0; x < img.width; ++x) {
    const bool inked = Alpha(img, x, y) != 0;
    runs += inked && !in;
    in = inked;
  }
  return runs;
}

TEST(StrokeEngine, SpacingCarriesAcrossSamples) {
  BrushPreset pen;
  pen.radius = 2.0f;
  pen.hardness = 1.0f;
  pen.spacing = 2.0f;  // a step of 8 px: separate dots
  // Equal ends make the curve constant, so pressure does not alter the size and the step stays at
  // spacing 2.0 * diameter 4 = 8.
  pen.sizeCurve = {0, 1, 1, 1};
  for (float stepPx : {0.5f, 1.0f, 3.0f, 25.0f}) {
    Image img(128, 16);
    std::vector<StrokeSample> s;
    // The last sample lies between 109 and 110 for each step size, past the dot at 106 and short
    // of the next at 114, so the count is 13 in all four runs.
    const int n = int(100.0f / stepPx);
    for (int i = 0; i <= n; ++i) s.push_back(At(10.0f + stepPx * i, 8.0f, 0.01 * i));
    ASSERT_EQ(ReplayStroke(img, pen, s), kOk);
    EXPECT_EQ(InkRuns(img, 8), 13) << "samples every " << stepPx << " px";  // 10, 18, ..., 106
  }
}

// Alpha reached at the centre after n identical dabs of weight w on a transparent buffer.
int DabsForAlpha(float w, int alpha) {
  float v = 0.0f;
  for (int n = 1; n < 2000; ++n) {
    // Each dab is rounded back to a whole byte, as in an 8-bit buffer, and the rounding builds up.
    // For w = 0.004 the value goes 1, 2, 3 and so on, one step a dab in the range tested, where
    // unrounded maths would reach only about 97 after 120 dabs.
    v = float(int(255.0f * w + v * (1.0f - w) + 0.5f));
    if (int(v) == alpha) return n;
    // A skipped or unreachable alpha gives a negative count or 0, which fails the caller's lower
    // limit of 119.
    if (int(v) > alpha) return -n;
  }
  return 0;
}

TEST(StrokeEngine, ARestingAirbrushSpraysAtItsRate) {
  Image img(64, 64);
  BrushPreset air;
  air.mode = kBrushAirbrush;
  air.radius = 6.0f;
  air.hardness = 1.0f;
  air.flow = 0.004f;
  air.airRate = 120.0f;
  air.sizeCurve = {0, 1, 1, 1};
  std::vector<StrokeSample> s;
  // No distance is travelled, so dabs come from elapsed time alone: one second at 120 per second
  // is 120 dabs, and the limits leave room for one at the start and for time rounding.
  for (int i = 0; i <= 60; ++i) s.push_back(At(32, 32, i / 60.0));  // one second, held still
  ASSERT_EQ(ReplayStroke(img, air, s), kOk);
  const int n = DabsForAlpha(0.004f, Alpha(img, 32, 32));
  EXPECT_GE(n, 119);
  EXPECT_LE(n, 123);

  BrushPreset flood = air;  // a hand-edited rate cannot lay dabs without end
  flood.airRate = 1e30f;
  Image big(64, 64);
  ASSERT_EQ(ReplayStroke(big, flood, {At(32, 32, 0), At(32, 32, 1e9)}), kOk);
}

TEST(StrokeEngine, SamplesPerSecondUsesElapsedTime) {
  Image img(32, 32);
  StrokeEngine engine;
  ASSERT_EQ(engine.Begin(img, BrushPreset{}, At(1, 1, 0.0)), kOk);
  EXPECT_EQ(engine.SamplesPerSecond(), 0.0f);
  for (int i = 1; i <= 16; ++i) engine.AddSample(At(1.0f + i, 1, 0.01 * i));
  // Sixteen intervals over 0.16 s give 100; counting the opening sample too would give about 106.
  EXPECT_NEAR(engine.SamplesPerSecond(), 100.0f, 1e-3f);
  engine.Reset();
  EXPECT_EQ(engine.SamplesPerSecond(), 0.0f);
}

TEST(StrokeEngine, FullStabiliserStillReachesThePenUpPoint) {
  Image img(256, 64);
  BrushPreset pen;
  pen.stabilizer = 15;
  StrokeEngine engine;
  engine.record = 1;
  ASSERT_EQ(engine.Begin(img, pen, At(10, 32, 0)), kOk);
  for (int i = 1; i <= 20; ++i) engine.AddSample(At(10.0f + 9.0f * i, 32, 0.01 * i));
  std::int32_t rect[4];
  // End has to close the gap that the stabiliser left behind the pen, so recorded is read only
  // afterwards.
  ASSERT_TRUE(engine.End(rect));
  ASSERT_FALSE(engine.recorded.empty());
  const StrokeSample& last = engine.recorded.back();
  EXPECT_LE(std::hypot(last.x - 190.0f, last.y - 32.0f), 0.5f);
  EXPECT_GE(rect[2], 190);

  // A wild jump is walked in a bounded number of steps.
  ASSERT_EQ(engine.Begin(img, pen, At(0, 0, 0)), kOk);
  // Cleared after Begin so the count covers just the jump.
  engine.recorded.clear();
  engine.AddSample(At(1e9f, 0, 0.01));
  EXPECT_LE(engine.recorded.size(), 300u);
  engine.End(rect);
}

// Past about 2^24 pixels a float step no longer moves a point: a loop that walks "until within
// half a pixel" of such a target never ends. Every walk is bounded by its step count, and input
// far outside the canvas is pulled in along its own line before the engine walks anywhere.
TEST(StrokeEngine, FarHugeAndNonFinitePositionsEndInBoundedWork) {
  constexpr float kMax = std::numeric_limits<float>::max();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  const float kNan = std::nanf("");
  struct Case {
    const char* what;
    std::vector<StrokeSample> samples;  // the first begins the stroke
    bool beginRefused;
  };
  const Case cases[] = {
      {"a drag to a far point", {At(20, 20, 0), At(99999999.0f, 99999999.0f, 0.1)}, false},
      {"to 1e30 and back", {At(20, 20, 0), At(1e30f, -1e30f, 0.1), At(30, 30, 0.2)}, false},
      {"the largest floats", {At(20, 20, 0), At(kMax, kMax, 0.1), At(-kMax, kMax, 0.2)}, false},
      {"beginning far away", {At(1e20f, -1e20f, 0), At(20, 20, 0.1)}, false},
      {"back and forth across the float range", {At(20, 20, 0), At(1e9f, 0, 0.1), At(-1e9f, 0, 0.2), At(1e9f, 5e8f, 0.3),
                                                 At(-3e9f, -1e9f, 0.4), At(16777217.0f, 16777219.0f, 0.5)}, false},
      {"non-finite samples are skipped", {At(20, 20, 0), At(kInf, 0, 0.1), At(kNan, kNan, 0.2), At(0, -kInf, 0.3),
                                          At(40, 30, 0.4)}, false},
      {"a non-finite first sample is refused", {At(kNan, 20, 0)}, true},
      {"an infinite first sample is refused", {At(20, -kInf, 0)}, true},
  };
  for (const std::int32_t stabilizer : {0, 15}) {
    for (const std::int32_t mode : {kBrushPen, kBrushAirbrush, kBrushSmudge}) {
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", stabiliser " + std::to_string(stabilizer) + ", mode " + std::to_string(mode));
        Image img(64, 48);
        img.SetPixel(10, 10, PackRgba(255, 0, 0, 255));  // something for the smudge to drag
        BrushPreset brush;
        brush.radius = 2.0f;
        brush.mode = mode;
        brush.stabilizer = stabilizer;
        StrokeEngine engine;
        engine.record = 1;
        if (c.beginRefused) {
          EXPECT_EQ(engine.Begin(img, brush, c.samples[0]), kStatusInvalid);
          continue;
        }
        ASSERT_EQ(engine.Begin(img, brush, c.samples[0]), kOk);
        for (std::size_t i = 1; i < c.samples.size(); ++i) engine.AddSample(c.samples[i]);
        std::int32_t rect[4] = {0, 0, -1, -1};
        engine.End(rect);
        // A few hundred curve points at most, each finite and pulled in to near the canvas.
        EXPECT_LE(engine.recorded.size(), 64u * 8u * c.samples.size());
        std::size_t outside = 0;
        // Written as a negated <= so that NaN, for which <= is false, counts as outside.
        for (const StrokeSample& r : engine.recorded) outside += !(std::fabs(r.x) <= 1e5f && std::fabs(r.y) <= 1e5f);
        EXPECT_EQ(outside, 0u);
      }
    }
  }
  // Pulled in along its own line: a drag toward a far point on the diagonal draws the diagonal.
  Image img(64, 48);
  BrushPreset pen;
  pen.radius = 2.0f;
  // Clamping x and y separately to 64 by 48 would bend the line: at x 40 it would pass through y
  // 31, about 9 pixels off, and miss (40, 40).
  ASSERT_EQ(ReplayStroke(img, pen, {At(10, 10, 0), At(99999999.0f, 99999999.0f, 0.1)}), kOk);
  EXPECT_EQ(Alpha(img, 40, 40), 255);
  EXPECT_EQ(Alpha(img, 60, 20), 0);
  EXPECT_EQ(Alpha(img, 20, 40), 0);
}

TEST(StrokeEngine, HugeOrOddPresetValuesStayBounded) {
  Image img(64, 64);
  BrushPreset odd;
  // Doubling this radius or multiplying it by the curve's 1e30 overflows a float to infinity, so
  // the values have to be bounded before use.
  odd.radius = 3.4e38f;
  odd.spacing = -5.0f;
  odd.sizeCurve = {9, 7.0f, 1e30f, 1e30f};
  ASSERT_EQ(ReplayStroke(img, odd, {At(10, 10, 0), At(50, 50, 0.1), At(1e30f, -1e30f, 0.2)}), kOk);
  // Even when bounded, the brush must still reach this corner, about 14 pixels from the first
  // sample.
  EXPECT_EQ(img.GetPixel(0, 0) >> 24, 255u);
}

TEST(StrokeEngine, SmudgeTapChangesNothing) {
  Image img(32, 32);
  img.Fill(0xFF283CC8u);
  const Image before = img;
  BrushPreset smudge;
  smudge.mode = kBrushSmudge;
  StrokeEngine engine;
  ASSERT_EQ(engine.Begin(img, smudge, At(16, 16, 0)), kOk);
  std::int32_t rect[4];
  EXPECT_FALSE(engine.End(rect));
  EXPECT_EQ(img.pixels, before.pixels);
}

TEST(StrokeEngine, SmudgeDragsColourAlongTheStroke) {
  Image img(64, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 24; ++x) img.SetPixel(x, y, 0xFF283CC8u);
  BrushPreset smudge;
  smudge.mode = kBrushSmudge;
  smudge.radius = 8.0f;
  smudge.spacing = 0.05f;
  std::vector<StrokeSample> s;
  for (int i = 0; i <= 10; ++i) s.push_back(At(16.0f + 3.0f * i, 16, 0.01 * i));
  ASSERT_EQ(ReplayStroke(img, smudge, s), kOk);
  // The colour ends at column 23, so paint at column 30 was carried there.
  EXPECT_GT(Alpha(img, 30, 16), 0);  // paint pulled onto bare paper
  // The stroke ends at x 46 with radius 8, so column 60 is out of reach.
  EXPECT_EQ(img.GetPixel(60, 2), 0u);
}

TEST(StrokeEngine, MarkerPicksUpCanvasColour) {
  Image img(128, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 40; x < 128; ++x) img.SetPixel(x, y, 0xFFE6B14Fu);
  BrushPreset marker;
  marker.mode = kBrushMarker;
  marker.radius = 6.0f;
  marker.blend = 1.0f;
  marker.persistence = 1.0f;
  marker.color = BrushColorFromRgba(0xFF000000u);
  std::vector<StrokeSample> s;
  for (int i = 0; i <= 20; ++i) s.push_back(At(10.0f + 5.0f * i, 16, 0.01 * i));
  ASSERT_EQ(ReplayStroke(img, marker, s), kOk);
  // The canvas colour begins at column 40, well beyond the brush's radius of 6 here, so nothing
  // but black is laid down.
  EXPECT_LT(img.GetPixel(20, 16) & 0xFFu, 10u);  // black over bare paper
  EXPECT_EQ(img.GetPixel(100, 16), 0xFFE6B14Fu);  // picked-up colour laid over itself
}


TEST(StrokeEngine, IncrementalPreviewEqualsAFullComposite) {
  for (std::int32_t mode : {kBrushPen, kBrushMarker, kBrushEraser, kBrushAirbrush, kBrushSmudge}) {
    Image cel(96, 64);
    // The colours vary with both x and y, so a shifted or stale pixel shows, and the stroke
    // crosses from bare paper into this band and out again.
    for (int y = 0; y < 64; ++y)
      for (int x = 20; x < 70; ++x) cel.SetPixel(x, y, PackRgba(std::uint8_t(x * 3), 90, std::uint8_t(y * 4), 255));
    BrushPreset brush;
    brush.mode = mode;
    brush.radius = 5.0f;
    brush.flow = 0.5f;
    StrokeEngine engine;
    ASSERT_EQ(engine.Begin(cel, brush, At(10, 10, 0)), kOk);
    Image preview = cel;
    for (int i = 1; i <= 30; ++i) {
      engine.AddSample(At(10.0f + 2.5f * i, 10.0f + 1.5f * i, 0.01 * i, 0.5f + 0.01f * i));
      // Successive rects have to cover each pixel changed since the previous call, Begin included
      // for the first; a missed pixel would leave the preview stale.
      const PixelRect r = engine.TakeRecentRect();
      // The rect is restored from the cel first, so the stroke is blended over plain cel pixels
      // and not over its own earlier composite.
      for (int y = std::max(r.y0, 0); y <= r.y1; ++y)
        for (int x = std::max(r.x0, 0); x <= r.x1; ++x) preview.SetPixel(x, y, cel.GetPixel(x, y));
      engine.CompositeRect(preview, r);
      Image full = cel;
      engine.Composite(full);
      ASSERT_EQ(preview.pixels, full.pixels) << "mode " << mode << " sample " << i;
    }
  }
}

}  // namespace
}  // namespace velmo
