// VIX1 index-plane decoder: against a small canvas, and against the header's own size when small.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "io/cel_payloads.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  velmo::SwatchIndexPlane plane;
  std::int32_t w = 64, h = 48;
  if (size >= 12) {
    const std::uint32_t hw = data[4] | data[5] << 8 | data[6] << 16 | std::uint32_t(data[7]) << 24;
    const std::uint32_t hh = data[8] | data[9] << 8 | data[10] << 16 | std::uint32_t(data[11]) << 24;
    if (std::uint64_t(hw) * hh <= 256 * 256) {
      w = std::int32_t(hw);
      h = std::int32_t(hh);
    }
  }
  const velmo::Status s = velmo::DecodeIndexedCel(data, size, plane, w, h);
  if (s != velmo::kOk) {
    if (!plane.stored.empty() || plane.width != 0) std::abort();
    return 0;
  }
  if (plane.stored.size() != std::size_t(plane.width) * std::size_t(plane.height)) std::abort();
  // What decodes encodes back to a payload that decodes to the same plane.
  std::vector<std::uint8_t> again;
  velmo::SwatchIndexPlane back;
  if (!plane.stored.empty()) {
    if (velmo::EncodeIndexedCel(again, plane) != velmo::kOk) std::abort();
    if (velmo::DecodeIndexedCel(again.data(), again.size(), back, w, h) != velmo::kOk || back.stored != plane.stored)
      std::abort();
  }
  return 0;
}
