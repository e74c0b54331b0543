/*
 * Drives the audio device from the playhead once per frame. ServeFrameSound compares this call's
 * playhead and playing state with those kept in FrameSoundState, then starts the mix, tops it up,
 * stops it or plays a scrub snippet. StartPlayback resets the streaming state and hands over the
 * head; KeepAhead appends later pieces from handedFrames until totalFrames is reached. A failed
 * Play or Append leaves streaming off, so nothing more is appended until the next restart.
 */
#include "app/frame_sound.h"

#include <algorithm>
#include <cmath>

#include "model/audio_mix.h"

namespace velmo {
namespace {

void StartPlayback(AppState& app, FrameSoundState& state, std::int32_t frame, double now) {
  const Document& doc = app.editor.document;
  state.mix = StartSound(doc, frame);
  state.streaming = false;
  state.handedFrames = 0;
  if (state.mix.Empty() || state.mix.head.Empty()) {
    app.audio.Stop();
    return;
  }
  const PcmBuffer& head = state.mix.head;
  if (app.audio.Play(head.samples.data(), head.samples.size(), head.rate, head.channels, 0.0) != kOk) return;
  state.handedFrames = state.mix.HeadFrames();
  state.playStartTime = now;
  state.streaming = state.handedFrames < state.mix.totalFrames;
  state.tracksSeen = doc.audioTracks.data();
}

// Hands the next second of the mix over while less than the lead is waiting to be played.
void KeepAhead(AppState& app, FrameSoundState& state, double now) {
  if (!state.streaming) return;
  const Document& doc = app.editor.document;
  if (doc.audioTracks.data() != state.tracksSeen) {  // the tracks were replaced: this mix is gone
    state.streaming = false;
    return;
  }
  const double played = (now - state.playStartTime) * double(state.mix.rate);
  // Elapsed time stands in for the device's position. At a rate of 48000 the lead is 96000 frames,
  // so with 144000 handed over nothing is added until 48000 have played.
  if (double(state.handedFrames) - played > kSoundLeadSeconds * double(state.mix.rate)) return;
  const std::int64_t to = std::min(state.mix.totalFrames, state.handedFrames + std::int64_t(state.mix.rate));
  const PcmBuffer more = MixSoundFrames(doc.audioTracks, state.mix, state.handedFrames, to);
  if (more.Empty() || app.audio.Append(more.samples.data(), more.samples.size()) != kOk) {
    state.streaming = false;
    return;
  }
  state.handedFrames = to;
  state.streaming = to < state.mix.totalFrames;
}

void PlayScrubSnippet(AppState& app, FrameSoundState& state, std::int32_t frame) {
  const Document& doc = app.editor.document;
  const double fps = doc.fps > 0.0f ? double(doc.fps) : 24.0;
  PcmBuffer snippet;
  // One film frame of sound: at 24 fps, frame 48 starts at 2.0 s and lasts about 0.042 s.
  MixAudio(doc.audioTracks, snippet, fps, double(frame) / fps, 1.0 / fps);
  if (snippet.Empty()) return;
  FadeEnds(snippet, kScrubFadeSeconds);
  static_cast<void>(app.audio.Play(snippet.samples.data(), snippet.samples.size(), snippet.rate, snippet.channels, 0.0));
  ++app.requests.playback.scrubGrains;
}

}  // namespace

void ServeFrameSound(AppState& app, FrameSoundState& state, double now) {
  const Document& doc = app.editor.document;
  PlaybackState& playback = app.requests.playback;
  const std::int32_t frame = app.editor.playhead;
  const bool audible = doc.HasAudibleAudio();
  const bool playing = playback.playing && audible;
  const bool seek = playback.seekRequested;
  // Cleared even while stopped, so an old seek cannot restart a later playback.
  playback.seekRequested = false;

  if (playing) {
    // A playhead behind the last one means a loop or a jump back; a forward jump restarts the mix
    // only through the seek flag.
    if (!state.lastPlaying || frame < state.lastFrame || seek) StartPlayback(app, state, frame, now);
    else KeepAhead(app, state, now);
  } else {
    if (state.lastPlaying) {
      app.audio.Stop();
      state.streaming = false;
    }
    // The -1 start value keeps the first call silent.
    if (playback.scrubAudio && audible && state.lastFrame >= 0 && frame != state.lastFrame)
      PlayScrubSnippet(app, state, frame);
  }
  state.lastPlaying = playing;
  state.lastFrame = frame;
}

}  // namespace velmo
