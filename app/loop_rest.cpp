#include "app/loop_rest.h"

#include <algorithm>

namespace velmo {

double RestSeconds(const LoopMoment& m) {
  if (m.moving || m.framesSinceEvent < kFramesAfterEvent) return 0.0;
  double rest = m.wishSeconds >= 0.0 ? m.wishSeconds : 0.0;  // NaN and past due: now
  if (m.secondsSinceEvent < kSettleSeconds) rest = std::min(rest, kSettleStepSeconds);
  return rest;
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
