// When the main loop may rest after a frame, and for how long.
#include <gtest/gtest.h>

#include <cmath>

#include "app/loop_rest.h"

namespace velmo {
namespace {

LoopMoment Quiet() {
  LoopMoment m;
  m.framesSinceEvent = kFramesAfterEvent;
  m.secondsSinceEvent = 60.0;
  return m;
}

TEST(LoopRest, RestsOnlyWhenNothingMovesAndUntilTheSoonestDueThing) {
  const double never = kNoFrameWish;
  struct Case {
    const char* what;
    LoopMoment moment;
    double rest;
  };
  auto with = [](auto change) {
    LoopMoment m = Quiet();
    change(m);
    return m;
  };
  const Case cases[] = {
      {"idle: wait for an event alone", Quiet(), never},
      {"the frame that took an event", with([](LoopMoment& m) { m.framesSinceEvent = 0; m.secondsSinceEvent = 0; }), 0.0},
      {"the last frame the interface needs after it",
       with([](LoopMoment& m) { m.framesSinceEvent = kFramesAfterEvent - 1; m.secondsSinceEvent = 0.02; }), 0.0},
      {"then the settling step", with([](LoopMoment& m) { m.secondsSinceEvent = 0.05; }), kSettleStepSeconds},
      {"settled", with([](LoopMoment& m) { m.secondsSinceEvent = kSettleSeconds; }), never},
      {"moving draws at once", with([](LoopMoment& m) { m.moving = true; }), 0.0},
      {"moving wins over a far timer", with([](LoopMoment& m) { m.moving = true; m.wishSeconds = 5.0; }), 0.0},
      {"a timer (autosave, caret)", with([](LoopMoment& m) { m.wishSeconds = 7.5; }), 7.5},
      {"an animation's step", with([](LoopMoment& m) { m.wishSeconds = kCrawlStepSeconds; }), kCrawlStepSeconds},
      {"a step sooner than the settling one",
       with([](LoopMoment& m) { m.secondsSinceEvent = 0.1; m.wishSeconds = 0.04; }), 0.04},
      {"a timer already due", with([](LoopMoment& m) { m.wishSeconds = -0.3; }), 0.0},
      {"a broken time counts as due", with([](LoopMoment& m) { m.wishSeconds = std::nan(""); }), 0.0},
  };
  for (const Case& c : cases) EXPECT_EQ(RestSeconds(c.moment), c.rest) << c.what;
}

TEST(LoopRest, TheTrackerCountsFramesFromTheLastEvent) {
  LoopRestTracker t;
  t.BeforeFrame(3, 10.0);  // the window took events
  EXPECT_EQ(t.framesSinceEvent, 0);
  EXPECT_EQ(t.lastEventTime, 10.0);
  t.BeforeFrame(3, 10.1);
  t.BeforeFrame(3, 10.2);
  EXPECT_EQ(t.framesSinceEvent, 2);
  EXPECT_EQ(t.lastEventTime, 10.0);
  t.BeforeFrame(4, 11.0);  // one more: counting starts again
  EXPECT_EQ(t.framesSinceEvent, 0);
  EXPECT_EQ(t.lastEventTime, 11.0);
}

TEST(FrameWishes, TheSoonestWishHolds) {
  FrameWishes w;
  EXPECT_EQ(w.seconds, kNoFrameWish);
  w.Within(0.5);
  w.Within(kNoFrameWish);
  w.Within(0.05);
  w.Within(0.2);
  EXPECT_EQ(w.seconds, 0.05);
  w.Within(-1.0);  // overdue
  EXPECT_EQ(w.seconds, 0.0);
}

}  // namespace
}  // namespace velmo
