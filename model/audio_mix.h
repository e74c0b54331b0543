#pragma once
// Mixdown of the film's sound tracks into one PCM buffer at the film's time base, and the
// short edge fade used on scrub snippets. The mix is mono, or stereo when any audible track has
// more than one channel; a track of more than two is folded into it by its speaker layout
// (model/channel_downmix.h), never cut to its first two.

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

// The size of a mix: its rate, channel count and length in sample frames (0 when there is
// nothing to mix).
struct MixShape {
  std::int32_t rate = 0;
  std::int32_t channels = 0;
  std::int64_t frames = 0;
};

// What MixAudio with the same arguments would make, without mixing it.
MixShape MeasureMix(const std::vector<AudioTrack>& tracks, double fps, double start, double maxSeconds);

// Sample frames [from, to) of the mix `shape` describes (clamped to it), exactly as the whole
// mix holds them: a long mix can be made a piece at a time. Empty when nothing is left or the
// memory for it is not there.
PcmBuffer MixAudioFrames(const std::vector<AudioTrack>& tracks, double fps, double start, const MixShape& shape,
                         std::int64_t from, std::int64_t to);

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
