/*
 * Decodes one code point per call: the lead byte sets the number of following bytes and the
 * smallest value that length may carry.
 */
#include "paint/utf8_decode.h"

namespace velmo {

std::uint32_t DecodeUtf8(const char* text, std::size_t length, std::size_t& pos) {
  // Consumed before any return, so a caller's loop advances even on invalid input.
  const std::uint8_t lead = std::uint8_t(text[pos++]);
  if (lead < 0x80) return lead;
  std::int32_t follow = 0;
  std::uint32_t cp = 0, smallest = 0;
  if ((lead & 0xE0) == 0xC0) {
    follow = 1;
    cp = lead & 0x1Fu;
    smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    follow = 2;
    cp = lead & 0x0Fu;
    smallest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    follow = 3;
    cp = lead & 0x07u;
    smallest = 0x10000;
  } else {
    return kReplacementChar;  // a stray continuation byte, or 0xF8..0xFF
  }
  for (std::int32_t i = 0; i < follow; ++i) {
    if (pos >= length) return kReplacementChar;
    const std::uint8_t b = std::uint8_t(text[pos]);
    if ((b & 0xC0) != 0x80) return kReplacementChar;  // b starts the next code point
    // E2 82 AC grows from 0x2 to 0x82 to 0x20AC.
    cp = (cp << 6) | (b & 0x3Fu);
    ++pos;
  }
  if (cp < smallest || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return kReplacementChar;
  return cp;
}

}  // namespace velmo
