#include "model/channel_downmix.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "model/audio_mix.h"
#include "model/audio_track.h"

namespace velmo {
namespace {

constexpr std::int32_t kFoldToneRate = 8000;
constexpr std::int32_t kFoldToneFrames = 64;
constexpr std::int16_t kFoldToneLevel = 10000;

// A square tone at half the rate in channel `loud` of a `channels`-channel sound, silence in the rest.
AudioTrack ToneIn(std::int32_t channels, std::uint32_t mask, std::int32_t loud) {
  std::vector<std::int16_t> pcm(std::size_t(channels) * kFoldToneFrames, 0);
  for (std::int32_t f = 0; f < kFoldToneFrames; ++f)
    pcm[std::size_t(f * channels + loud)] = std::int16_t(f % 2 == 0 ? kFoldToneLevel : -kFoldToneLevel);
  AudioTrack t;
  EXPECT_EQ(t.SetPcm("tone", kFoldToneRate, channels, std::move(pcm), mask), kOk);
  return t;
}

// What each channel of a layout brings to the left and right of the mix, for a tone of 10000:
// fronts whole, centre and surrounds at -3 dB, back centre at -6 dB, LFE nothing, all scaled so
// that neither side's gains add past 1.
struct LayoutCase {
  const char* name;
  std::int32_t channels;
  std::uint32_t mask;  // 0: the usual layout for the count
  std::vector<std::pair<std::int32_t, std::int32_t>> heard;  // per channel: left, right
};

TEST(ChannelDownmix, AToneInEachChannelInTurnIsHeardWhereItsSpeakerStands) {
  const LayoutCase cases[] = {
      {"3.0", 3, 0, {{5858, 0}, {0, 5858}, {4142, 4142}}},
      {"quad", 4, 0, {{5858, 0}, {0, 5858}, {4142, 0}, {0, 4142}}},
      {"5.0", 5, 0, {{4142, 0}, {0, 4142}, {2929, 2929}, {2929, 0}, {0, 2929}}},
      {"5.1", 6, 0, {{4142, 0}, {0, 4142}, {2929, 2929}, {0, 0}, {2929, 0}, {0, 2929}}},
      {"5.1 by its mask", 6, 0x3F, {{4142, 0}, {0, 4142}, {2929, 2929}, {0, 0}, {2929, 0}, {0, 2929}}},
      {"5.1 with side surrounds", 6, 0x60F, {{4142, 0}, {0, 4142}, {2929, 2929}, {0, 0}, {2929, 0}, {0, 2929}}},
      {"6.1", 7, 0, {{3431, 0}, {0, 3431}, {2426, 2426}, {0, 0}, {1716, 1716}, {2426, 0}, {0, 2426}}},
      {"7.1", 8, 0,
       {{3204, 0}, {0, 3204}, {2265, 2265}, {0, 0}, {2265, 0}, {0, 2265}, {2265, 0}, {0, 2265}}},
      {"a mask naming only the centre", 3, 0x4, {{3333, 3333}, {3333, 3333}, {3333, 3333}}},
      {"a mask of bits no speaker has", 3, 0x80000000u, {{5858, 0}, {0, 5858}, {4142, 4142}}},
  };
  for (const LayoutCase& c : cases) {
    ASSERT_EQ(std::int32_t(c.heard.size()), c.channels) << c.name;
    for (std::int32_t loud = 0; loud < c.channels; ++loud) {
      SCOPED_TRACE(std::string(c.name) + ", the tone in channel " + std::to_string(loud));
      const PcmBuffer mix = MixAudio({ToneIn(c.channels, c.mask, loud)}, 24.0, 0.0, 0.0);
      ASSERT_EQ(mix.channels, 2);
      ASSERT_EQ(mix.samples.size(), std::size_t(2 * kFoldToneFrames));
      const auto [left, right] = c.heard[std::size_t(loud)];
      EXPECT_NEAR(mix.samples[0], left, 1);
      EXPECT_NEAR(mix.samples[1], right, 1);
      EXPECT_NEAR(mix.samples[2], -left, 1);
      EXPECT_NEAR(mix.samples[3], -right, 1);
    }
  }
}

// Full scale in every channel at once is the loudest a fold can be: it reaches full scale on a
// side and never clips past it.
TEST(ChannelDownmix, EveryChannelAtFullScaleDoesNotClip) {
  for (std::int32_t channels = 3; channels <= 8; ++channels) {
    AudioTrack t;
    ASSERT_EQ(t.SetPcm("loud", kFoldToneRate, channels, std::vector<std::int16_t>(std::size_t(channels) * 16, 32767)), kOk);
    const PcmBuffer mix = MixAudio({t}, 24.0, 0.0, 0.0);
    ASSERT_FALSE(mix.Empty()) << channels;
    for (const std::int16_t s : mix.samples) {
      EXPECT_LE(s, 32767) << channels;
      EXPECT_GE(s, 29000) << channels << " channels: a side came out far quieter than full";
    }
  }
}

// The timeline's waveform shows what is heard: a tone in the LFE alone draws nothing, one in the
// centre draws at its folded level.
TEST(ChannelDownmix, TheWaveformFollowsTheFold) {
  const AudioTrack lfe = ToneIn(6, 0, 3);
  const AudioTrack centre = ToneIn(6, 0, 2);
  EXPECT_EQ(lfe.PeakBetween(0.0, 1.0), 0.0f);
  EXPECT_NEAR(centre.PeakBetween(0.0, 1.0), 2929.0f / 128.0f / 255.0f, 1.0f / 255.0f);
}

std::uint64_t MixDigest(const std::vector<std::int16_t>& samples) {
  std::uint64_t h = 1469598103934665603ull;
  for (const std::int16_t v : samples) {
    h ^= std::uint16_t(v);
    h *= 1099511628211ull;
  }
  return h;
}

std::vector<std::int16_t> NoiseSamples(std::size_t n, std::uint32_t seed) {
  std::vector<std::int16_t> out(n);
  for (std::int16_t& v : out) {
    seed = seed * 1664525u + 1013904223u;
    v = std::int16_t(seed >> 16);
  }
  return out;
}

// Mono and stereo sounds mix and draw exactly as they did before more channels were folded: the
// digests were taken from the mix that mapped each output to one source channel.
TEST(ChannelDownmix, MonoAndStereoMixAndDrawBitForBitAsBefore) {
  AudioTrack mono, stereo, low;
  ASSERT_EQ(mono.SetPcm("m", 8000, 1, NoiseSamples(8000, 1)), kOk);
  ASSERT_EQ(stereo.SetPcm("s", 11025, 2, NoiseSamples(2 * 11025, 2)), kOk);
  ASSERT_EQ(low.SetPcm("l", 22050, 1, NoiseSamples(22050 / 2, 3)), kOk);
  mono.offset = 1;
  stereo.offset = 3;
  stereo.gain = 0.8f;
  low.gain = 1.7f;
  const struct {
    const char* name;
    std::vector<AudioTrack> tracks;
    std::int32_t rate, channels;
    std::size_t samples;
    std::uint64_t digest;
  } cases[] = {
      {"mono", {mono}, 8000, 1, 8174, 0xe863b6cb9dad21f6ull},
      {"stereo", {stereo}, 11025, 2, 24366, 0x51a82f891f4c8156ull},
      {"two monos at two rates", {mono, low}, 22050, 1, 22528, 0xf5e9de85357c557eull},
      {"mono and stereo", {mono, stereo, low}, 22050, 2, 48732, 0xbd0f7f21c710d976ull},
  };
  for (const auto& c : cases) {
    const PcmBuffer mix = MixAudio(c.tracks, 24.0, 0.02, 0.0);
    EXPECT_EQ(mix.rate, c.rate) << c.name;
    EXPECT_EQ(mix.channels, c.channels) << c.name;
    EXPECT_EQ(mix.samples.size(), c.samples) << c.name;
    EXPECT_EQ(MixDigest(mix.samples), c.digest) << c.name;
  }
  const std::pair<const AudioTrack*, std::uint64_t> levels[] = {
      {&mono, 0x3b25a48f2ce99bf0ull}, {&stereo, 0x868bb852abe555f2ull}, {&low, 0x560780f8886d0b20ull}};
  for (const auto& [track, digest] : levels)
    EXPECT_EQ(MixDigest(std::vector<std::int16_t>(track->levels.begin(), track->levels.end())), digest) << track->name;
}

}  // namespace
}  // namespace velmo
