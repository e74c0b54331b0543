// Probes and decodes arbitrary bytes as an animated GIF: a status comes back, nothing reads
// outside the buffer, and the decoder never returns more frames than the probe counted.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "io/gif_io.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  velmo::GifInfo probed;
  if (velmo::ProbeGif(data, size, probed) != velmo::kOk) return 0;
  // Legal but huge screens would only measure the allocator; the cap itself is tested elsewhere.
  if (probed.decodedBytes > (std::uint64_t{64} << 20)) return 0;
  velmo::GifInfo info;
  std::vector<velmo::Image> frames;
  std::vector<std::int32_t> delays;
  const velmo::Status status =
      velmo::DecodeGifFrames(std::vector<std::uint8_t>(data, data + size), "fuzz", info, frames, delays);
  if (status == velmo::kOk && (frames.empty() || frames.size() != delays.size() ||
                               info.frameCount > probed.frameCount))
    __builtin_trap();
  return 0;
}
