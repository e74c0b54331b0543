#pragma once
// Which file a path names and what it looked like, so a program can tell later whether someone
// else wrote it meanwhile: a save that renames a new file into place gives it a new identity even
// when its size and time come out the same, and a file written in place and given its old size and
// time again still has a new change time.

#include <cstdint>
#include <string>

namespace velmo {

struct FileIdentity {
  std::uint64_t device = 0;  // st_dev; the volume's serial number on Windows
  std::uint64_t node = 0;    // st_ino; the file index on Windows
  std::uint64_t size = 0;    // bytes
  // When its contents last changed, in the finest unit the system keeps (nanoseconds since 1970
  // on Linux, 100 ns ticks since 1601 on Windows): compared, never shown.
  std::int64_t modified = 0;
  // When the file or its record last changed (written, renamed, its times set), in the same unit:
  // no program can set it back, so a write in place that restores the size and the modification
  // time still tells.
  std::int64_t changed = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

enum class FileLook {
  kFound,
  kMissing,     // nothing at the path, or a folder on the way is missing
  kUnreadable,  // something may be there, but the system would not tell (no permission, a device)
};

// Looks through links at what they point to (a save through a link writes there). Never opens a
// device or pipe.
FileLook QueryFileIdentity(const std::string& path, FileIdentity& out);

// The system's time now, in the unit of FileIdentity's times: a moment to tell later which files
// were written after it (ChangedAfter). Never earlier than the change time of a file written
// before the call.
std::int64_t FileClockNow();

// Whether `file` was written, put in place or had its record changed after `moment` (FileClockNow).
// A file system that keeps whole seconds (FAT keeps even ones) rounds a later write down, so a time
// on a whole second counts as changed after when it falls within two seconds before `moment`. A
// file system stamps from a coarser clock than FileClockNow reads: a write within one of its ticks
// (a few milliseconds) after `moment` may not count, a gap no person choosing a name can use.
bool ChangedAfter(const FileIdentity& file, std::int64_t moment);

}  // namespace velmo
