#pragma once
// What this run wrote, known by identity, so that what a run takes away again (a self-test's
// output, a failed run's folder, a seed that failed) is provably its own. The door
// (io/staged_file.h) notes each file it puts in place, and the folder makers each folder they make,
// with its identity as the write left it; a removal of "what we made" (RemoveOwnOutcome) compares
// what stands at the name with that note as it removes it (platform/own_removal.h), and leaves
// anything else, naming it. Never "nothing stood there when I began", and never a file's first
// bytes, which every file of its format shares.
//
// Notes are kept only while a RunWritesScope lives (a console mode's run, a seed): the editor, which
// writes for hours, keeps none. Safe from any thread (an export writes its frames from several).

#include <cstdio>
#include <string>
#include <vector>

#include "io/staged_file.h"
#include "platform/file_identity.h"

namespace velmo {

// While one lives, every file put in place and every folder made is noted.
class RunWritesScope {
 public:
  RunWritesScope();
  ~RunWritesScope();  // the last one to go forgets every note
  RunWritesScope(const RunWritesScope&) = delete;
  RunWritesScope& operator=(const RunWritesScope&) = delete;
};

// The door's part: `placed` is a file as this run's write left it (all zero: not told, nothing
// noted); `path` a folder this run has just made.
void NoteFileWrittenByThisRun(const FileIdentity& placed);
void NoteFolderMadeByThisRun(const std::string& path);
// A file or folder of this run's moved from `from` to `to` by the door (a rename sets the change
// time): noted again as it stands now. Nothing when `from` was not this run's.
void NoteMovedByThisRun(const FileIdentity& from, const std::string& to);

// Whether the entry at `path` (a link not followed) is one this run wrote or made and, for a file,
// still exactly as it left it.
bool IsWrittenByThisRun(const std::string& path);

// What RemoveOwnOutcome came to: the outcome of the removals it tried, and the names it left
// because they are not (or no longer) what this run wrote.
struct [[nodiscard]] OwnRemovalOutcome {
  WriteOutcome outcome;
  std::vector<std::string> left;
};

// Removes what this run wrote at `path`: the file, or the folder with everything in it, when this
// run wrote or made each; a name that changed since (or was never the run's) is left where it is,
// with the folders above it, and listed. Nothing at the path is ok.
OwnRemovalOutcome RemoveOwnOutcome(const std::string& path);

// "<prefix> Left <path>: it changed after this run wrote it, so it stays." for each name left.
void TellLeftBehind(const char* prefix, const OwnRemovalOutcome& removal, std::FILE* to = stdout);

}  // namespace velmo
