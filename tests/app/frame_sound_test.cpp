/*
 * Checks the sound sent to the audio device frame by frame, during playback and while scrubbing.
 * Both tests build the same film, drive ServeFrameSound with a made-up clock, and compare the
 * samples the device recorded with a mix computed directly from the document.
 */
#include "app/frame_sound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "model/audio_mix.h"
#include "model/cut.h"

namespace velmo {
namespace {

// Three tracks of a few seconds at different rates of change, on a 24 fps film of 10 seconds.
std::unique_ptr<AppState> SoundApp() {
#ifndef _WIN32
  // The final 0 keeps a driver already set in the environment.
  setenv("SDL_AUDIODRIVER", "dummy", 0);
#endif
  auto app = std::make_unique<AppState>();
  Document doc(32, 24);
  doc.AddLayer("a");
  doc.AddCut("01", 240, 0);
  for (int t = 0; t < 3; ++t) {
    std::vector<std::int16_t> pcm(48000 * 2 * 4);
    // Values stay within -10000 to 9999, so even three tracks summed at full level fit 16 bits.
    for (std::size_t i = 0; i < pcm.size(); ++i) pcm[i] = std::int16_t((int(i) * (t + 3) * 37) % 20000 - 10000);
    AudioTrack track;
    EXPECT_EQ(track.SetPcm("t", 48000, 2, std::move(pcm)), kOk);
    // Starts at 0, 0.5 and 1 second; each track lasts 4 seconds.
    track.offset = t * 12;
    doc.AddAudioTrack(std::move(track));
  }
  doc.RecountFrames();
  app->editor.AdoptDoc(std::move(doc));
  app->audio.RecordPlayed(true);
  return app;
}

TEST(FrameSound, PlaybackHandsTheDeviceExactlyTheMixFromThePlayhead) {
  auto app = SoundApp();
  FrameSoundState state;
  app->editor.playhead = 30;
  app->requests.playback.playing = true;
  double now = 100.0;
  ServeFrameSound(*app, state, now);
  if (!app->audio.Playing() && app->audio.Played().empty()) GTEST_SKIP() << "no sound device here";
  // Enough frames for the whole mix to be handed over (it plays in real time, we go faster).
  for (int i = 0; i < 200 && state.streaming; ++i) ServeFrameSound(*app, state, now += 1.0);
  // The loop above stops after 200 calls, so a stream that never ends fails here instead of
  // hanging.
  EXPECT_FALSE(state.streaming);
  PcmBuffer whole;
  // Frame 30 is 1.25 seconds in, where all three tracks overlap.
  MixAudio(whole, app->editor.document, 30.0 / 24.0, 0.0);
  EXPECT_EQ(app->audio.Played(), whole.samples);
}

TEST(FrameSound, ScrubbingPlaysOneFadedFrameWhenThePlayheadMoves) {
  auto app = SoundApp();
  FrameSoundState state;
  ServeFrameSound(*app, state, 0.0);  // the first frame only remembers the playhead
  EXPECT_EQ(app->requests.playback.scrubGrains, 0);
  ServeFrameSound(*app, state, 0.1);
  EXPECT_EQ(app->requests.playback.scrubGrains, 0) << "a playhead that did not move plays nothing";
  app->editor.playhead = 48;
  ServeFrameSound(*app, state, 0.2);
  EXPECT_EQ(app->requests.playback.scrubGrains, 1);
  const std::vector<std::int16_t>& played = app->audio.Played();
  if (played.empty()) GTEST_SKIP() << "no sound device here";
  PcmBuffer snippet;
  // Frame 48 at 24 fps is second 2.0, and the grain lasts one frame.
  MixAudio(app->editor.document.audioTracks, snippet, 24.0, 2.0, 1.0 / 24.0);
  FadeEnds(snippet, kScrubFadeSeconds);
  EXPECT_EQ(played, snippet.samples);
  EXPECT_EQ(played.front(), 0);
  EXPECT_EQ(played.back(), 0);
}

}  // namespace
}  // namespace velmo
