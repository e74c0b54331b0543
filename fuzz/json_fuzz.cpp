// JSON parser: any bytes parse or fail with a phrase; what parses dumps to text that parses and
// dumps to itself from the second round on (the first may turn 1e+15 into 1000000000000000).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "io/json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  velmo::JsonValue value;
  std::string error;
  if (!velmo::JsonValue::Parse(reinterpret_cast<const char*>(data), size, value, &error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  velmo::JsonValue again, third;
  if (!velmo::JsonValue::Parse(value.Dump(), again, &error)) std::abort();
  const std::string text = again.Dump();
  if (!velmo::JsonValue::Parse(text, third, &error) || third.Dump() != text) std::abort();
  (void)value.Get("cels").At(0).Get("id").GetInt(-1);
  (void)value.At(0).GetFloat(0.0f);
  return 0;
}
