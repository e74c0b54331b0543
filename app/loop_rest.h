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

// The interface library's clocks of a pointer resting on an item, read after a frame: the one
// thing that comes due for a pointer that does not move. An item with a delayed tooltip shows it
// once the pointer has rested on it for the delay; a menu in an open popup opens for a pointer
// that rested on it. Each is one frame at its time, not frames while the pointer rests.
struct HoverClocks {
  bool delayedItem = false;     // an item asked, this frame, whether it was hovered long enough
  double delayTimer = 0.0;      // how long it has been (the library's shared hover-delay clock)
  double delay = 0.0;           // how long it wants
  bool popupItem = false;       // an item of an open popup (a menu) is hovered
  double hoveredTimer = 0.0;    // how long it has been hovered
  double stationaryTimer = 0.0;  // how long the pointer has not moved
  double popupDelay = 0.0;      // how long both must run before the library acts
};

// Seconds from now to the frame those clocks want, kNoFrameWish for none.
double HoverWishSeconds(const HoverClocks& clocks);

// What the loop knows after a frame.
struct LoopMoment {
  bool moving = false;             // something changes every frame (a held button, a stroke, a
                                   // touch gesture, a hand step, interface input still queued)
  std::int32_t framesSinceEvent = 0;  // frames drawn after the one that took the last event
  double wishSeconds = kNoFrameWish;  // the soonest animation, timer or hover delay, from now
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
