#include "app/sound_start.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <utility>

namespace velmo {
namespace {

// What follows repeats MixAudio's arithmetic step for step (model/audio_mix.cpp): the tests
// hold head + chunks equal to its whole mix, so a change there shows up as a failure here.

std::int64_t RoundAway(double v) {
  if (!(v == v)) return 0;
  if (v >= 9.2e18) return std::numeric_limits<std::int64_t>::max() / 2;
  if (v <= -9.2e18) return std::numeric_limits<std::int64_t>::min() / 2;
  return std::int64_t(std::llround(v));
}

std::int16_t Clamp16(std::int64_t v) { return std::int16_t(std::clamp<std::int64_t>(v, -32768, 32767)); }

// The rate, channel count and length in sample frames of MixAudio's whole mix.
void MixShape(const std::vector<AudioTrack>& tracks, double fps, double start, double maxSeconds, SoundStart& out) {
  std::int32_t rate = 0;
  std::int32_t channels = 1;
  double end = start;
  bool any = false;
  for (const AudioTrack& t : tracks) {
    if (!t.Audible()) continue;
    any = true;
    rate = std::max(rate, t.rate);
    if (t.channels > 1) channels = 2;
    end = std::max(end, double(t.offset) / fps + t.Duration());
  }
  if (!any || rate < 1 || !(end > start)) return;
  double length = end - start;
  if (maxSeconds > 0.0 && maxSeconds < length) length = maxSeconds;
  const std::int64_t cap = std::int64_t(rate) * 3600;
  const double want = std::ceil(double(rate) * length);
  const std::int64_t frames = want >= double(cap) ? cap : std::int64_t(want);
  if (frames < 1) return;
  out.rate = rate;
  out.channels = channels;
  out.totalFrames = frames;
}

}  // namespace

SoundStart StartSound(const Document& document, std::int32_t startFrame, double maxSeconds) {
  SoundStart out;
  out.fps = document.fps > 0.0f && std::isfinite(document.fps) ? double(document.fps) : 24.0;
  out.startSeconds = double(startFrame) / out.fps;
  MixShape(document.audioTracks, out.fps, out.startSeconds, maxSeconds, out);
  if (out.Empty()) return out;
  const double headSeconds = maxSeconds > 0.0 ? std::min(maxSeconds, kSoundHeadSeconds) : kSoundHeadSeconds;
  MixAudio(document.audioTracks, out.head, out.fps, out.startSeconds, headSeconds);
  if (out.head.rate != out.rate || out.head.channels != out.channels) {
    out = SoundStart{};  // no memory for the head: nothing plays, as with MixAudio itself
  }
  return out;
}

PcmBuffer MixSoundFrames(const std::vector<AudioTrack>& tracks, const SoundStart& start, std::int64_t from,
                         std::int64_t to) {
  PcmBuffer out;
  from = std::max<std::int64_t>(from, 0);
  to = std::min(to, start.totalFrames);
  if (start.Empty() || from >= to) return out;
  const std::int32_t rate = start.rate;
  const std::int32_t channels = start.channels;
  const std::int64_t frames = start.totalFrames;
  const double fps = start.fps;
  const double begin = start.startSeconds;

  const std::size_t total = std::size_t(to - from) * std::size_t(channels);
  std::unique_ptr<std::int32_t[]> acc(new (std::nothrow) std::int32_t[total]());
  if (!acc) return out;

  for (const AudioTrack& t : tracks) {
    if (!t.Audible() || t.rate < 1) continue;
    const std::int64_t c = std::max<std::int32_t>(t.channels, 1);
    const std::int64_t trackFrames = std::int64_t(t.samples.size()) / c;
    if (trackFrames < 1) continue;
    const double g = std::isfinite(t.gain) ? double(t.gain) : 0.0;
    const double ts = double(t.offset) / fps;
    const double r = double(t.rate);
    const double firstD = std::ceil((ts - begin) * double(rate));
    const double lastD = std::ceil((ts + t.Duration() - begin) * double(rate));
    const std::int64_t first = firstD <= 0.0 ? 0 : (firstD >= double(frames) ? frames : std::int64_t(firstD));
    const std::int64_t last = lastD >= double(frames) ? frames : (lastD <= 0.0 ? 0 : std::int64_t(lastD));
    // Sample positions count from the whole mix's first frame, never from the chunk's.
    const std::int64_t lo = std::max(first, from);
    const std::int64_t hi = std::min(last, to);
    for (std::int64_t i = lo; i < hi; ++i) {
      const double p = (double(i) / double(rate) + begin - ts) * r;
      if (p < 0.0) continue;
      if (p >= double(trackFrames)) continue;
      const std::int64_t k = std::int64_t(p);
      const std::int64_t k1 = k + 1 < trackFrames ? k + 1 : k;
      const float frac = float(p - double(k));
      for (std::int32_t ch = 0; ch < channels; ++ch) {
        const std::int64_t src = c == 1 ? 0 : std::min<std::int64_t>(ch, c - 1);
        const float s0 = float(t.samples[std::size_t(k * c + src)]);
        const float s1 = float(t.samples[std::size_t(k1 * c + src)]);
        const float v = (s1 - s0) * frac + s0;
        std::int32_t& a = acc[std::size_t(i - from) * std::size_t(channels) + std::size_t(ch)];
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

Status MixSoundRemainder(const std::vector<AudioTrack>& tracks, const SoundStart& start,
                         const std::function<bool(PcmBuffer&&)>& sink, double chunkSeconds) {
  if (!sink) return kStatusInvalid;
  if (start.Empty()) return kOk;
  const double seconds = chunkSeconds > 0.0 && std::isfinite(chunkSeconds) ? chunkSeconds : kSoundChunkSeconds;
  const std::int64_t step = std::max<std::int64_t>(1, std::int64_t(std::min(seconds * start.rate, 1e12)));
  for (std::int64_t from = start.HeadFrames(); from < start.totalFrames; from += step) {
    const std::int64_t to = std::min(start.totalFrames, from + step);
    PcmBuffer chunk = MixSoundFrames(tracks, start, from, to);
    if (chunk.Empty()) return kStatusOutOfMemory;
    if (!sink(std::move(chunk))) return kStatusCancelled;
  }
  return kOk;
}

}  // namespace velmo
