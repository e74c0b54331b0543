#pragma once
// Console helpers around project files: unpacking an archive into a folder of its entries, and
// `--pack`, which turns such a folder back into one archive.

#include <functional>
#include <string>

#include "model/document.h"

namespace velmo::harness {

// Replaces `folder` with one file per entry of the archive. Entry names that would leave the
// folder are refused. False on any failure, with nothing left at `folder`; a write that failed
// prints its cause (PrintWriteFault).
bool UnpackArchive(const std::string& archive, const std::string& folder);

// Saves the film as a project at `path`; on failure prints the path and the cause once
// (PrintWriteFault), with what disagreed when the written file read back otherwise, and answers false.
// `mayReplace`, when given, is asked as the file moves into place whether what stands at `path`
// may be replaced (a round trip replaces only what it wrote itself).
bool SaveProjectOrTell(const Document& doc, const std::string& path, std::function<bool()> mayReplace = {});

}  // namespace velmo::harness

namespace velmo {

// Loads the project folder and saves it as an archive: 0, or 1 after a "FAILED" line.
int PackProject(const std::string& folder, const std::string& out);

// `--pack` as the command line gives it: without a folder a hint and 1; without an output the
// folder plus ".velmo" (unless it already ends so).
int RunPackCommand(const std::string& folder, const std::string& out);

}  // namespace velmo
