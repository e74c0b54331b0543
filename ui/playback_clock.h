#pragma once
// The playback clock of the transport: while playing, the playhead follows wall time from an
// anchor (time, frame) at the film's rate, wrapping inside the loop range or stopping at the
// end. Plain functions over plain data so a table can drive them without a window.

#include <cstdint>

#include "editor/app_requests.h"

namespace velmo {

class Document;

struct PlaybackClock {
  std::int32_t lastShown = -1;  // frame the clock last showed; -1 while stopped
  double anchorTime = 0.0;      // seconds
  std::int32_t anchorFrame = 0;
};

// Loop range of the frame (end exclusive): the marked range in mode 2, else the cut holding the
// frame, grown to its scene's included cuts in mode 1. False when there is none.
bool GetLoopRange(const Document& doc, const PlaybackState& playback, std::int32_t frame, std::int32_t& first,
                  std::int32_t& end);

// One transport pass at `now` seconds. `playhead` is the editor's; moving it by hand re-anchors
// and marks a seek so the sound restarts there.
void AdvancePlaybackClock(PlaybackClock& clock, PlaybackState& playback, std::int32_t& playhead, const Document& doc,
                          double now);
// Seconds from `now` until the running clock moves the playhead on (0 when overdue), so the
// loop draws playback at the film's rate. Infinity while the clock is stopped.
double SecondsToNextFrame(const PlaybackClock& clock, std::int32_t playhead, const Document& doc, double now);

}  // namespace velmo
