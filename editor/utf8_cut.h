#pragma once
// Cutting UTF-8 text to a byte capacity without splitting a character: fixed-size fields (the
// plug-in interface's texts, the dialogs' buffers) hold bytes, but a half character would reach
// the other side as an invalid sequence.

#include <cstddef>
#include <string>

namespace velmo {

// The longest prefix of `text` of at most `maxBytes` bytes that ends on a character boundary.
std::string CutUtf8(const std::string& text, std::size_t maxBytes);

}  // namespace velmo
