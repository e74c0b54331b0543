#pragma once
// The console modes and self-tests, in the fixed order in which Main looks for them.

#include <span>
#include <string_view>

#include "app/command_line.h"

namespace velmo {

using ModeFn = int (*)(const CommandLine&);

struct Mode {
  const char* flag;
  const char* altFlag;  // a second switch that runs the same mode, or null
  ModeFn run;           // null while this build does not offer the mode
};

// Dispatch order. A mode whose run is null is not offered: its switch is an unknown option.
std::span<const Mode> Modes();

// Whether this build offers an option: the editor's own options always, a mode when it runs.
bool OptionAvailable(std::string_view name);

}  // namespace velmo
