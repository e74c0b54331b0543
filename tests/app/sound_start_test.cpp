#include "app/sound_start.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace velmo {
namespace {

// A track of `seconds` of loud noise (so a sample position off by a hair changes values)
// with a linear fade in and out over its first and last quarter.
AudioTrack Track(const char* name, std::int32_t rate, std::int32_t channels, double seconds, std::int32_t offset,
                 float gain) {
  const auto frames = std::int64_t(std::lround(rate * seconds));
  std::vector<std::int16_t> pcm;
  std::uint32_t noise = 12345u + std::uint32_t(rate);
  for (std::int64_t i = 0; i < frames; ++i) {
    const double fade = std::min({1.0, double(i) / (frames / 4.0), double(frames - 1 - i) / (frames / 4.0)});
    for (std::int32_t c = 0; c < channels; ++c) {
      noise = noise * 1664525u + 1013904223u;
      pcm.push_back(std::int16_t((double(noise >> 16) / 32768.0 - 1.0) * 30000.0 * fade));
    }
  }
  AudioTrack t;
  EXPECT_EQ(t.SetPcm(name, rate, channels, std::move(pcm)), kOk);
  t.offset = offset;
  t.gain = gain;
  return t;
}

// Three tracks at rates that do not divide each other, so positions fall between samples.
Document ThreeTrackFilm(float fps = 12.0f, std::int32_t music = 0, std::int32_t voice = 15, std::int32_t sting = 2) {
  Document doc(64, 36);
  doc.fps = fps;
  doc.AddAudioTrack(Track("music", 8000, 1, 3.3, music, 1.0f));
  doc.AddAudioTrack(Track("voice", 11025, 2, 1.1, voice, 0.8f));
  doc.AddAudioTrack(Track("sting", 16000, 1, 13.0 / 12.0, sting, 1.7f));  // loud: the sum saturates in places
  return doc;
}

std::vector<std::int16_t> HeadAndRest(const Document& doc, const SoundStart& start, double chunkSeconds,
                                      std::int32_t* chunks = nullptr) {
  std::vector<std::int16_t> all = start.head.samples;
  std::int32_t n = 0;
  const Status s = MixSoundRemainder(doc.audioTracks, start,
                                     [&](PcmBuffer&& chunk) {
                                       EXPECT_EQ(chunk.rate, start.rate);
                                       EXPECT_EQ(chunk.channels, start.channels);
                                       all.insert(all.end(), chunk.samples.begin(), chunk.samples.end());
                                       ++n;
                                       return true;
                                     },
                                     chunkSeconds);
  EXPECT_EQ(s, kOk);
  if (chunks) *chunks = n;
  return all;
}

// Mixing the rest as a mix of its own from one second later gives other values where a track
// starts or ends near a sample boundary; these films are ones where it does.
TEST(SoundStart, HeadAndRestEqualTheWholeMix) {
  struct Film {
    float fps;
    std::int32_t music, voice, sting;
  };
  // At 12 fps from frame 3 (0.25 s) the voice starts exactly at the head's seam (frame 15) and
  // the sting, which starts before the range, fades out there.
  const Film films[] = {{12.0f, 0, 15, 2},  {30.0f, 28, 23, 13}, {12.0f, 26, 3, 28},
                        {24.0f, 19, 13, 14}, {12.0f, 1, 0, 8},   {12.0f, 20, 5, 8}};
  struct Case {
    std::int32_t startFrame;
    double maxSeconds, chunkSeconds;
  };
  const Case cases[] = {{3, 0.0, 10.0}, {3, 0.0, 0.37}, {3, 0.0, 1.0 / 8000.0}, {3, 1.6, 0.25}, {0, 0.0, 0.5},
                        {7, 0.0, 10.0}, {10, 0.0, 1.0}, {11, 0.0, 0.1},         {13, 0.0, 3.0}, {3, 0.5, 0.2},
                        {30, 0.0, 1.0}};
  for (const Film& f : films) {
    const Document doc = ThreeTrackFilm(f.fps, f.music, f.voice, f.sting);
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << f.fps << " fps, offsets " << f.music << " " << f.voice << " " << f.sting
                                        << ", frame " << c.startFrame << " max " << c.maxSeconds << " chunk "
                                        << c.chunkSeconds);
      const SoundStart start = StartSound(doc, c.startFrame, c.maxSeconds);
      PcmBuffer whole;
      MixAudio(whole, doc, double(c.startFrame) / double(f.fps), c.maxSeconds);
      ASSERT_FALSE(whole.Empty());
      EXPECT_EQ(start.rate, whole.rate);
      EXPECT_EQ(start.channels, whole.channels);
      EXPECT_EQ(start.totalFrames * whole.channels, std::int64_t(whole.samples.size()));
      EXPECT_LE(start.HeadFrames(), std::int64_t(whole.rate * kSoundHeadSeconds));
      ASSERT_EQ(HeadAndRest(doc, start, c.chunkSeconds), whole.samples);
    }
  }
}

