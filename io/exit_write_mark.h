#pragma once
// The mark an exit leaves before it begins to write the unsaved film into the run's snapshot:
// "<snapshot's stem>.exiting" beside it ("recover.exiting", "recover-run-<n>.exiting"). It names
// the film and when the write began, the snapshot that stood there then, and a token of its own
// that the loss note telling of it carries. It goes once the snapshot is whole, or once a loss
// note (io/exit_loss_note.h) says why it is not; a mark whose note is already written (the run
// ended between the note and the mark's removal) is not noted again. A mark found
// by a later start in the slot of a run that has ended is an exit write cut off (a session's end
// that would not wait, kill -9, a power loss, the system out of memory), which that start tells.
// Limits: a mark over kMaxExitWriteMarkBytes is not one of ours and is read no further.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "io/staged_file.h"
#include "platform/file_identity.h"

namespace velmo {

inline constexpr const char* kExitWriteMarkSuffix = ".exiting";
inline constexpr std::size_t kMaxExitWriteMarkBytes = 16 * 1024;

struct ExitWriteMark {
  std::string projectPath;   // the film's project; empty for a film never saved
  std::int64_t begunAt = 0;  // seconds since 1970 UTC
  std::uint64_t token = 0;   // this mark's own, never 0: the loss note of it carries it
  bool snapshotThere = false;  // a snapshot stood in the slot when the write began
  FileIdentity snapshot;       // that snapshot, to tell it from one the write put in place
  friend bool operator==(const ExitWriteMark&, const ExitWriteMark&) = default;
};

// Written through the door, flushed to the disk: the mark must be there before the write it
// announces can be cut off.
WriteOutcome WriteExitWriteMark(const std::string& path, const ExitWriteMark& mark);
// A fresh token for a mark: unlike any other run's or exit's, and never 0.
std::uint64_t NewExitMarkToken();
// A token as the mark and the note write it: 16 lowercase hex digits.
std::string ExitMarkTokenText(std::uint64_t token);
// False, leaving `token` as it was, for anything but such a text of a token other than 0.
bool ParseExitMarkToken(const std::string& text, std::uint64_t& token);
// False for a mark that cannot be read or is not one (then `mark` is left as it was).
bool ReadExitWriteMark(const std::string& path, ExitWriteMark& mark);
// Whether the snapshot at `archive` is the one the mark saw: the cut-off write never put a new
// one in place. False when no snapshot is there.
bool SnapshotIsTheMarked(const ExitWriteMark& mark, const std::string& archive);

// For tests of a run ended between noting a marked exit write's loss and removing the mark:
// `notice` is called at that point, each time. Empty: nothing is called.
void SetExitMarkNotedNoticeForTests(std::function<void()> notice);
// Called by the noters at that point.
void NoticeExitMarkNoted();

}  // namespace velmo
