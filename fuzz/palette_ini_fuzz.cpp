// palette.ini reader: any text gives opaque colours only, at most one per line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "io/palette_ini.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto colours = velmo::ParsePaletteIniText(text);
  std::size_t lines = 1;
  for (char c : text) lines += c == '\n' ? 1 : 0;
  if (colours.size() > lines) std::abort();
  for (std::uint32_t c : colours) {
    if ((c >> 24) != 0xFF) std::abort();
  }
  return 0;
}
