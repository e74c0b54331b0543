// When the main loop may rest after a frame, and for how long.
#include <gtest/gtest.h>

#include <cmath>

#include "app/loop_rest.h"

namespace velmo {
namespace {

LoopMoment Quiet() {
  LoopMoment m;
  m.framesSinceEvent = kFramesAfterEvent;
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
      {"the frame that took an event", with([](LoopMoment& m) { m.framesSinceEvent = 0; }), 0.0},
      {"the last frame the interface needs after it",
       with([](LoopMoment& m) { m.framesSinceEvent = kFramesAfterEvent - 1; }), 0.0},
      {"then a pointer resting with nothing due draws nothing", Quiet(), never},
      {"moving draws at once", with([](LoopMoment& m) { m.moving = true; }), 0.0},
      {"moving wins over a far timer", with([](LoopMoment& m) { m.moving = true; m.wishSeconds = 5.0; }), 0.0},
      {"a timer (autosave, caret)", with([](LoopMoment& m) { m.wishSeconds = 7.5; }), 7.5},
      {"an animation's step", with([](LoopMoment& m) { m.wishSeconds = kCrawlStepSeconds; }), kCrawlStepSeconds},
      {"a hover delay's frame", with([](LoopMoment& m) { m.wishSeconds = 0.3; }), 0.3},
      {"a timer already due", with([](LoopMoment& m) { m.wishSeconds = -0.3; }), 0.0},
      {"a broken time counts as due", with([](LoopMoment& m) { m.wishSeconds = std::nan(""); }), 0.0},
  };
  for (const Case& c : cases) EXPECT_EQ(RestSeconds(c.moment), c.rest) << c.what;
}

// A pointer resting on an item: one frame when its tooltip's delay is up, none before or after,
// and none at all over an item with no tooltip; a menu item in an open popup, one frame when
// both the hover and the stillness have lasted the library's delay.
TEST(LoopRest, ARestingPointerMakesOneFrameDueAtItsHoverDelay) {
  const double never = kNoFrameWish;
  struct Case {
    const char* what;
    HoverClocks clocks;
    double wish;
  };
  HoverClocks tooltip;
  tooltip.delayedItem = true;
  tooltip.delay = 0.4;
  auto at = [](HoverClocks c, double delayTimer, double hovered = 0.0, double still = 0.0) {
    c.delayTimer = delayTimer;
    c.hoveredTimer = hovered;
    c.stationaryTimer = still;
    return c;
  };
  HoverClocks menu;
  menu.popupItem = true;
  menu.popupDelay = 0.3;
  const Case cases[] = {
      {"over nothing", HoverClocks{}, never},
      {"over an item with a tooltip, just arrived", at(tooltip, 0.0), 0.4},
      {"over it a while", at(tooltip, 0.25), 0.4 - 0.25},
      {"its delay reached: the tooltip's frame is drawn, nothing more", at(tooltip, 0.4), never},
      {"long after", at(tooltip, 9.0), never},
      {"a delay clock without an item asking", at(HoverClocks{}, 0.1), never},
      {"a menu item just hovered", at(menu, 0.0, 0.0, 0.0), 0.3},
      {"hovered a while, the pointer still moving", at(menu, 0.0, 0.2, 0.05), 0.3 - 0.05},
      {"both past the delay", at(menu, 0.0, 0.5, 0.4), never},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(HoverWishSeconds(c.clocks), c.wish) << c.what;

  // The frames a resting pointer gets, as the loop meets them: after the frames that follow the
  // event that brought it, one at the delay, and then rest for good.
  LoopMoment m = Quiet();
  m.wishSeconds = HoverWishSeconds(at(tooltip, 0.02));
  EXPECT_DOUBLE_EQ(RestSeconds(m), 0.38);
  m.wishSeconds = HoverWishSeconds(at(tooltip, 0.02 + 0.38));
  EXPECT_EQ(RestSeconds(m), never);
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
