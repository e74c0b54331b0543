/*
 * Checks MixAudio and FadeEnds on tracks whose samples all hold one value, so each expected length
 * and level can be worked out by hand. FlatClip builds a track, Mix runs the mixer over a stack of
 * them, and All and At read the result. Each block in RunMixTest makes its own mix, and its
 * failures add up in one Checks object that gives the summary its count.
 */
#include "harness/mix_test.h"

#include <cstdint>
#include <vector>

#include "harness/report.h"
#include "model/audio_mix.h"

namespace velmo::harness {
namespace {

// A 100 Hz track of `frames` x `channels` samples, every one `value`.
AudioTrack FlatClip(std::int32_t frames, std::int32_t channels, std::int16_t value, const char* name = "flat.wav",
                    std::int32_t rate = 100) {
  AudioTrack t;
  (void)t.SetPcm(name, rate, channels,
                 std::vector<std::int16_t>(std::size_t(frames) * std::size_t(channels), value));
  return t;
}

// An empty mix is refused, as the loop alone would pass it without having compared a sample.
bool All(const PcmBuffer& mix, std::int16_t value) {
  if (mix.samples.empty()) return false;
  for (std::int16_t s : mix.samples)
    if (s != value) return false;
  return true;
}

// Past the end this gives -1, a level none of the equality checks expects, so a mix that is too
// short fails them without an out-of-range read.
std::int16_t At(const PcmBuffer& mix, std::size_t i) { return i < mix.samples.size() ? mix.samples[i] : -1; }

// At the fixed 10.0 frames a second, one frame of a 100 Hz track is 10 samples.
PcmBuffer Mix(const std::vector<AudioTrack>& tracks, double start = 0.0, double maxSeconds = 0.0) {
  PcmBuffer out;
  MixAudio(tracks, out, 10.0, start, maxSeconds);
  return out;
}

}  // namespace

int RunMixTest() {
  PrintTitle("audio mixer");
  Checks check(38);
  const AudioTrack clip = FlatClip(50, 1, 1000);

  check(Mix({}).samples.empty(), "empty stack -> empty mix");
  {
    const PcmBuffer m = Mix({clip});
    check(m.rate == 100 && m.channels == 1, "single clip keeps rate/channels");
    check(m.samples.size() == 50, "single clip length");
    check(All(m, 1000), "single clip samples pass through");
  }
  {
    const PcmBuffer m = Mix({clip, clip});
    check(m.samples.size() == 50 && At(m, 10) == 2000, "two clips sum");
  }
  {
    AudioTrack half = clip;
    half.gain = 0.5f;
    check(All(Mix({half}), 500), "gain 0.5 halves");
  }
  AudioTrack muted = clip;
  muted.mute = true;
  check(Mix({muted}).samples.empty(), "muted-only stack -> empty mix");
  {
    const PcmBuffer m = Mix({muted, clip});
    check(m.samples.size() == 50 && At(m, 10) == 1000, "muted beside audible drops out");
  }
  {
    // Three frames are 0.3 s, or 30 samples of silence, so the 50 of the clip end at 80.
    AudioTrack late = clip;
    late.offset = 3;
    const PcmBuffer m = Mix({late});
    check(m.samples.size() == 80, "offset extends the mix");
    // Starting from the length test keeps the loop from indexing a mix shorter than 30.
    bool silent = m.samples.size() >= 30;
    for (std::size_t i = 0; i < 30 && silent; ++i) silent = m.samples[i] == 0;
    check(silent, "offset head is silent");
    check(At(m, 30) == 1000 && At(m, 79) == 1000, "offset body is the clip");
  }
  {
    // 0.2 s skips 20 of the 50 samples and leaves 30.
    const PcmBuffer m = Mix({clip}, 0.2);
    check(m.samples.size() == 30 && At(m, 0) == 1000, "start seeks into the clip");
  }
  {
    const PcmBuffer m = Mix({clip, FlatClip(50, 2, 500)});
    check(m.channels == 2, "any stereo widens the mix");
    // Samples 20 and 21 are the left and right of frame 10, each 1000 + 500.
    check(At(m, 20) == 1500 && At(m, 21) == 1500, "mono clip fills both channels");
  }
  check(Mix({clip, FlatClip(50, 1, 1000, "fast.wav", 200)}).rate == 200, "mix takes the highest rate");
  {
    // 20000 + 20000 is 40000, past the 16-bit limit of 32767.
    const AudioTrack loud = FlatClip(50, 1, 20000);
    check(All(Mix({loud, loud}), 32767), "over-full sum clamps to +full");
  }
  {
    const PcmBuffer m = Mix({clip}, 0.0, 0.1);
    check(m.samples.size() == 10, "maxSeconds caps the mix at one frame");
    check(At(m, 0) == 1000 && At(m, 9) == 1000, "the capped mix is still the clip");
  }
  check(Mix({clip}, 0.0, 10.0).samples.size() == 50, "a cap past the tail changes nothing");
  check(Mix({clip}, 0.0, 0.0).samples.size() == 50, "maxSeconds 0 means no cap");
  {
    // The cap counts from the start position: 20 samples are skipped, then 10 of the remaining 30
    // are kept.
    const PcmBuffer m = Mix({clip}, 0.2, 0.1);
    check(m.samples.size() == 10 && At(m, 0) == 1000, "the cap rides the playhead");
  }
  {
    PcmBuffer m = Mix({clip});
    // 0.05 s is 5 samples, so the ramp climbs by 1000 / 5 = 200 a sample and first reaches full
    // level at index 5, mirrored at 44.
    FadeEnds(m, 0.05);
    check(m.samples.size() == 50, "the fade doesn't resize");
    check(At(m, 0) == 0 && At(m, 49) == 0, "both edges land on silence");
    check(At(m, 1) == 200 && At(m, 48) == 200, "the ramp is linear from the edge");
    check(At(m, 5) == 1000 && At(m, 44) == 1000, "past the ramp is untouched");
    check(At(m, 25) == 1000, "the middle is untouched");
  }
  {
    PcmBuffer m = Mix({clip});
    FadeEnds(m, 10.0);
    check(!(At(m, 24) == 0 && At(m, 25) == 0), "an over-long fade leaves a middle");
  }
  {
    PcmBuffer m = Mix({FlatClip(50, 2, 1000)});
    FadeEnds(m, 0.05);
    check(m.channels == 2 && At(m, 0) == 0 && At(m, 1) == 0, "stereo fades both ears");
    // Indexes 2 and 3 are both channels of frame 1, hence the same 200; a ramp counted per sample
    // would already differ between them.
    check(At(m, 2) == 200 && At(m, 3) == 200, "stereo ramps per frame, not per sample");
  }
  {
    PcmBuffer empty;
    FadeEnds(empty, 0.05);
    check(empty.samples.empty(), "fading an empty mix is a no-op");
  }

  return PrintSummary("audio mixer", check.failures());
}

}  // namespace velmo::harness
