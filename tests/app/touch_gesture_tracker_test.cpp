/*
 * Drives a touch tracker with made-up fingers and times and checks the taps it counts and the pan,
 * zoom and rotation it writes into a CanvasView. Press and Lift take the time in seconds, so no
 * test waits on a clock. The pinch tests first move one finger past the slop and only then press
 * the second, so the view is already being moved when the pinch begins.
 */
#include "app/touch_gesture_tracker.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velmo {
namespace {

struct TapCase {
  const char* name;
  float travel;   // how far the one finger moves before it lifts
  double liftAt;  // seconds after the press
  int taps;
};

TEST(TouchGestureTracker, TapNeedsAShortStillPress) {
  const TapCase cases[] = {
      {"still and quick", 0, 0.1, 1},
      {"seven pixels is still", 7, 0.2, 1},
      {"nine pixels is a drag", 9, 0.2, 0},
      {"too slow", 0, 0.31, 0},
  };
  for (const TapCase& c : cases) {
    CanvasView view;
    TouchGestureTracker hand;
    hand.Press(1, {50, 50}, 10.0);
    if (c.travel > 0) hand.Move(view, 1, {50 + c.travel, 50});
    hand.Lift(view, 1, 10.0 + c.liftAt);
    EXPECT_EQ(hand.TakeTapCount(), c.taps) << c.name;
    // Holds for nine pixels too: the move that crosses the slop ends the chance of a tap but does
    // not itself pan.
    EXPECT_EQ(view.panX, 0.0f) << c.name << ": movement within the slop never pans";
  }
}

TEST(TouchGestureTracker, NinthTouchAndThirdFingerAreIgnored) {
  CanvasView view;
  TouchGestureTracker hand;
  for (std::uint32_t id = 1; id <= 9; ++id) hand.Press(id, {float(id) * 20, 100}, 0.0);
  EXPECT_EQ(hand.TouchCount(), 8);
  hand.Move(view, 1, {0, 100});  // past the slop
  const CanvasView before = view;
  EXPECT_FALSE(hand.Move(view, 3, {500, 500}));
  EXPECT_EQ(view.zoom, before.zoom);
  EXPECT_EQ(view.panX, before.panX);
}

TEST(TouchGestureTracker, ReleaseDropsTheFingerWithoutATap) {
  CanvasView view;
  TouchGestureTracker hand;
  hand.Press(1, {0, 0}, 0.0);
  hand.Press(2, {50, 0}, 0.01);
  // Release takes neither view nor time. The finger left behind is quick and still, yet its lift
  // must not count as a tap.
  hand.Release(2);
  EXPECT_EQ(hand.TouchCount(), 1);
  hand.Lift(view, 1, 0.05);
  EXPECT_EQ(hand.TakeTapCount(), 0);
}

TEST(TouchGestureTracker, SmallTiltSnapsFlatOnLiftAndReportsIt) {
  CanvasView view;
  TouchGestureTracker hand;
  hand.Press(1, {300, 300}, 0.0);
  hand.Move(view, 1, {312, 300});
  hand.Press(2, {412, 300}, 0.05);
  // Through the latch, then back to a small net tilt.
  for (float deg : {8.0f, 16.0f, 10.0f, 5.0f}) {
    const float a = deg * 0.017453292f;
    // Finger 2 runs on a circle of 100 pixels around finger 1, so the distance stays the same and
    // only the angle changes.
    hand.Move(view, 2, {312 + 100 * std::cos(a), 300 + 100 * std::sin(a)});
  }
  ASSERT_NE(view.rotation, 0.0f);
  // The fingers end at 5 degrees, or 0.087 radians, but the view must be tilted by less: part of
  // the turn is used up before rotation starts.
  ASSERT_LT(std::fabs(view.rotation), 0.07f);
  EXPECT_TRUE(hand.Lift(view, 2, 1.0));
  EXPECT_EQ(view.rotation, 0.0f);
  EXPECT_FALSE(hand.Lift(view, 1, 1.0));
}

TEST(TouchGestureTracker, PinchClampsTheZoom) {
  for (float startZoom : {0.021f, 31.0f}) {
    CanvasView view;
    view.zoom = startZoom;
    TouchGestureTracker hand;
    hand.Press(1, {300, 300}, 0.0);
    hand.Move(view, 1, {312, 300});
    hand.Press(2, {412, 300}, 0.05);
    // From 100 pixels apart the fingers go to 18 or 588. Scaled by that ratio, 0.021 would fall to
    // about 0.004 and 31 would rise to about 182, both far beyond the limits.
    const float target = startZoom < 1 ? 330.0f : 900.0f;  // pinch in or spread out hard
    hand.Move(view, 2, {target, 300});
    EXPECT_GE(view.zoom, 0.02f);
    EXPECT_LE(view.zoom, 32.0f);
    EXPECT_FLOAT_EQ(view.zoom, startZoom < 1 ? 0.02f : 32.0f);
  }
}

}  // namespace
}  // namespace velmo
