#pragma once
// Whether a file holds a Velmo project, told by what is in it, not by its name: "film.velmo.bak",
// "film.velmo~" or "T.bin" may hold one, and "notes.velmo" may hold none. Only the archive's
// directory is read (its tail), never the whole file.

#include <string>

namespace velmo {

// Whether the file at `path` (where its links lead) is an archive the project reader opens whose
// directory lists "project.json": what LoadProject reads a project from. False for anything else,
// and for a file that cannot be read.
bool IsProjectArchive(const std::string& path);

}  // namespace velmo
