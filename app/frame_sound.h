#pragma once
// The frame's sound: while playback runs, the film's mix from the playhead plays (restarted when
// playback begins, loops back or seeks); while stopped, moving the playhead plays one frame's
// snippet of sound (scrubbing). The mix starts from its first second at once and the rest is
// mixed a second at a time over the following frames, always ahead of what is playing, so a
// long film starts sounding in the frame that asks for it.

#include <cstdint>

#include "app/sound_start.h"
#include "editor/app_state.h"

namespace velmo {

struct FrameSoundState {
  bool lastPlaying = false;
  std::int32_t lastFrame = -1;  // playhead of the last frame; -1 before the first
  SoundStart mix;               // the mix that is playing
  std::int64_t handedFrames = 0;  // sample frames of it handed to the device so far
  double playStartTime = 0.0;     // NowSeconds() when it started
  bool streaming = false;         // more of the mix is still to be handed over
  const void* tracksSeen = nullptr;  // the track list the mix was made from
};

// Seconds of sound kept handed to the device ahead of what has played.
inline constexpr double kSoundLeadSeconds = 2.0;
// Length of the fade at both ends of a scrub snippet.
inline constexpr double kScrubFadeSeconds = 0.003;

void ServeFrameSound(AppState& app, FrameSoundState& state, double now);

}  // namespace velmo
