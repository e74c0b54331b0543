/*
 * Works out how long the loop may rest from the frames counted since the last event and the
 * soonest timer due.
 */
#include "app/loop_rest.h"

#include <algorithm>

namespace velmo {

double RestSeconds(const LoopMoment& m) {
  if (m.moving || m.framesSinceEvent < kFramesAfterEvent) return 0.0;
  return m.wishSeconds >= 0.0 ? m.wishSeconds : 0.0;  // NaN and past due: now
}

double HoverWishSeconds(const HoverClocks& c) {
  FrameWishes wish;
  if (c.delayedItem && c.delayTimer < c.delay) wish.Within(c.delay - c.delayTimer);
  // The clock that is further behind decides: with a delay of 0.4, hovered 0.3 and still for 0.1,
  // the wait is 0.3.
  if (c.popupItem && (c.hoveredTimer < c.popupDelay || c.stationaryTimer < c.popupDelay))
    wish.Within(c.popupDelay - std::min(c.hoveredTimer, c.stationaryTimer));
  return wish.seconds;
}

void LoopRestTracker::BeforeFrame(std::uint64_t eventsTaken, double now) {
  if (eventsTaken != eventsSeen) {
    eventsSeen = eventsTaken;
    framesSinceEvent = 0;
    lastEventTime = now;
  } else {
    ++framesSinceEvent;
  }
}

}  // namespace velmo
