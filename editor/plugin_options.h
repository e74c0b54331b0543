#pragma once
// The host's editable values of a plug-in's options: one PluginOptionValue per descriptor, built
// from the descriptors' defaults, edited by the option form and handed back to the plug-in.

#include <cstdint>
#include <vector>

#include "editor/plugin_api.h"

namespace velmo {

// Empty when descs is null or count < 1. Each value is zeroed, takes the descriptor's type, and:
// integer, bool and choice the default truncated toward zero; real the default; colour the low
// 32 bits of the default as a 64-bit integer; text the default text cut to 259 bytes.
std::vector<PluginOptionValue> BuildPluginOptionValues(const PluginOptionDesc* descs, std::int32_t count);

// Whether a key is filled in by the host ("host." prefix) rather than shown to the user.
bool IsHostOptionKey(const char* key);

// Copies text into a value's text field, cut to 259 bytes and NUL-terminated.
void SetOptionText(PluginOptionValue& value, const char* text);

}  // namespace velmo
