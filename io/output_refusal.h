#pragma once
// What a console mode (a self-test, `--screenshot`) may write over. It writes a new file, or
// replaces a file of the kind it writes itself, known by what the file holds: never a project of
// Velmo's, whatever the name, the links to it or the path's text.

#include <string>
#include <string_view>

namespace velmo {

enum class OutputRefusal {
  kNone,       // nothing stands there, or a file of the mode's own kind
  kProject,    // a project (by what it holds: IsProjectPath), or a place inside a folder project
  kOtherKind,  // a file that does not start as the mode's output does
};

// Whether a console mode may write `path`, where the mode's output starts with `head` (its first
// bytes: a PNG's signature...). A file standing there is replaced only when it starts the same
// way; an empty `head` takes any file that is no project.
OutputRefusal LookAtConsoleOutput(const std::string& path, std::string_view head);

// Why, in words that follow "Won't write <path>: "; empty for kNone.
std::string OutputRefusalText(OutputRefusal refusal);

}  // namespace velmo