TEST(SoundStart, TheHeadIsTheFirstSecondOnly) {
  const Document doc = ThreeTrackFilm();
  const SoundStart start = StartSound(doc, 3);
  EXPECT_EQ(start.rate, 16000);
  EXPECT_EQ(start.channels, 2);
  EXPECT_EQ(start.HeadFrames(), 16000);
  EXPECT_DOUBLE_EQ(start.startSeconds, 0.25);
  std::int32_t chunks = 0;
  HeadAndRest(doc, start, 0.5, &chunks);
  // 3.3 s of music from 0.25 s: 3.05 s in all, 2.05 s after the head.
  EXPECT_EQ(chunks, 5);
}

TEST(SoundStart, SilentFilmsGiveNothingToPlay) {
  Document doc(8, 8);
  const SoundStart none = StartSound(doc, 0);
  EXPECT_TRUE(none.Empty());
  EXPECT_TRUE(none.head.Empty());
  int calls = 0;
  EXPECT_EQ(MixSoundRemainder(doc.audioTracks, none, [&](PcmBuffer&&) { return ++calls, true; }), kOk);
  EXPECT_EQ(calls, 0);

  doc.AddAudioTrack(Track("music", 8000, 1, 1.0, 0, 1.0f));
  EXPECT_TRUE(StartSound(doc, 24 * 5).Empty()) << "a start past the end";
  doc.audioTracks[0].mute = true;
  EXPECT_TRUE(StartSound(doc, 0).Empty());
}

TEST(SoundStart, TheWorkerStopsWhenTheSinkSaysSo) {
  const Document doc = ThreeTrackFilm();
  const SoundStart start = StartSound(doc, 0);
  int calls = 0;
  EXPECT_EQ(MixSoundRemainder(doc.audioTracks, start, [&](PcmBuffer&&) { return ++calls < 2; }, 0.25),
            kStatusCancelled);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(MixSoundRemainder(doc.audioTracks, start, nullptr), kStatusInvalid);
}

TEST(SoundStart, FrameRangesAreClampedToTheMix) {
  const Document doc = ThreeTrackFilm();
  const SoundStart start = StartSound(doc, 3);
  EXPECT_TRUE(MixSoundFrames(doc.audioTracks, start, start.totalFrames, start.totalFrames + 10).Empty());
  EXPECT_TRUE(MixSoundFrames(doc.audioTracks, start, 50, 50).Empty());
  const PcmBuffer front = MixSoundFrames(doc.audioTracks, start, -100, 10);
  ASSERT_EQ(front.samples.size(), 20u);
  EXPECT_EQ(front.samples, std::vector<std::int16_t>(start.head.samples.begin(), start.head.samples.begin() + 20));
}

}  // namespace
}  // namespace velmo
