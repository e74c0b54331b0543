// VGLN linework decoder: what decodes encodes back to the same bytes (without trailing ones).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "io/cel_payloads.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  velmo::StrokeList strokes;
  if (velmo::DecodeLinework(data, size, strokes) != velmo::kOk) {
    if (!strokes.empty()) std::abort();
    return 0;
  }
  if (strokes.empty()) return 0;
  std::vector<std::uint8_t> again;
  if (velmo::EncodeLinework(again, strokes) != velmo::kOk) std::abort();
  if (again.size() > size || std::memcmp(again.data(), data, again.size()) != 0) std::abort();
  return 0;
}
