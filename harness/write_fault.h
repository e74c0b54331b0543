#pragma once
// What a console mode says when what it writes cannot be written: the cause, once, in the words
// the editor's notices use, so a run that ends with status 1 tells the user what to change.

#include <string>
#include <string_view>

#include "io/save_fault.h"

namespace velmo::harness {

// "[harness] Couldn't write <path>: <cause>." (or, for a cause the system does not name, that the
// file could not be written).
void PrintWriteFault(const std::string& path, SaveFault fault);

// Whether `path` is a project of Velmo's (a ".velmo" file, a folder with "project.json") or lies
// inside a folder project: a console mode or self-test never writes there, whoever has it open.
// When it is, says so once ("[harness] Won't write <path>: ...") and answers true.
bool RefuseProjectPath(const std::string& path);

// Makes `folder` (refused when RefuseProjectPath refuses it) with every missing parent and proves a file can be written in it (one is
// written and removed), before a mode's checks write there; on failure prints the cause
// (PrintWriteFault) and answers false.
bool OutputFolderWritable(const std::string& folder);

// Writes `bytes` as the whole of `path` through the program's writer (never over a project:
// RefuseProjectPath); on failure prints the cause
// (PrintWriteFault) and answers false.
bool WriteOutputFile(const std::string& path, std::string_view bytes);

}  // namespace velmo::harness
