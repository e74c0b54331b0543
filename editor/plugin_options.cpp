/*
 * Converts a plug-in's option descriptors into values the host can edit. Numeric defaults arrive
 * as doubles, so the two helpers bring them into integer range before they are stored according to
 * the option's type.
 */
#include "editor/plugin_options.h"

#include <algorithm>
#include <cstring>

namespace velmo {
namespace {

// A default outside the target's range would be undefined behaviour to convert; saturate it.
std::int32_t TruncToInt32(double v) {
  // Only NaN differs from itself; it passes both range tests below, so it must be caught here.
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return std::int32_t(v);
}

std::uint32_t LowBitsOfInt64(double v) {
  if (!(v == v)) return 0;
  // The limit lies just under 2^63, about 9.223e18, so the cast below stays in range.
  if (v >= 9.2e18 || v <= -9.2e18) return 0;
  // Going through the signed type keeps negative defaults defined: -1 becomes 0xFFFFFFFF.
  return std::uint32_t(std::uint64_t(std::int64_t(v)));
}

}  // namespace

bool IsHostOptionKey(const char* key) { return key && std::strncmp(key, "host.", 5) == 0; }

void SetOptionText(PluginOptionValue& value, const char* text) {
  // Clearing the whole field supplies the terminator and leaves no tail of a longer earlier text.
  std::memset(value.text, 0, sizeof value.text);
  if (!text) return;
  const std::size_t n = std::min(std::strlen(text), sizeof value.text - 1);
  std::memcpy(value.text, text, n);
}

std::vector<PluginOptionValue> BuildPluginOptionValues(const PluginOptionDesc* descs, std::int32_t count) {
  std::vector<PluginOptionValue> values;
  if (!descs || count < 1) return values;
  values.resize(std::size_t(count));
  for (std::int32_t i = 0; i < count; ++i) {
    const PluginOptionDesc& d = descs[i];
    PluginOptionValue& v = values[std::size_t(i)];
    v.type = d.type;
    switch (d.type) {
      case kOptionInteger:
      case kOptionBool:
      case kOptionChoice: v.intValue = TruncToInt32(d.defaultValue); break;
      case kOptionReal: v.realValue = d.defaultValue; break;
      case kOptionColor: v.color = LowBitsOfInt64(d.defaultValue); break;
      case kOptionText: SetOptionText(v, d.defaultText); break;
      default: break;
    }
  }
  return values;
}

}  // namespace velmo
