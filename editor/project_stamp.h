#pragma once
// What the project file looked like when this run last read or wrote it, so that Save can tell
// whether another program (or another run of this one) has written it since, and ask before
// writing over that work.

#include <string>

#include "platform/file_identity.h"

namespace velmo {

struct ProjectStamp {
  std::string path;  // the project the stamp was taken of; empty: none taken
  FileLook look = FileLook::kMissing;
  FileIdentity identity;  // when look is kFound
};

// The project at `path` as it is now. An unpacked project folder is stamped by its
// "project.json", which every save of one rewrites (the folder's own time moves only when
// entries come or go).
ProjectStamp TakeProjectStamp(const std::string& path);

enum class ProjectOnDisk {
  kAsRecorded,  // the same file, size and time as when stamped
  kGone,        // nothing there now: a save just writes it
  kChanged,     // another file, or the same one written since
  kUnknown,     // no stamp of that path, or the system would not tell now
};

// The project as `now` finds it, against the stamp `recorded`.
ProjectOnDisk CompareProjectStamp(const ProjectStamp& recorded, const ProjectStamp& now);

// Whether a save over `path` asks first: only when the file there was written by someone else
// since `recorded` was taken.
bool SaveAsksBeforeOverwrite(const ProjectStamp& recorded, const std::string& path);

// The question's text.
std::string ChangedOnDiskText(const std::string& path);

}  // namespace velmo
