#pragma once
// Entry names of archives (and of unpacked project folders) come from files users were sent, so
// a name may only become a path after it has been shown to stay inside the target folder.

#include <string>
#include <string_view>

#include "model/status.h"

namespace velmo {

// True for a relative name made of ordinary parts: not empty, no NUL byte, no leading '/' or
// '\\', no colon (drive prefixes, Windows streams), and no part made of two or more dots and
// nothing but blanks besides (".." and its Windows spellings; '/' and '\\' both separate parts).
bool IsSafeEntryName(std::string_view name);

// The path of entry `name` under `folder` (joined with '/', which every system accepts).
// kStatusBadFormat and an empty path for an unsafe name.
Status EntryPathUnder(const std::string& folder, std::string_view name, std::string& path);

}  // namespace velmo
