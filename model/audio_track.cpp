/*
 * Takes in a track's interleaved PCM and answers for its length and loudness. SetPcm stores the
 * samples and boils them down once to 4096 peak levels, with the channels folded to at most two.
 * PeakBetween then reads just those levels, so its cost is bounded by the bucket count and not by
 * the track's length. The levels leave out gain and mute.
 */
#include "model/audio_track.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "model/channel_downmix.h"

namespace velmo {

Status AudioTrack::SetPcm(std::string trackName, std::int32_t sampleRate, std::int32_t channelCount,
                          std::vector<std::int16_t> pcm, std::uint32_t speakerMask) {
  if (sampleRate < 1 || channelCount < 1 || pcm.empty()) return kStatusInvalid;
  name = std::move(trackName);
  rate = sampleRate;
  channels = channelCount;
  channelMask = speakerMask & kSpeakerBitsKnown;  // bits past the named speakers place nothing
  samples = std::move(pcm);
  levels.assign(kLevelBuckets, 0);
  const std::uint64_t c = std::uint64_t(channels);
  // Whole frames only: a trailing partial frame is left out of the overview, and fewer samples
  // than channels leaves every level 0.
  const std::uint64_t frames = samples.size() / c;
  // The waveform shows what is heard: a channel the fold drops (the LFE) draws nothing.
  const ChannelDownmix fold = MakeChannelDownmix(channels, channelMask, std::min(channels, 2));
  for (std::uint64_t f = 0; f < frames; ++f) {
    int peak = 0;
    const std::int16_t* s = samples.data() + f * c;
    if (fold.picks) {
      // Widened to int first, as -32768 has no positive 16-bit counterpart.
      for (const std::int32_t ch : fold.picked) peak = std::max(peak, std::abs(int(s[ch])));
    } else {
      for (std::int32_t o = 0; o < fold.outputs; ++o) {
        const float* g = fold.gains.data() + std::size_t(o) * c;
        float v = 0.0f;
        for (std::uint64_t ch = 0; ch < c; ++ch) v += g[ch] * float(s[ch]);
        peak = std::max(peak, int(std::min(std::fabs(v), 32768.0f)));
      }
    }
    // A peak of 16384 gives level 128; a full-scale 32768 gives 256 and needs the cap to fit a
    // byte.
    const int level = std::min(peak / 128, 255);
    // 64-bit: f x 4096 wraps 32 bits for tracks past about a million frames.
    const std::size_t bucket = std::size_t(f * kLevelBuckets / frames);
    levels[bucket] = std::max(levels[bucket], std::uint8_t(level));
  }
  return kOk;
}

std::int64_t AudioTrack::FrameCount() const {
  if (channels < 1) return 0;
  return std::int64_t(samples.size() / std::size_t(channels));
}

double AudioTrack::Duration() const {
  if (rate < 1 || channels < 1) return 0.0;
  return double(FrameCount()) / double(rate);
}

float AudioTrack::PeakBetween(double t0, double t1) const {
  if (levels.empty() || rate < 1 || channels < 1) return 0.0f;
  const double d = Duration();
  // Written as a negation so that a NaN start also returns 0.
  if (d <= 0.0 || !(t0 < d)) return 0.0f;
  const double n = double(levels.size());
  const double f0 = t0 / d * double(kLevelBuckets);
  const double f1 = t1 / d * double(kLevelBuckets);
  // Ranges are checked in double before the cast, so a wild time cannot overflow an int.
  std::int64_t b0 = f0 < 0.0 ? 0 : (f0 >= n ? std::int64_t(n) - 1 : std::int64_t(f0));
  std::int64_t b1;
  // A NaN or late end reads through the last bucket; an end before the start reads the start's
  // bucket alone.
  if (!(f1 < n))
    b1 = std::int64_t(n) - 1;
  else
    b1 = f1 < double(b0) ? b0 : std::int64_t(f1);
  b0 = std::min<std::int64_t>(b0, std::int64_t(n) - 1);
  b1 = std::clamp<std::int64_t>(b1, b0, std::int64_t(n) - 1);
  std::uint8_t best = 0;
  // Both ends count: 2.5 s to 5 s of a 10 s track reads buckets 1024 to 2048.
  for (std::int64_t b = b0; b <= b1; ++b) best = std::max(best, levels[std::size_t(b)]);
  return float(best) / 255.0f;
}

}  // namespace velmo
