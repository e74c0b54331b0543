#pragma once
// The program's own release notes, compiled in, and their parsed form for What's New.

#include <cstddef>
#include <span>
#include <vector>

#include "io/changelog.h"

namespace velmo {

// The notes' lines, newest release first.
std::span<const char* const> ReleaseNoteLines();

// Parsed once per process (thread-safe) and kept until exit.
const std::vector<ChangelogLine>& ReleaseNotes();

}  // namespace velmo
