#pragma once
// Removing a file or an empty folder only while it is still the one a run wrote or made, judged by
// its identity (platform/file_identity.h), checked as it is removed: a name someone else wrote
// meanwhile (a save renamed over it, a file written in place) is left where it is.
//
// How close to atomic: on Windows the file is opened once, compared through that handle and
// deleted through it, so nothing can take its place in between. On Linux there is no "unlink if
// still this file": the file is first renamed to a fresh name of its own beside it (one step), and
// what now stands under that name is compared and only then removed; a file renamed over the name
// just before is put back under it. The gap left: a write in place into the very same file, in the
// moment between the first look and the rename, that gives it its old size and modification time
// again (its change time is not compared after the rename, which sets it). A folder is compared by
// device and node only (its contents, and so its size and times, change as files come and go) and
// is only ever removed empty, so a folder swapped in between loses nothing.

#include <string>

#include "platform/file_identity.h"

namespace velmo {

// The entry at `path` itself: a link is looked at, not followed (a removal takes the link).
// kUnreadable also for a device or pipe.
FileLook QueryEntryIdentity(const std::string& path, FileIdentity& out);
// Whether the entry at `path` is a folder (not a link to one). False when nothing is there.
bool IsFolderEntry(const std::string& path);

enum class OwnRemoval {
  kRemoved,
  kMissing,  // nothing stood there
  kChanged,  // something else stands there now: left as it is
  kFailed,   // the system refused (errno tells why), or a folder still holds something
};

// Removes the file at `path` when it is still `expected` (device, node, size and both times).
OwnRemoval RemoveFileIfStill(const std::string& path, const FileIdentity& expected);
// Removes the empty folder at `path` when it is still the folder `expected` (device and node).
OwnRemoval RemoveFolderIfStill(const std::string& path, const FileIdentity& expected);

}  // namespace velmo
