#pragma once
// Starting playback sound without waiting for the whole mix. Mixing a ten-minute film with
// three tracks takes seconds, but sound must start in the frame that asks for it: the first
// second (the head) is mixed at once and played, and the rest is mixed on a worker in chunks
// that the UI thread appends as they arrive. Head and chunks together hold exactly the values
// MixAudio gives for the whole range, because every chunk is mixed at its own sample
// positions of that one mix rather than as a mix of its own starting later.

#include <cstdint>
#include <functional>
#include <vector>

#include "model/audio_mix.h"
#include "model/audio_track.h"
#include "model/document.h"
#include "model/status.h"

namespace velmo {

inline constexpr double kSoundHeadSeconds = 1.0;
// About 30 ms of work per chunk for three tracks: the first chunk arrives long before the head
// has played, and a cancelled worker stops soon.
inline constexpr double kSoundChunkSeconds = 10.0;

// One playback mix: its head and what the worker needs to mix the rest.
struct SoundStart {
  PcmBuffer head;                // sample frames [0, HeadFrames()) of the whole mix
  double fps = 24.0;             // the film's rate (24 when not positive): track offsets count in it
  double startSeconds = 0.0;     // film time of the mix's first sample frame
  std::int64_t totalFrames = 0;  // sample frames of the whole mix; 0 when there is nothing to play
  std::int32_t rate = 0;
  std::int32_t channels = 0;

  std::int64_t HeadFrames() const { return channels > 0 ? std::int64_t(head.samples.size()) / channels : 0; }
  bool Empty() const { return totalFrames < 1; }
};

// Mixes the head of the film's sound from `startFrame` (a film frame) to the end, or for
// `maxSeconds` when that is above 0: at most the first second, at once.
SoundStart StartSound(const Document& document, std::int32_t startFrame, double maxSeconds = 0.0);

// Sample frames [from, to) of the whole mix `start` describes, clamped to it; empty when
// nothing is left or the memory for it is not there. `tracks` must be the tracks StartSound
// saw, unchanged since.
PcmBuffer MixSoundFrames(const std::vector<AudioTrack>& tracks, const SoundStart& start, std::int64_t from,
                         std::int64_t to);

// For the worker: everything after the head, in chunks of `chunkSeconds`, handed to `sink` in
// order. The sink answers false to stop (playback stopped or the film changed): then
// kStatusCancelled. kStatusOutOfMemory when a chunk cannot be mixed; kOk once all is handed
// over; kStatusInvalid without a sink. The tracks must not change while this runs.
Status MixSoundRemainder(const std::vector<AudioTrack>& tracks, const SoundStart& start,
                         const std::function<bool(PcmBuffer&&)>& sink, double chunkSeconds = kSoundChunkSeconds);

}  // namespace velmo
