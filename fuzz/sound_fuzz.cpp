// Sound files by content: any bytes are sniffed and decoded or refused, under either name; a
// refusal leaves no samples, a read makes whole frames, and a WAV cut short never reads more
// frames than its header names.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "io/sound_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (bool nameSaysMp3 : {false, true}) {
    std::int32_t rate = 0, channels = 0;
    std::vector<std::int16_t> samples;
    velmo::SoundFacts facts;
    const velmo::Status status = velmo::DecodeSound(data, size, nameSaysMp3, rate, channels, samples, facts);
    if (facts.kind != velmo::SniffSound(data, size) && !nameSaysMp3) std::abort();
    if (status != velmo::kOk) {
      if (!samples.empty()) std::abort();
      continue;
    }
    if (channels < 1 || rate < 1 || samples.size() % std::size_t(channels) != 0) std::abort();
    if (facts.kind == velmo::SoundKind::kWav) {
      if (samples.size() > size || facts.wav.framesHeld > facts.wav.framesNamed) std::abort();
      if (samples.size() != facts.wav.framesHeld * std::uint64_t(channels)) std::abort();
    }
  }
  return 0;
}
