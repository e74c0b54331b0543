/*
 * Feeds made-up pen, touch, mouse and Wintab input to the translation layer and checks the pointer
 * events and verdicts that come out. Pen, trail and Wintab positions are screen pixels that a
 * ClientMapping turns into logical client pixels, and batches are dated back from the caller's
 * time in seconds. Times are passed in as arguments, so no test waits or reads a clock.
 * PalmRejector and WintabTranslator keep state between calls, so the order of calls within their
 * tests matters.
 */
#include "platform/pointer_translation.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmo {
namespace {

// A client area whose origin sits at (100, 50) on the screen, at 1.5 physical pixels a logical one.
constexpr ClientMapping kMapping{100, 50, 1.5f};

// A pen in contact that reports pressure and nothing else; a test that wants tilt must set its
// mask bit as well as its value.
PenSample Touching(std::int32_t x, std::int32_t y, std::uint32_t pressure, std::uint32_t time) {
  PenSample s;
  s.screenX = x;
  s.screenY = y;
  s.pressure = pressure;
  s.penMask = kPenMaskPressure;
  s.pointerFlags = kPointerFlagInContact;
  s.time = time;
  return s;
}

// ----- pen --------------------------------------------------------------------------------

TEST(PenEvent, PressureIsTheRawValueOver1024AndPositionIsLogicalClientPixels) {
  // Both axes land on 100: (250 - 100) / 1.5 and (200 - 50) / 1.5. Pressure is 512 / 1024.
  const PointerEvent e = PenEventFrom(Touching(250, 200, 512, 0), PointerKind::kDown, 7, kMapping, 3.0);
  EXPECT_EQ(e.kind, PointerKind::kDown);
  EXPECT_EQ(e.source, PointerSource::kPen);
  EXPECT_EQ(e.id, 7u);
  EXPECT_FLOAT_EQ(e.pressure, 0.5f);
  EXPECT_FLOAT_EQ(e.x, 100.0f);
  EXPECT_FLOAT_EQ(e.y, 100.0f);
  EXPECT_DOUBLE_EQ(e.time, 3.0);
  EXPECT_FALSE(e.eraser);
}

TEST(PenEvent, APenWithoutPressureDrawsAtFullPressure) {
  PenSample s = Touching(0, 0, 0, 0);
  // With the mask bit clear, the raw 0 means "not reported" rather than "no force", so a touching
  // pen must not come out at zero pressure.
  s.penMask = 0;
  EXPECT_FLOAT_EQ(PenEventFrom(s, PointerKind::kMove, 1, kMapping, 0.0).pressure, 1.0f);
}

TEST(PenEvent, AHoveringPenHasNoPressure) {
  // The raw pressure of 700 is there to be ignored: the contact flag decides, even though the mask
  // says pressure is valid.
  PenSample s = Touching(0, 0, 700, 0);
  s.pointerFlags = 0;  // in range, not in contact
  const PointerEvent e = PenEventFrom(s, PointerKind::kMove, 1, kMapping, 0.0);
  EXPECT_EQ(e.kind, PointerKind::kMove);
  EXPECT_FLOAT_EQ(e.pressure, 0.0f);
}

// Raw tilt is in whole degrees: 90 becomes pi / 2 and -30 becomes -pi / 6. The -30 is set from the
// start, so the first pass shows that a value without its mask bit is dropped.
TEST(PenEvent, TiltIsInRadiansAndOnlyWhereTheMaskSaysSo) {
  PenSample s = Touching(0, 0, 512, 0);
  s.tiltX = 90;
  s.tiltY = -30;
  s.penMask |= kPenMaskTiltX;
  PointerEvent e = PenEventFrom(s, PointerKind::kMove, 1, kMapping, 0.0);
  EXPECT_FLOAT_EQ(e.tiltX, 1.5707964f);
  EXPECT_FLOAT_EQ(e.tiltY, 0.0f) << "tilt y not reported";
  s.penMask |= kPenMaskTiltY;
  e = PenEventFrom(s, PointerKind::kMove, 1, kMapping, 0.0);
  EXPECT_NEAR(e.tiltY, -0.5235988f, 1e-6f);
}

TEST(PenEvent, TheEraserEndAndTheInvertedTipBothErase) {
  for (const std::uint32_t flags : {kPenFlagEraser, kPenFlagInverted}) {
    PenSample s = Touching(0, 0, 512, 0);
    s.penFlags = flags;
    EXPECT_TRUE(PenEventFrom(s, PointerKind::kMove, 1, kMapping, 0.0).eraser) << flags;
  }
}

// Ages are measured from the newest sample's own millisecond time: the oldest is 1040 - 1008 = 32
// ms old, so it is stamped 10.0 - 0.032. Its x is (110 - 100) / 1.5.
TEST(PenHistory, FiveEntriesBecomeFiveMovesOldestFirstBackDatedFromNow) {
  // The system hands the history newest first.
  const std::vector<PenSample> newestFirst = {Touching(150, 50, 900, 1040), Touching(140, 50, 800, 1032),
                                              Touching(130, 50, 700, 1024), Touching(120, 50, 600, 1016),
                                              Touching(110, 50, 500, 1008)};
  std::vector<PointerEvent> out;
  AppendPenHistory(newestFirst.data(), newestFirst.size(), 3, kMapping, 10.0, out);
  ASSERT_EQ(out.size(), 5u);
  const double ages[5] = {0.032, 0.024, 0.016, 0.008, 0.0};
  for (std::size_t i = 0; i < out.size(); ++i) {
    EXPECT_EQ(out[i].kind, PointerKind::kMove);
    EXPECT_EQ(out[i].id, 3u);
    EXPECT_NEAR(out[i].time, 10.0 - ages[i], 1e-9) << i;
    EXPECT_FLOAT_EQ(out[i].x, float(10 + 10 * int(i)) / 1.5f) << i;
  }
  EXPECT_DOUBLE_EQ(out.back().time, 10.0) << "the newest sample is stamped now";
  for (std::size_t i = 1; i < out.size(); ++i) EXPECT_LT(out[i - 1].time, out[i].time);
}

TEST(PenHistory, AMillisecondClockThatWrapsStillBackDatesForwards) {
  // In unsigned 32-bit arithmetic 4 - 0xFFFFFFFC is 8, so the older sample is 8 ms old; a signed
  // or widened difference would put it far off.
  const std::vector<PenSample> newestFirst = {Touching(0, 0, 1, 4), Touching(0, 0, 1, 0xFFFFFFFCu)};
  std::vector<PointerEvent> out;
  AppendPenHistory(newestFirst.data(), newestFirst.size(), 1, kMapping, 5.0, out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_NEAR(out[0].time, 5.0 - 0.008, 1e-9);
}

// ----- touch and palm rejection -------------------------------------------------------------

TEST(PalmRejection, AFingerDown100msAfterThePenIsIgnoredForItsWholeContact) {
  PalmRejector palms;
  palms.NotePen(1.0);
  // The verdict is made at the Down, 0.1 s after the pen and so within the 0.25 s window, and then
  // holds for the id.
  EXPECT_EQ(palms.OnTouch(PointerKind::kDown, 5, 1.1), TouchVerdict::kSwallow);
  // Long after the pen has gone, the same contact stays rejected.
  EXPECT_EQ(palms.OnTouch(PointerKind::kMove, 5, 3.0), TouchVerdict::kSwallow);
  // The Up is swallowed too, so whoever receives the events gets no Up without a Down.
  EXPECT_EQ(palms.OnTouch(PointerKind::kUp, 5, 3.1), TouchVerdict::kSwallow);
  EXPECT_EQ(palms.AcceptedCount(), 0u);
}

TEST(PalmRejection, AFingerDown300msAfterThePenIsDeliveredUntilItLifts) {
  PalmRejector palms;
  palms.NotePen(1.0);
  EXPECT_EQ(palms.OnTouch(PointerKind::kDown, 6, 1.3), TouchVerdict::kDeliver);
  EXPECT_TRUE(palms.Accepted(6));
  palms.NotePen(1.35);  // the pen comes back: the finger already down keeps going
  // Only 0.01 s after the pen, a new Down would be rejected here; a contact already accepted is
  // not judged again.
  EXPECT_EQ(palms.OnTouch(PointerKind::kMove, 6, 1.36), TouchVerdict::kDeliver);
  EXPECT_EQ(palms.OnTouch(PointerKind::kUp, 6, 1.4), TouchVerdict::kDeliver);
  EXPECT_FALSE(palms.Accepted(6));
  EXPECT_EQ(palms.OnTouch(PointerKind::kMove, 6, 1.5), TouchVerdict::kSwallow) << "after its Up";
}

TEST(PalmRejection, WithoutAnyPenEveryFingerIsDelivered) {
  PalmRejector palms;
  EXPECT_FALSE(palms.PenRecent(0.0));
  EXPECT_EQ(palms.OnTouch(PointerKind::kDown, 1, 0.0), TouchVerdict::kDeliver);
  // A second Down for the same id with no Up between them must not add another entry, or one Up
  // would leave a stale contact behind.
  EXPECT_EQ(palms.OnTouch(PointerKind::kDown, 1, 0.0), TouchVerdict::kDeliver);
  EXPECT_EQ(palms.AcceptedCount(), 1u) << "an id is listed once";
}

TEST(PalmRejection, ACaptureTakenBySystemForgetsTheContact) {
  PalmRejector palms;
  ASSERT_EQ(palms.OnTouch(PointerKind::kDown, 9, 0.0), TouchVerdict::kDeliver);
  // The contact ends here without an Up, so the later Move belongs to no accepted Down and is
  // swallowed.
  palms.Forget(9);
  EXPECT_EQ(palms.OnTouch(PointerKind::kMove, 9, 0.1), TouchVerdict::kSwallow);
}

// ----- mouse ------------------------------------------------------------------------------

TEST(Mouse, SynthesizedMessagesCarryTheSignatureInTheirExtraInfo) {
  // The signature is the upper 24 bits of the low 32, 0xFF5157; the last case differs from it in
  // one byte.
  EXPECT_TRUE(IsSynthesizedMouse(0xFF515700u));
  EXPECT_TRUE(IsSynthesizedMouse(0xFF515780u)) << "the low 8 bits say pen or touch";
  EXPECT_TRUE(IsSynthesizedMouse(0xFFFFFFFFFF515701ull)) << "sign-extended into 64 bits";
  EXPECT_FALSE(IsSynthesizedMouse(0));
  EXPECT_FALSE(IsSynthesizedMouse(0xFF525700u));
}

TEST(Mouse, EventsAreLogicalPixelsAtFullPressure) {
  // The position is already relative to the client area, so it is only divided by the scale: -30 /
  // 1.5 = -20. A negative one is kept, not clamped.
  const PointerEvent e = MouseEventAt(PointerKind::kDown, -30, 90, 1.5f, 2.0);
  EXPECT_EQ(e.source, PointerSource::kMouse);
  EXPECT_EQ(e.id, 0u);
  EXPECT_FLOAT_EQ(e.x, -20.0f);
  EXPECT_FLOAT_EQ(e.y, 60.0f);
  EXPECT_FLOAT_EQ(e.pressure, 1.0f);
}

std::vector<TrailPoint> Trail() {
  // Newest first, as GetMouseMovePointsEx answers.
  return {{140, 60, 1030, 0}, {130, 60, 1020, 0}, {120, 60, 1010, 0}, {110, 60, 1000, 0}};
}

TEST(MouseTrail, OnlyPointsNewerThanTheLastDeliveredGoOut) {
  const std::vector<TrailPoint> t = Trail();
  // The last delivered point is at index 2, so the oldest new one is at index 1; the events then
  // run from there down to index 0, oldest first.
  EXPECT_EQ(TrailStartIndex(t.data(), t.size(), t[2], true), 1u);
  std::vector<PointerEvent> out;
  AppendMouseTrail(t.data(), 1, kMapping, 5.0, out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_FLOAT_EQ(out[0].x, 20.0f);  // (130 - 100) / 1.5
  EXPECT_NEAR(out[0].time, 5.0 - 0.010, 1e-9);
  EXPECT_FLOAT_EQ(out[1].x, float(40) / 1.5f);
  EXPECT_DOUBLE_EQ(out[1].time, 5.0);
}

TEST(MouseTrail, ATrailAlreadyDeliveredOrUnknownGivesOnlyTheNewestPoint) {
  const std::vector<TrailPoint> t = Trail();
  EXPECT_EQ(TrailStartIndex(t.data(), t.size(), t[0], true), 0u) << "nothing new but the newest";
  EXPECT_EQ(TrailStartIndex(t.data(), t.size(), TrailPoint{1, 2, 3, 0}, true), 0u) << "not found";
  // The point is in the trail and would match, but the false flag says the last point can't be
  // relied on, so the search result must not count.
  EXPECT_EQ(TrailStartIndex(t.data(), t.size(), t[3], false), 0u) << "invalid after a press";
}

TEST(MouseTrail, PointsMadeUpFromPenOrTouchAreSkipped) {
  std::vector<TrailPoint> t = Trail();
  // Starting at index 2 covers three points; the marked one in the middle drops out and leaves
  // two.
  t[1].extra = 0xFF515700u;
  std::vector<PointerEvent> out;
  AppendMouseTrail(t.data(), 2, kMapping, 1.0, out);
  EXPECT_EQ(out.size(), 2u);
}

TEST(MouseTrail, PointsLeftOfThePrimaryMonitorKeepTheirNegativeCoordinates) {
  // Trail coordinates come as unsigned 16-bit values, so those above 32767 stand for negatives:
  // 65236 is -300.
  EXPECT_EQ(UnwrapDisplayCoordinate(65536 - 300), -300);
  EXPECT_EQ(UnwrapDisplayCoordinate(32767), 32767);
  const std::vector<TrailPoint> t = {{65536 - 200, 80, 10, 0}};
  std::vector<PointerEvent> out;
  // 65336 unwraps to -200, and -200 - (-500) gives 300 at scale 1.
  AppendMouseTrail(t.data(), 0, ClientMapping{-500, 50, 1.0f}, 1.0, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_FLOAT_EQ(out[0].x, 300.0f);
}

// ----- Wintab -----------------------------------------------------------------------------

TEST(Wintab, PenInputThroughThePointerApiSilencesWintabFor250ms) {
  PalmRejector pen;
  pen.NotePen(2.0);
  EXPECT_TRUE(pen.PenRecent(2.0));
  EXPECT_TRUE(pen.PenRecent(2.249));
  // The window is open at its end: exactly 0.25 s after the pen, it no longer counts as recent.
  EXPECT_FALSE(pen.PenRecent(2.25));
  // A last pen time that merely started at 0 would make 0.1 look recent, so "no pen yet" has to be
  // told apart.
  EXPECT_FALSE(PalmRejector().PenRecent(0.1)) << "no pen seen yet";
}

TEST(Wintab, PacketsMakeDownMoveUpAndHoverMakesNothing) {
  WintabTranslator t;
  // Full pressure on this tablet is 2048, so 1024 gives 0.5, and 4096 would give 2 without the
  // cap.
  const WintabAxes axes{2048.0f, false, 0.0f, 0.0f};
  PointerEvent e;
  EXPECT_FALSE(t.Packet({1, 300, 200, 0, 0, 0, 0}, axes, false, kMapping, 1.0, e)) << "hover";
  ASSERT_TRUE(t.Packet({1, 300, 200, 1024, 0, 0, 0}, axes, false, kMapping, 1.0, e));
  EXPECT_EQ(e.kind, PointerKind::kDown);
  EXPECT_FLOAT_EQ(e.pressure, 0.5f);
  EXPECT_FLOAT_EQ(e.x, float(200) / 1.5f);
  ASSERT_TRUE(t.Packet({1, 310, 200, 4096, 0, 0, 0}, axes, false, kMapping, 1.1, e));
  EXPECT_EQ(e.kind, PointerKind::kMove);
  EXPECT_FLOAT_EQ(e.pressure, 1.0f) << "capped";
  ASSERT_TRUE(t.Packet({1, 310, 200, 0, 0, 0, 0}, axes, false, kMapping, 1.2, e));
  EXPECT_EQ(e.kind, PointerKind::kUp);
  EXPECT_FALSE(t.InContact());
}

TEST(Wintab, LeavingInContactLiftsThePenUnlessThePointerApiCarriesIt) {
  WintabTranslator t;
  PointerEvent e;
  ASSERT_TRUE(t.Packet({1, 160, 80, 300, 0, 0, 0}, WintabAxes{}, true, kMapping, 1.0, e));
  EXPECT_TRUE(e.eraser);
  // Leaving brings no packet of its own, so the Up takes its place from the last one: (160 - 100)
  // / 1.5 = 40.
  ASSERT_TRUE(t.Leave(false, 1.5, e));
  EXPECT_EQ(e.kind, PointerKind::kUp);
  EXPECT_FLOAT_EQ(e.pressure, 0.0f);
  EXPECT_FLOAT_EQ(e.x, 40.0f);
  EXPECT_FALSE(t.Leave(false, 1.6, e)) << "already out of contact";
  ASSERT_TRUE(t.Packet({1, 160, 80, 300, 0, 0, 0}, WintabAxes{}, false, kMapping, 2.0, e));
  // With the pointer API carrying the pen, no Up is made here, yet the contact must still be
  // cleared or the next packet would come out as a Move.
  EXPECT_FALSE(t.Leave(true, 2.1, e));
  EXPECT_FALSE(t.InContact()) << "the contact ends either way";
}

TEST(Wintab, TiltComesFromAltitudeAndAzimuth) {
  WintabTranslator t;
  // An altitude of 900 is upright and an azimuth of 3600 a full turn. In the second packet,
  // azimuth 900 is therefore 90 degrees and altitude 450 is 45 degrees, giving a tilt of pi / 4.
  const WintabAxes axes{1024.0f, true, 900.0f, 3600.0f};
  PointerEvent e;
  // Upright pen: no tilt.
  ASSERT_TRUE(t.Packet({1, 0, 0, 500, 0, 900, 0}, axes, false, kMapping, 0.0, e));
  EXPECT_NEAR(e.tiltX, 0.0f, 1e-6f);
  EXPECT_NEAR(e.tiltY, 0.0f, 1e-6f);
  // Half way down, pointing a quarter turn round: all of it in x.
  ASSERT_TRUE(t.Packet({1, 0, 0, 500, 900, 450, 0}, axes, false, kMapping, 0.1, e));
  EXPECT_NEAR(e.tiltX, 0.7853982f, 1e-5f);
  EXPECT_NEAR(e.tiltY, 0.0f, 1e-5f);
}

// The word may stand anywhere in the name, beside the maker's other words.
TEST(Wintab, ACursorNamedEraserInAnyCaseErases) {
  EXPECT_TRUE(IsEraserCursorName("Eraser"));
  EXPECT_TRUE(IsEraserCursorName("PRESSURE ERASER"));
  EXPECT_TRUE(IsEraserCursorName("radiergummi eraSe"));
  EXPECT_FALSE(IsEraserCursorName("Pressure Stylus"));
  EXPECT_FALSE(IsEraserCursorName(""));
}

}  // namespace
}  // namespace velmo
