/*
 * Decodes a title strictly as UTF-8 while counting the UTF-16 units it needs; the title check then
 * compares that count with the limit and refuses the -1 of invalid text.
 */
#include "platform/window_title.h"

#include <cstdint>

namespace velmo {

int Utf16UnitsOfUtf8(const std::string& utf8) {
  int units = 0;
  std::size_t i = 0;
  const std::size_t n = utf8.size();
  while (i < n) {
    const auto lead = static_cast<std::uint8_t>(utf8[i]);
    int extra = 0;
    std::uint32_t code = 0;
    std::uint32_t lowest = 0;  // smallest code point this length may carry (no overlong forms)
    if (lead < 0x80) {
      code = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      extra = 1, code = lead & 0x1F, lowest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2, code = lead & 0x0F, lowest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3, code = lead & 0x07, lowest = 0x10000;
    } else {
      return -1;
    }
    // The lead byte counts too: with 2 bytes left and extra = 2, 2 <= 2 refuses the cut-off
    // sequence before the loop reads past the end.
    if (n - i <= static_cast<std::size_t>(extra)) return -1;
    for (int k = 1; k <= extra; ++k) {
      const auto next = static_cast<std::uint8_t>(utf8[i + k]);
      if ((next & 0xC0) != 0x80) return -1;
      code = (code << 6) | (next & 0x3F);
    }
    // The bytes C0 80 decode to 0, below their lowest of 0x80, so they are refused.
    if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return -1;
    units += code >= 0x10000 ? 2 : 1;
    i += static_cast<std::size_t>(extra) + 1;
  }
  return units;
}

bool IsApplicableTitle(const std::string& utf8) {
  const int units = Utf16UnitsOfUtf8(utf8);
  // Empty text needs 0 units and passes.
  return units >= 0 && units <= kMaxTitleUtf16Units;
}

}  // namespace velmo
