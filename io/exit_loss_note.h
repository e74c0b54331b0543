#pragma once
// The note an exit leaves when it could not keep the unsaved work (a full disk, a folder that
// refuses files): whose work was lost and why, for the next start to tell in the window. One line
// per such exit (or exit write cut off) in "recover-lost.txt", in the first folder that takes it; read once, then removed.
// Limits: a note file over kMaxExitLossNoteBytes is not one of ours and is read no further.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "io/save_fault.h"

namespace velmo {

struct ExitLossNote {
  SaveFault fault = SaveFault::kOther;
  bool autosaveKept = false;  // an earlier autosave of the film stays, without the later changes
  std::string projectPath;    // the film's project; empty for a film never saved
  // The exit's write was cut off before it finished (the process ended under it); `fault` is
  // kOther then. Found by a later start from the write's begun mark (io/exit_write_mark.h).
  bool cutOff = false;
  // The token of the exit write's mark the note tells of (io/exit_write_mark.h); 0 for none.
  // A mark whose note is already written is not noted again.
  std::uint64_t mark = 0;
  friend bool operator==(const ExitLossNote&, const ExitLossNote&) = default;
};

inline constexpr const char* kExitLossNoteName = "recover-lost.txt";
inline constexpr std::size_t kMaxExitLossNoteBytes = 64 * 1024;

// Adds the note to the note file of the first of `folders` that can be written (earlier notes
// there are kept); the folder that took it, or empty when none could.
std::string WriteExitLossNote(const std::vector<std::string>& folders, const ExitLossNote& note);
// Whether a note in the note files of `folders` tells of the mark with `token` (not 0), not yet
// taken.
bool ExitLossNoted(const std::vector<std::string>& folders, std::uint64_t token);
// Every note in the note files of `folders`, oldest first; each file read is removed. Lines that
// are not notes are skipped.
std::vector<ExitLossNote> TakeExitLossNotes(const std::vector<std::string>& folders);

}  // namespace velmo
