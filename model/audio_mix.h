#pragma once
// Mixdown of the film's sound tracks into one PCM buffer at the film's time base, and the
// short edge fade used on scrub snippets.

#include <cstdint>
#include <vector>

#include "model/audio_track.h"

namespace velmo {

class Document;

struct PcmBuffer {
  std::vector<std::int16_t> samples;  // interleaved
  std::int32_t rate = 0;
  std::int32_t channels = 0;

  bool Empty() const { return samples.empty(); }
};

// Mixes the audible tracks from film time `start` (seconds) on; offsets count in frames at
// `fps` (24 when not positive); maxSeconds <= 0 means up to the end. At most an hour long.
// Nothing to mix (or no memory for it) gives an empty buffer with rate and channels 0.
PcmBuffer MixAudio(const std::vector<AudioTrack>& tracks, double fps, double start, double maxSeconds);
void MixAudio(const std::vector<AudioTrack>& tracks, PcmBuffer& out, double fps, double start, double maxSeconds);
// The film's own tracks at its own frame rate.
void MixAudio(PcmBuffer& out, const Document& doc, double start, double maxSeconds);

// Linear fade over `seconds` at both ends, one gain per sample frame; both end frames become 0.
void FadeEnds(PcmBuffer& buffer, double seconds);

}  // namespace velmo
