#pragma once
// What a console mode says when what it writes cannot be written: the cause, once, in the words
// the editor's notices use, so a run that ends with status 1 tells the user what to change.

#include <string>
#include <string_view>
#include <vector>

#include "io/save_fault.h"
#include "io/write_target.h"

namespace velmo::harness {

// "[harness] Couldn't write <path>: <cause>." (or, for a cause the system does not name, that the
// file could not be written). `detail`, when given, follows the cause: what disagreed when the
// written file read back otherwise (SaveCheck::notReadBack).
void PrintWriteFault(const std::string& path, SaveFault fault, const std::string& detail = {});

// Whether a console mode must not write `path`, said once when it must not: a project of Velmo's
// (known by what it holds: IsProjectPath) or a place inside a folder project, whatever its name or
// the links to it ("[harness] Won't write <path>: ..."), or a name ending in a separator where the
// writer's own look finds no folder (PrintWriteFault with that cause). `shape`: what the mode
// makes there.
bool RefuseProjectPath(const std::string& path, TargetShape shape);

// Makes `folder` (refused when RefuseProjectPath refuses it) with every missing parent and proves a
// file can be written in it (one is written and removed), before a mode's checks write there; on
// failure prints the cause (PrintWriteFault) and answers false. `made`, when given, receives the
// folders it made, outermost first (even when it then fails), for a failed run to take away.
bool OutputFolderWritable(const std::string& folder, std::vector<std::string>* made = nullptr);

// Writes `bytes` as the whole of `path` through the program's writer: never over a project
// (RefuseProjectPath), and over a file only when it starts as `bytes` do (the mode's own output of
// an earlier run), else refused in words. On failure prints the cause (PrintWriteFault) and
// answers false.
[[nodiscard]] bool WriteOutputFile(const std::string& path, std::string_view bytes);

}  // namespace velmo::harness
