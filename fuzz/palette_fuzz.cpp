// Colour-model reader: any text is refused or gives a palette whose ids fit an index plane, each
// once, with every swatch in a group that exists.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "io/palette_io.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  velmo::Palette p;
  if (velmo::ParsePaletteText(std::string(reinterpret_cast<const char*>(data), size), "fuzz", p) != velmo::kOk)
    return 0;
  if (p.groups.empty()) std::abort();
  std::set<std::uint32_t> ids;
  for (const velmo::Swatch& s : p.swatches) {
    if (s.id >= velmo::kNoSwatch || !ids.insert(s.id).second) std::abort();
    if (s.group < 0 || s.group >= p.GroupCount()) std::abort();
  }
  return 0;
}
