#pragma once
// An option value's text in a plug-in's own buffer.

#include <cstddef>
#include <cstring>

#include "plugin_api.h"

namespace plugcommon {

// Bounded by the value's field even when the host forgot the terminator, and cut to fit `to`.
template <std::size_t N>
void CopyOptionText(char (&to)[N], const velmo::PluginOptionValue& v) {
  static_assert(N > 0);
  std::size_t n = 0;
  while (n < sizeof v.text && v.text[n] != '\0') ++n;
  if (n >= N) n = N - 1;
  std::memcpy(to, v.text, n);
  to[n] = '\0';
}

}  // namespace plugcommon
