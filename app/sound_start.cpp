/*
 * Mixes a film's sound in pieces that share one MixShape. StartSound measures the range and mixes
 * the head; MixSoundRemainder walks on from the head's end to totalFrames, taking each piece from
 * MixSoundFrames, which rebuilds that shape from SoundStart. No state is kept here between calls.
 */
#include "app/sound_start.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace velmo {

SoundStart StartSound(const Document& document, std::int32_t startFrame, double maxSeconds) {
  SoundStart out;
  out.fps = document.fps > 0.0f && std::isfinite(document.fps) ? double(document.fps) : 24.0;
  out.startSeconds = double(startFrame) / out.fps;
  const MixShape shape = MeasureMix(document.audioTracks, out.fps, out.startSeconds, maxSeconds);
  if (shape.frames < 1) return out;
  out.rate = shape.rate;
  out.channels = shape.channels;
  out.totalFrames = shape.frames;
  // Capped by the mix: half a second at 48000 Hz gives min(24000, 48000) = 24000, so the head is
  // everything and the remainder loop never runs.
  const std::int64_t headFrames =
      std::min(shape.frames, std::int64_t(std::ceil(kSoundHeadSeconds * double(shape.rate))));
  out.head = MixAudioFrames(document.audioTracks, out.fps, out.startSeconds, shape, 0, headFrames);
  if (out.head.Empty()) out = SoundStart{};  // no memory for the head: nothing plays, as with MixAudio itself
  return out;
}

PcmBuffer MixSoundFrames(const std::vector<AudioTrack>& tracks, const SoundStart& start, std::int64_t from,
                         std::int64_t to) {
  if (start.Empty()) return PcmBuffer{};
  const MixShape shape{start.rate, start.channels, start.totalFrames};
  return MixAudioFrames(tracks, start.fps, start.startSeconds, shape, from, to);
}

Status MixSoundRemainder(const std::vector<AudioTrack>& tracks, const SoundStart& start,
                         const std::function<bool(PcmBuffer&&)>& sink, double chunkSeconds) {
  if (!sink) return kStatusInvalid;
  if (start.Empty()) return kOk;
  const double seconds = chunkSeconds > 0.0 && std::isfinite(chunkSeconds) ? chunkSeconds : kSoundChunkSeconds;
  // At least one frame, or the loop would not advance; the 1e12 cap keeps a huge chunk length
  // within the integer's range. 10 s at 48000 Hz steps 480000 frames.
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
