// Parses arbitrary text as brush.ini: no crash, no hang, and the parse never resolves assets.
#include <cstddef>
#include <cstdint>
#include <string>

#include "assets/brush_ini.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  velmo::BrushPreset preset;
  velmo::ParseBrushIniText(std::string(reinterpret_cast<const char*>(data), size), "fuzz", preset);
  if (preset.tipImage != nullptr || preset.textureImage != nullptr) __builtin_trap();
  return 0;
}
