/*
 * Checks the sound model from loading samples into an AudioTrack, through its peak overview, to
 * mixing several tracks into one PcmBuffer and fading its ends. The Track helper supplies valid
 * tracks, and the tests then change gain or offset directly. The expected samples are exact
 * integers, so rounding, interpolation and clamping are all fixed by them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/audio_mix.h"
#include "model/audio_track.h"

namespace velmo {
namespace {

AudioTrack Track(std::int32_t rate, std::int32_t channels, std::vector<std::int16_t> pcm, std::int32_t offset = 0) {
  AudioTrack t;
  EXPECT_EQ(t.SetPcm("t", rate, channels, std::move(pcm)), kOk);
  t.offset = offset;
  return t;
}

TEST(AudioTrack, SetPcmRefusesBadInputAndBuildsTheOverview) {
  AudioTrack t;
  // No channels, no rate and no samples are each refused, and the name stays empty, so a failed
  // call leaves the track as it was. A track without sound answers a peak query with 0.
  EXPECT_EQ(t.SetPcm("x", 100, 0, {1}), kStatusInvalid);
  EXPECT_EQ(t.SetPcm("x", 0, 1, {1}), kStatusInvalid);
  EXPECT_EQ(t.SetPcm("x", 100, 1, {}), kStatusInvalid);
  EXPECT_TRUE(t.name.empty());
  EXPECT_EQ(t.PeakBetween(0, 1), 0.0f);

  std::vector<std::int16_t> pcm(100, 0);
  // Frame 70 of 100 at 100 Hz is at 0.70 s, so the first half stays silent. -32768 has full
  // magnitude and must give 1.0.
  pcm[70] = -32768;
  t = Track(100, 1, pcm);
  ASSERT_EQ(t.levels.size(), 4096u);
  EXPECT_DOUBLE_EQ(t.Duration(), 1.0);
  EXPECT_FLOAT_EQ(t.PeakBetween(0.0, 1.0), 1.0f);
  EXPECT_FLOAT_EQ(t.PeakBetween(0.0, 0.5), 0.0f);
  EXPECT_EQ(t.PeakBetween(1.0, 2.0), 0.0f);
  // Times outside the track are limited to it. 1e30 fits no integer type, so the limit has to
  // apply before a conversion to a frame number.
  EXPECT_FLOAT_EQ(t.PeakBetween(-5.0, 1e30), 1.0f);
}

TEST(AudioTrack, OverviewOfALongTrackUsesEveryBucket) {
  // 2^20 frames: f x 4096 passes 32 bits, so the bucket must be computed wide.
  std::vector<std::int16_t> pcm(std::size_t(1) << 20, 0);
  // The last frame is 1,048,575, and times 4096 that is 4,294,963,200, too large for a signed
  // 32-bit integer. Divided by 1,048,576 frames it falls in bucket 4095, the last one.
  pcm.back() = 12800;
  const AudioTrack t = Track(44100, 1, pcm);
  EXPECT_EQ(t.levels[4095], 100);
  EXPECT_EQ(t.levels[0], 0);
}

TEST(MixAudio, ConvertsRatesAndRoundsHalfAwayFromZero) {
  // 8000 Hz beside 16000 Hz: the mix runs at 16000 and interpolates the slower track.
  const AudioTrack slow = Track(8000, 1, {0, 100, 200, 300});
  const AudioTrack fast = Track(16000, 1, std::vector<std::int16_t>(8, 0));
  // Each slow sample covers two output frames, with the halfway value between neighbours: 0, 50,
  // 100. The last sample has no neighbour and is held, hence 300 twice.
  const PcmBuffer m = MixAudio({slow, fast}, 24.0, 0.0, 0.0);
  EXPECT_EQ(m.rate, 16000);
  EXPECT_EQ(m.samples, (std::vector<std::int16_t>{0, 50, 100, 150, 200, 250, 300, 300}));

  AudioTrack odd = Track(100, 1, {3, -3, 5});
  odd.gain = 0.5f;
  // 1.5 becomes 2, -1.5 becomes -2 and 2.5 becomes 3. Truncation or rounding to even would fail on
  // at least one of them.
  EXPECT_EQ(MixAudio({odd}, 24.0, 0.0, 0.0).samples, (std::vector<std::int16_t>{2, -2, 3}));
}

TEST(MixAudio, StrangeGainsRatesAndOffsetsStayBounded) {
  AudioTrack nan = Track(100, 1, {1000, 1000});
  nan.gain = std::numeric_limits<float>::quiet_NaN();
  AudioTrack inf = nan;
  inf.gain = std::numeric_limits<float>::infinity();
  const AudioTrack plain = Track(100, 1, {1000, 1000});
  // Tracks with a gain that is not finite add nothing, and the plain track comes through
  // unchanged.
  EXPECT_EQ(MixAudio({nan, inf, plain}, 24.0, 0.0, 0.0).samples, (std::vector<std::int16_t>{1000, 1000}));

  // Many full-scale tracks saturate rather than wrap.
  std::vector<AudioTrack> loud(70000 / 1000, Track(100, 1, {32767}));
  std::vector<AudioTrack> many;
  for (int i = 0; i < 3; ++i) many.push_back(Track(100, 1, {-32768}));
  // 70 x 32767 is 2,293,690 and 3 x -32768 is -98,304, so both sums have to be clamped after
  // adding.
  EXPECT_EQ(MixAudio(loud, 24.0, 0.0, 0.0).samples, (std::vector<std::int16_t>{32767}));
  EXPECT_EQ(MixAudio(many, 24.0, 0.0, 0.0).samples, (std::vector<std::int16_t>{-32768}));

  // A stray offset is capped at one hour of the mix rate.
  const AudioTrack far = Track(100, 1, {1}, 2000000000);
  EXPECT_EQ(MixAudio({far}, 24.0, 0.0, 0.0).samples.size(), 100u * 3600u);
  EXPECT_TRUE(MixAudio({plain}, 24.0, std::nan(""), 0.0).Empty());
  EXPECT_TRUE(MixAudio({plain}, 24.0, 5.0, 0.0).Empty());
}

TEST(FadeEnds, FadesPerFrameAndLeavesShortBuffersAlone) {
  PcmBuffer b{{1000, 1000, 1000, 1000, 1000}, 100, 1};
  FadeEnds(b, 1.0);
  // 1.0 s would be 100 frames, so the fade is shortened to 2, half of the five frames rounded
  // down: gains 0, 1/2, 1, 1/2, 0. One frame gives a fade of 0 frames and stays untouched.
  EXPECT_EQ(b.samples, (std::vector<std::int16_t>{0, 500, 1000, 500, 0}));
  PcmBuffer one{{1000}, 100, 1};
  FadeEnds(one, 1.0);
  EXPECT_EQ(one.samples[0], 1000);
  PcmBuffer neg{{-1000, -1000, -1000, -1000, -1000, -1000}, 100, 1};
  FadeEnds(neg, 0.03);
  // 0.03 s at 100 Hz is 3 frames at each end, with gains 0, 1/3 and 2/3. -666.67 rounds to -667.
  EXPECT_EQ(neg.samples, (std::vector<std::int16_t>{0, -333, -667, -667, -333, 0}));
}

}  // namespace
}  // namespace velmo
