#pragma once
// A crash-recovery snapshot that waits on disk for the user's answer: the project archive, the
// side file that names the project it belongs to, and the mark that says how it came to wait.
// Plain data; the Autosaver finds, adopts and drops them.

#include <cstdint>
#include <string>

#include "platform/file_identity.h"

namespace velmo {

// How a waiting snapshot came to be there; the offer is worded by it.
enum class SnapshotStory : std::int32_t {
  kCrash = 0,             // no mark: the run that wrote it never reached its exit
  kKeptAtExit = 1,        // a run that ended in order kept its unsaved work (a bridge quit, a stop from outside)
  kPutOff = 2,            // offered before and answered "Not Now"
  kRestoreCancelled = 3,  // a restore of it was cancelled
  kRestoreFailed = 4,     // a restore of it could not read it
  kExitUnfinished = 5,    // kept at an exit whose write of the later changes could not finish
};

// The project file as the run that wrote a snapshot last read or wrote it: a save of the restored
// film asks when another run has written the project since.
struct SnapshotProjectFile {
  bool known = false;  // false: no record (a snapshot of an earlier version, a film never read or written)
  FileIdentity identity;
  std::uint64_t digest = 0;
  bool digested = false;
  friend bool operator==(const SnapshotProjectFile&, const SnapshotProjectFile&) = default;
};

struct RecoverySnapshot {
  std::string archive;      // the project archive; empty for no snapshot
  std::string pathFile;     // the project's path as raw bytes; missing or empty for a film never saved
  std::string markFile;     // the story's mark; missing for a crash
  std::string projectPath;  // as read from pathFile
  SnapshotProjectFile projectFile;  // as read from pathFile, after the path
  SnapshotStory story = SnapshotStory::kCrash;
  std::int64_t savedAt = -1;  // the archive's last write, seconds since 1970 UTC; -1 unknown
};

}  // namespace velmo
