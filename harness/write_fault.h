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

// Makes `folder` with every missing parent and proves a file can be written in it (one is
// written and removed), before a mode's checks write there; on failure prints the cause
// (PrintWriteFault) and answers false.
bool OutputFolderWritable(const std::string& folder);

// Writes `bytes` as the whole of `path` through the program's writer; on failure prints the cause
// (PrintWriteFault) and answers false.
bool WriteOutputFile(const std::string& path, std::string_view bytes);

}  // namespace velmo::harness
