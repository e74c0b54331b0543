#pragma once
// The one sweep of what the writer (io/staged_file.h) leaves behind when it is stopped midway: a
// run killed, crashed or cut off by the system while writing a snapshot, a save, an export or any
// whole file leaves its temporary beside the target ("film.velmo.<16 hex digits>.saving", or
// "walk.partial-<8 hex digits>.mp4" for a writer that keeps the extension). Nothing else knows
// these names: every place that clears such files calls here.
//
// A running writer's temporary is never taken: a writer holds its temporary from the moment it
// is made until it is put in place or discarded (a lock on Linux, a handle that shares no deletion
// on Windows), in this run or another run writing the same target from the same folder, and a
// writer that is gone holds nothing. Only names of the writer's exact forms are looked at, so a
// file of the user's that merely looks alike ("film.velmo.saving", "film.velmo.bak") stays.

#include <functional>
#include <string>

namespace velmo {

// Removes the temporaries of `target` (where it leads, link after link) whose writers are gone.
// `extension`: as the writer's Create was given it (the extension-keeping form ends in it; the
// target's own when empty). How many went.
[[nodiscard]] int SweepDeadTemporaries(const std::string& target, const std::string& extension = {});

// The same for every target in `folder` whose name `isTarget` accepts, with one look at the
// folder: for a family of targets (a run's snapshot files, a numbered picture sequence). The name
// given is the one the temporary's name tells (TargetNameOfTemporary in platform/file_ops.h: of
// a long name, its first 120 bytes). How many went.
[[nodiscard]] int SweepDeadTemporariesIn(const std::string& folder, const std::function<bool(const std::string&)>& isTarget);

}  // namespace velmo
