#pragma once
// How long the main loop may rest after a frame. The editor draws a frame only when something
// asks for one: an event (input, a window change, a wake from a worker or the bridge), something
// that changes every frame, or an animation or timer whose step is due. Nothing else draws, so
// an editor left alone uses no processor at all.

#include <cstdint>

#include "editor/frame_wishes.h"

namespace velmo {

// Frames drawn at once after the last event. The interface library settles some inputs over a
// second frame (a click's release, a popup's size, a window that appears hidden for one frame).
inline constexpr std::int32_t kFramesAfterEvent = 3;
// For a while after the last event, frames keep coming at a slow step: a tooltip appears once
// the pointer has rested 0.4 s on an item, and a hover highlight follows a pointer that left.
inline constexpr double kSettleSeconds = 0.8;
inline constexpr double kSettleStepSeconds = 0.1;

// What the loop knows after a frame.
struct LoopMoment {
  bool moving = false;             // something changes every frame (a held button, a stroke, a
                                   // touch gesture, a hand step, interface input still queued)
  std::int32_t framesSinceEvent = 0;  // frames drawn after the one that took the last event
  double secondsSinceEvent = 0.0;
  double wishSeconds = kNoFrameWish;  // the soonest animation or timer, from now
};

// Seconds to wait for an event before the next frame: 0 draws it at once, infinity waits for an
// event or a wake alone.
double RestSeconds(const LoopMoment& moment);

// Carries the event bookkeeping from frame to frame.
struct LoopRestTracker {
  std::uint64_t eventsSeen = 0;  // the window's running count at the last frame
  std::int32_t framesSinceEvent = 0;
  double lastEventTime = 0.0;

  // Before each frame: the window's running count of events taken, and the time.
  void BeforeFrame(std::uint64_t eventsTaken, double now);
};

}  // namespace velmo
