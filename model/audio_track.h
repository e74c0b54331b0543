#pragma once
// A sound track: 16-bit PCM placed at a film frame, with gain, mute and a 4096-bucket level
// overview from which the timeline draws the waveform.

#include <cstdint>
#include <string>
#include <vector>

#include "model/status.h"

namespace velmo {

inline constexpr std::int32_t kLevelBuckets = 4096;

struct AudioTrack {
  std::string name;
  std::int32_t rate = 0;      // samples per second
  std::int32_t channels = 0;  // 1 mono, 2 stereo, more accepted
  // Which speaker each channel feeds, as a WAV channel mask names them; 0 for the usual layout of
  // the count. Every mix and the waveform fold the channels by it (model/channel_downmix.h).
  std::uint32_t channelMask = 0;
  std::vector<std::int16_t> samples;  // interleaved by channel
  std::int32_t offset = 0;    // film frame at which the track starts
  float gain = 1.0f;
  bool mute = false;
  std::vector<std::uint8_t> levels;  // kLevelBuckets loudest levels, 0..255
  // A track whose sound file could not be read when its project was opened: silent, with no
  // samples, but kept with its settings and the file's bytes exactly as they were (none when the
  // file was missing), so the next save writes them back instead of dropping the track.
  bool unreadable = false;
  std::vector<std::uint8_t> unreadableFile;

  // kStatusInvalid for rate or channels below 1 or no samples (track untouched); rebuilds the
  // overview from the channels as they are heard: folded to stereo when there are more than two.
  Status SetPcm(std::string trackName, std::int32_t sampleRate, std::int32_t channelCount,
                std::vector<std::int16_t> pcm, std::uint32_t speakerMask = 0);
  // Sample frames (samples / channels).
  std::int64_t FrameCount() const;
  double Duration() const;  // seconds; 0 without a rate or channels
  // Loudest level between two times, 0..1, read from the overview.
  float PeakBetween(double t0, double t1) const;
  bool Audible() const { return !samples.empty() && !mute; }
};

}  // namespace velmo
