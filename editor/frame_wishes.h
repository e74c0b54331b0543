#pragma once
// FrameWishes: when the things that animate on screen want their next frame. The main loop
// rests while nothing moves; a crawling outline, a pulse, a progress card or the playing
// playhead asks here, each frame it is drawn, for the next one after its own step, and the loop
// sleeps until the soonest. A wish lapses by itself once its owner stops being drawn: the record
// starts empty every frame.

#include <limits>

namespace velmo {

inline constexpr double kNoFrameWish = std::numeric_limits<double>::infinity();

// Steps of what animates, in seconds: fast enough to read as motion, far below flat out.
inline constexpr double kCrawlStepSeconds = 1.0 / 10.0;     // selection outlines: the classic ant step
inline constexpr double kPulseStepSeconds = 1.0 / 30.0;     // lesson frame, pending in-betweens
inline constexpr double kProgressStepSeconds = 1.0 / 15.0;  // progress cards
inline constexpr double kFadeStepSeconds = 1.0 / 30.0;      // the layer notice
inline constexpr double kCaretStepSeconds = 0.1;            // a text field's blinking caret
inline constexpr double kPollStepSeconds = 0.25;            // results nobody announces (update check)

struct FrameWishes {
  double seconds = kNoFrameWish;  // from the frame that asked; 0: draw the next one at once

  void Within(double s) {
    if (!(s >= 0.0)) s = 0.0;  // a due time already passed (or NaN) means now
    if (s < seconds) seconds = s;
  }
};

}  // namespace velmo
