// WAV decoder: any bytes decode or are refused; samples never outnumber the input bytes and
// always make whole frames.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "io/wav_io.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::uint32_t rate = 0, channels = 0;
  std::vector<std::int16_t> samples;
  if (velmo::DecodeWav(data, size, rate, channels, samples) != velmo::kOk) {
    if (!samples.empty()) std::abort();
    return 0;
  }
  if (channels == 0 || samples.size() > size || samples.size() % channels != 0) std::abort();
  std::vector<std::uint8_t> again;
  if (!samples.empty() && velmo::EncodeWav16(again, rate, channels, samples) == velmo::kOk) {
    std::uint32_t r2 = 0, c2 = 0;
    std::vector<std::int16_t> back;
    if (velmo::DecodeWav(again.data(), again.size(), r2, c2, back) != velmo::kOk || back != samples) std::abort();
  }
  return 0;
}
