// Feeds arbitrary bytes to the MP3 decoder: it must return a status without reading outside
// the buffer, whatever frames, tags and side information the bytes pretend to hold.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "io/mp3_io.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::int32_t rate = 0, channels = 0;
  std::vector<std::int16_t> samples;
  const velmo::Status status = velmo::DecodeMp3(data, size, rate, channels, samples);
  if (status == velmo::kOk && channels != 1 && channels != 2) __builtin_trap();
  if (status == velmo::kOk && samples.size() % std::size_t(channels) != 0) __builtin_trap();
  return 0;
}
