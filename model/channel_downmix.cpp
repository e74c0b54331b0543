#include "model/channel_downmix.h"

#include <algorithm>

namespace velmo {
namespace {

constexpr float kMinus3dB = 0.70710678f;
constexpr float kMinus6dB = 0.5f;

struct SpeakerFold {
  float left, right;
};

// By mask bit: FL, FR, FC, LFE, BL, BR, FLC, FRC, BC, SL, SR, TC, TFL, TFC, TFR, TBL, TBC, TBR.
constexpr SpeakerFold kSpeakerFolds[18] = {
    {1.0f, 0.0f},           {0.0f, 1.0f},           {kMinus3dB, kMinus3dB}, {0.0f, 0.0f},
    {kMinus3dB, 0.0f},      {0.0f, kMinus3dB},      {1.0f, 0.0f},           {0.0f, 1.0f},
    {kMinus6dB, kMinus6dB}, {kMinus3dB, 0.0f},      {0.0f, kMinus3dB},      {kMinus6dB, kMinus6dB},
    {kMinus3dB, 0.0f},      {kMinus6dB, kMinus6dB}, {0.0f, kMinus3dB},      {kMinus3dB, 0.0f},
    {kMinus6dB, kMinus6dB}, {0.0f, kMinus3dB},
};

// A channel the mask does not place sits in the middle, as a centre does.
constexpr SpeakerFold kUnplacedFold = {kMinus3dB, kMinus3dB};

}  // namespace

std::uint32_t UsualChannelMask(std::int32_t channels) {
  switch (channels) {
    case 1: return kSpeakerFrontCentre;
    case 2: return 0x3;    // FL FR
    case 3: return 0x7;    // FL FR FC
    case 4: return 0x33;   // FL FR BL BR
    case 5: return 0x37;   // FL FR FC BL BR
    case 6: return 0x3F;   // FL FR FC LFE BL BR
    case 7: return 0x70F;  // FL FR FC LFE BC SL SR
    case 8: return 0x63F;  // FL FR FC LFE BL BR SL SR
    default: return 0;
  }
}

ChannelDownmix MakeChannelDownmix(std::int32_t sources, std::uint32_t channelMask, std::int32_t outputs) {
  ChannelDownmix d;
  if (sources < 1 || outputs < 1) return d;
  d.sources = sources;
  d.outputs = outputs;
  d.gains.assign(std::size_t(sources) * std::size_t(outputs), 0.0f);
  if (sources <= 2) {
    // Mono fills every output; stereo keeps its sides (a third output repeats the right).
    d.picks = true;
    for (std::int32_t o = 0; o < outputs; ++o) {
      const std::int32_t s = std::min(o, sources - 1);
      d.picked.push_back(s);
      d.gains[std::size_t(o) * std::size_t(sources) + std::size_t(s)] = 1.0f;
    }
    return d;
  }
  std::uint32_t mask = (channelMask & kSpeakerBitsKnown) != 0 ? channelMask : UsualChannelMask(sources);
  std::vector<SpeakerFold> folds;
  for (std::uint32_t bit = 0; bit < 18 && std::int32_t(folds.size()) < sources; ++bit)
    if (mask & (1u << bit)) folds.push_back(kSpeakerFolds[bit]);
  while (std::int32_t(folds.size()) < sources) folds.push_back(kUnplacedFold);
  float leftSum = 0.0f, rightSum = 0.0f;
  for (const SpeakerFold& f : folds) {
    leftSum += f.left;
    rightSum += f.right;
  }
  const float widest = std::max(leftSum, rightSum);
  const float scale = widest > 1.0f ? 1.0f / widest : 1.0f;
  for (std::int32_t o = 0; o < outputs; ++o)
    for (std::int32_t s = 0; s < sources; ++s) {
      const SpeakerFold& f = folds[std::size_t(s)];
      // Into one output both sides meet at half each, so a sound on one side alone keeps its level.
      const float g = outputs == 1 ? (f.left + f.right) * 0.5f : (o == 0 ? f.left : f.right);
      d.gains[std::size_t(o) * std::size_t(sources) + std::size_t(s)] = g * scale;
    }
  return d;
}

}  // namespace velmo
