/*
 * Mixes audible tracks, each with its own rate, offset and gain, into one 16-bit mono or stereo
 * buffer. MeasureMix settles the rate, channels and length; MixAudioFrames renders a range of
 * those frames, resampling each track by linear interpolation into a 32-bit sum that is clipped at
 * the end. The MixAudio overloads chain the two for a whole mix. Pieces of one mix join up only
 * when each is rendered with the same tracks, fps, start and shape. FadeEnds works separately, on
 * a finished buffer.
 */
#include "model/audio_mix.h"

#include <algorithm>
#include <cmath>
#include <climits>
#include <limits>
#include <memory>
#include <new>

#include "model/channel_downmix.h"
#include "model/document.h"

namespace velmo {
namespace {

// Round half away from zero, saturated into 64 bits.
std::int64_t RoundAway(double v) {
  // Only NaN differs from itself; it counts as silence.
  if (!(v == v)) return 0;
  // llround has no defined result outside 64 bits. Half the range is returned so that the caller
  // can still add a 32-bit running sum without overflow.
  if (v >= 9.2e18) return std::numeric_limits<std::int64_t>::max() / 2;
  if (v <= -9.2e18) return std::numeric_limits<std::int64_t>::min() / 2;
  return std::int64_t(std::llround(v));
}

std::int16_t Clamp16(std::int64_t v) {
  return std::int16_t(std::clamp<std::int64_t>(v, -32768, 32767));
}

// Track offsets are divided by this, so zero, negative, infinite and NaN rates fall back to 24.
double ValidFps(double fps) { return fps > 0.0 && std::isfinite(fps) ? fps : 24.0; }

}  // namespace

// The mix takes the highest rate among the audible tracks and runs from start to the latest track
// end. With nothing audible after start, the default shape comes back.
MixShape MeasureMix(const std::vector<AudioTrack>& tracks, double fps, double start, double maxSeconds) {
  MixShape shape;
  fps = ValidFps(fps);
  if (!std::isfinite(start)) return shape;
  std::int32_t rate = 0;
  std::int32_t channels = 1;
  double end = start;
  bool any = false;
  for (const AudioTrack& t : tracks) {
    if (!t.Audible()) continue;
    any = true;
    rate = std::max(rate, t.rate);
    if (t.channels > 1) channels = 2;
    // Offsets are in film frames: offset 48 at 24 fps with a 3 second track ends at 48 / 24 + 3 =
    // 5 seconds.
    end = std::max(end, double(t.offset) / fps + t.Duration());
  }
  if (!any || rate < 1 || !(end > start)) return shape;
  double length = end - start;
  if (maxSeconds > 0.0 && maxSeconds < length) length = maxSeconds;
  // 64-bit: rate x 3600 passes 2^31 for rates above about 600 kHz.
  const std::int64_t cap = std::int64_t(rate) * 3600;
  // Rounded up so that a last partial frame is kept: 44100.4 wanted frames become 44101.
  const double want = std::ceil(double(rate) * length);
  // Compared as doubles before the cast, since converting a double too large for the integer type
  // is undefined. The cap is one hour of frames.
  const std::int64_t frames = want >= double(cap) ? cap : std::int64_t(want);
  if (frames < 1) return shape;
  shape.rate = rate;
  shape.channels = channels;
  shape.frames = frames;
  return shape;
}

// Renders the half-open range from..to, clamped to the shape; an empty range gives an empty
// buffer.
PcmBuffer MixAudioFrames(const std::vector<AudioTrack>& tracks, double fps, double start, const MixShape& shape,
                         std::int64_t from, std::int64_t to) {
  PcmBuffer out;
  fps = ValidFps(fps);
  from = std::max<std::int64_t>(from, 0);
  to = std::min(to, shape.frames);
  if (shape.rate < 1 || shape.channels < 1 || from >= to || !std::isfinite(start)) return out;
  const std::int32_t rate = shape.rate;
  const std::int32_t channels = shape.channels;
  const std::int64_t frames = shape.frames;

  // Saturating 32-bit accumulator: many loud tracks cannot wrap it, and clipping to 16 bits
  // happens once at the end. Up to an hour of samples: a failed allocation means no mix.
  const std::size_t total = std::size_t(to - from) * std::size_t(channels);
  std::unique_ptr<std::int32_t[]> acc(new (std::nothrow) std::int32_t[total]());
  if (!acc) return out;

  for (const AudioTrack& t : tracks) {
    if (!t.Audible() || t.rate < 1) continue;
    const std::int64_t c = std::max<std::int32_t>(t.channels, 1);
    // Whole frames only: leftover samples that do not fill a frame are dropped, which keeps the
    // reads below inside the track.
    const std::int64_t trackFrames = std::int64_t(t.samples.size()) / c;
    if (trackFrames < 1) continue;
    // A non-finite gain would poison every sample it touches: it counts as silence.
    const double g = std::isfinite(t.gain) ? double(t.gain) : 0.0;
    const double ts = double(t.offset) / fps;
    const double r = double(t.rate);
    // The first output frame at or after the track's start; lastD is the matching exclusive end.
    // At 44100 Hz, a one second track starting 0.5 seconds into the mix covers frames 22050 up to,
    // but not including, 66150.
    const double firstD = std::ceil((ts - start) * double(rate));
    const double lastD = std::ceil((ts + t.Duration() - start) * double(rate));
    const std::int64_t first = firstD <= 0.0 ? 0 : (firstD >= double(frames) ? frames : std::int64_t(firstD));
    const std::int64_t last = lastD >= double(frames) ? frames : (lastD <= 0.0 ? 0 : std::int64_t(lastD));
    // Sample positions count from the whole mix's first frame, never from the piece's, so the
    // pieces of a mix join into exactly the whole.
    const std::int64_t lo = std::max(first, from);
    const std::int64_t hi = std::min(last, to);
    // Mono and stereo pick their one source per output; more channels fold by their layout.
    const ChannelDownmix fold = MakeChannelDownmix(std::int32_t(c), t.channelMask, channels);
    for (std::int64_t i = lo; i < hi; ++i) {
      // Output frame to seconds, then to a position in the track. With a 48000 Hz mix from 0 and a
      // 24000 Hz track starting at 1 second, frame 48001 gives p = 0.5, halfway between source
      // frames 0 and 1: samples 100 and 200 yield 150.
      const double p = (double(i) / double(rate) + start - ts) * r;
      // Floating-point rounding can push p just outside the track at either edge, so both ends are
      // tested before any sample is read.
      if (p < 0.0) continue;
      if (p >= double(trackFrames)) continue;
      const std::int64_t k = std::int64_t(p);
      // The last source frame has no successor and is interpolated with itself.
      const std::int64_t k1 = k + 1 < trackFrames ? k + 1 : k;
      const float frac = float(p - double(k));
      const std::int16_t* f0 = t.samples.data() + std::size_t(k * c);
      const std::int16_t* f1 = t.samples.data() + std::size_t(k1 * c);
      for (std::int32_t ch = 0; ch < channels; ++ch) {
        float v;
        if (fold.picks) {
          const std::size_t src = std::size_t(fold.picked[std::size_t(ch)]);
          const float s0 = float(f0[src]);
          const float s1 = float(f1[src]);
          v = (s1 - s0) * frac + s0;
        } else {
          // The gains lie in rows, one per output channel with c entries each: for a six-channel
          // source, output 1 starts at index 6.
          const float* gains = fold.gains.data() + std::size_t(ch) * std::size_t(c);
          float v0 = 0.0f, v1 = 0.0f;
          for (std::int64_t src = 0; src < c; ++src) {
            v0 += gains[src] * float(f0[src]);
            v1 += gains[src] * float(f1[src]);
          }
          v = (v1 - v0) * frac + v0;
        }
        std::int32_t& a = acc[std::size_t(i - from) * std::size_t(channels) + std::size_t(ch)];
        // The sum is formed in 64 bits and then held to the 32-bit range, so loud tracks saturate
        // instead of wrapping.
        a = std::int32_t(std::clamp<std::int64_t>(std::int64_t(a) + RoundAway(double(v) * g), INT32_MIN, INT32_MAX));
      }
    }
  }

  out.rate = rate;
  out.channels = channels;
  out.samples.resize(total);
  for (std::size_t i = 0; i < total; ++i) out.samples[i] = Clamp16(acc[i]);
  return out;
}

void MixAudio(const std::vector<AudioTrack>& tracks, PcmBuffer& out, double fps, double start, double maxSeconds) {
  const MixShape shape = MeasureMix(tracks, fps, start, maxSeconds);
  // Asking for frames 0 to shape.frames renders everything; whatever out held before is replaced,
  // even when there is nothing to mix.
  out = MixAudioFrames(tracks, fps, start, shape, 0, shape.frames);
}

PcmBuffer MixAudio(const std::vector<AudioTrack>& tracks, double fps, double start, double maxSeconds) {
  PcmBuffer out;
  MixAudio(tracks, out, fps, start, maxSeconds);
  return out;
}

void MixAudio(PcmBuffer& out, const Document& doc, double start, double maxSeconds) {
  MixAudio(doc.audioTracks, out, double(doc.fps), start, maxSeconds);
}

// Ramps both ends in place, walking inward from the first and last frames together.
void FadeEnds(PcmBuffer& buffer, double seconds) {
  if (buffer.samples.empty() || buffer.rate < 1 || buffer.channels < 1 || !(seconds > 0.0)) return;
  const std::int64_t c = buffer.channels;
  const std::int64_t frames = std::int64_t(buffer.samples.size()) / c;
  const double want = double(buffer.rate) * seconds;
  const std::int64_t byTime = want >= double(frames) ? frames : std::int64_t(want);
  // At most half the frames, so the two ramps never overlap and no frame is scaled twice.
  const std::int64_t n = std::min(frames / 2, byTime);
  if (n < 1) return;
  for (std::int64_t i = 0; i < n; ++i) {
    // With n = 4 the gains are 0, 0.25, 0.5 and 0.75: the outermost frames become silent, and the
    // first frame past the ramp keeps its full level.
    const float gain = float(i) / float(n);
    for (std::int64_t ch = 0; ch < c; ++ch) {
      std::int16_t& head = buffer.samples[std::size_t(i * c + ch)];
      std::int16_t& tail = buffer.samples[std::size_t((frames - 1 - i) * c + ch)];
      head = Clamp16(RoundAway(double(float(head) * gain)));
      tail = Clamp16(RoundAway(double(float(tail) * gain)));
    }
  }
}

}  // namespace velmo
