#pragma once
// UTF-8 decoding for the text tool. Every invalid input decodes to U+FFFD: a stray
// continuation byte, a byte of 0xF8 or more, a sequence cut short (the byte that broke it is
// read again as the start of the next code point), an overlong form, a surrogate, and a
// value above U+10FFFF (these last three consume their whole sequence).

#include <cstddef>
#include <cstdint>

namespace velmo {

inline constexpr std::uint32_t kReplacementChar = 0xFFFD;

// The code point starting at text[pos] (pos < length); pos moves past what was consumed.
std::uint32_t DecodeUtf8(const char* text, std::size_t length, std::size_t& pos);

}  // namespace velmo
