#pragma once
// What the project file looked like when this run last read or wrote it, so that Save can tell
// whether another program (or another run of this one) has written it since, and ask before
// writing over that work.

#include <cstdint>
#include <string>

#include "io/recovery_snapshot.h"
#include "platform/file_identity.h"

namespace velmo {

struct ProjectStamp {
  std::string path;  // the project the stamp was taken of; empty: none taken
  FileLook look = FileLook::kMissing;
  FileIdentity identity;  // when look is kFound
  // Its contents then (io/file_digest.h), when `digested`: a file found with only its times
  // changed since (a `chmod`, a `touch`) is the same film when its contents still give this.
  std::uint64_t digest = 0;
  bool digested = false;
};

// The project at `path` as it is now, its contents' digest with it. An unpacked project folder is
// stamped by its "project.json", which every save of one rewrites (the folder's own time moves
// only when entries come or go). Reads the whole file: for a worker thread (or start-up).
ProjectStamp TakeProjectStamp(const std::string& path);
// The same without the digest: asks the system only, fit for the UI thread.
ProjectStamp TakeProjectIdentity(const std::string& path);
// The digest of the file `stamp` was taken of, added when the file read is still the one stamped
// (a write that lands meanwhile leaves the stamp without one).
void AddProjectDigest(ProjectStamp& stamp);

enum class ProjectOnDisk {
  kAsRecorded,  // the same file, size and time as when stamped
  kGone,        // nothing there now: a save just writes it
  kChanged,     // another file, or the same one written since
  kUnknown,     // no stamp of that path, or the system would not tell now
};

// The project as `now` finds it, against the stamp `recorded`. The same file with only its times
// changed is as recorded when both digests agree, and unknown when `now` has none.
ProjectOnDisk CompareProjectStamp(const ProjectStamp& recorded, const ProjectStamp& now);

// Whether a save over `path` asks first: only when the file there was written by someone else
// since `recorded` was taken. A file whose times alone changed is read to tell (kRead), or left
// to the save's own look under its placement gate (kSkip: the UI thread never reads a film).
enum class ContentLook { kRead, kSkip };
bool SaveAsksBeforeOverwrite(const ProjectStamp& recorded, const std::string& path,
                             ContentLook content = ContentLook::kRead);

// Whether `stamp` found a file there written, put in place or changed in its record after
// `moment` (platform/file_identity.h FileClockNow).
bool WrittenAfter(const ProjectStamp& stamp, std::int64_t moment);

// `stamp` as a stamp of `path` when both name one file (the same path, or one spelt another way:
// through "." or "..", or a link to it); none otherwise.
ProjectStamp StampOfSameFile(const ProjectStamp& stamp, const std::string& path);

// The project file's record kept beside a crash snapshot, and a stamp of `path` made from one.
SnapshotProjectFile SnapshotRecordOf(const ProjectStamp& stamp);
ProjectStamp StampFromSnapshot(const std::string& path, const SnapshotProjectFile& record);

// The question's text.
std::string ChangedOnDiskText(const std::string& path);

}  // namespace velmo
