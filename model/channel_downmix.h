#pragma once
// How a sound's channels fold into the one or two channels Velmo mixes and plays: the one rule
// the export's mixdown, playback, scrubbing and the timeline's waveform all follow.
//
// Speaker positions are the bits of a WAV channel mask (WAVE_FORMAT_EXTENSIBLE); a sound that
// names none takes the usual layout for its count (stereo, 3.0, quad, 5.0, 5.1, 6.1, 7.1). Into
// stereo, as ITU-R BS.775 folds a surround sound: each front speaker goes to its side whole, the
// centre and the surrounds at -3 dB, the back and top centres at -6 dB to both sides, and the LFE
// is dropped. Channels past those the mask names go to both sides at -3 dB, as a centre would.
// The two rows are then scaled by one factor so neither row's gains add up past 1: a full-scale
// sound in every channel at once cannot clip, at the price of a quieter fold (a centre-only 5.1
// tone comes out at 0.707 / 2.414 of its level on each side). Mono and stereo are never scaled:
// mono fills every output, stereo goes left to left and right to right, bit for bit.

#include <cstdint>
#include <vector>

namespace velmo {

inline constexpr std::uint32_t kSpeakerFrontLeft = 0x1;
inline constexpr std::uint32_t kSpeakerFrontRight = 0x2;
inline constexpr std::uint32_t kSpeakerFrontCentre = 0x4;
inline constexpr std::uint32_t kSpeakerLowFrequency = 0x8;
inline constexpr std::uint32_t kSpeakerBackLeft = 0x10;
inline constexpr std::uint32_t kSpeakerBackRight = 0x20;
inline constexpr std::uint32_t kSpeakerBackCentre = 0x100;
inline constexpr std::uint32_t kSpeakerSideLeft = 0x200;
inline constexpr std::uint32_t kSpeakerSideRight = 0x400;
// The 18 positions a WAV channel mask names; higher bits name none.
inline constexpr std::uint32_t kSpeakerBitsKnown = 0x3FFFF;

// The layout a sound of `channels` channels has when its file names none; 0 past eight.
std::uint32_t UsualChannelMask(std::int32_t channels);

// Gains from each source channel to each output: gains[out * sources + source].
struct ChannelDownmix {
  std::int32_t sources = 0;
  std::int32_t outputs = 0;
  std::vector<float> gains;
  // Each output takes exactly one source whole (mono and stereo): mixed by picking, bit for bit.
  bool picks = false;
  std::vector<std::int32_t> picked;  // per output, when `picks`
};

// The fold of `sources` channels laid out as `channelMask` (0: the usual layout for the count)
// into `outputs` channels (1 or 2; more repeat the last). Empty for sources or outputs below 1.
ChannelDownmix MakeChannelDownmix(std::int32_t sources, std::uint32_t channelMask, std::int32_t outputs);

}  // namespace velmo
