#pragma once
// project_io: a Document as a .velmo project (a stored ZIP of "project.json", one PNG per cel,
// index-plane and linework payloads, one WAV per sound track) and back, on worker threads with
// progress and cancel. A save never leaves a half-written project under the target name: it
// writes a temporary of its own beside the file (CreateTemporaryBeside), flushes it to disk and
// only then moves it over the old file, so of two saves of one path at once the later move wins
// whole; a save given a SaveCheck lands only over the file it expects. A path that is a symbolic link is saved where the link leads, and the link stays.
// Cels are encoded and decoded on every core; the archive is still written in cel order.

#include <functional>
#include <string>

#include "io/job_progress.h"
#include "io/load_report.h"
#include "io/save_fault.h"
#include "io/zlib_codec.h"
#include "model/document.h"
#include "model/status.h"

namespace velmo {

class FileLock;
class CelEntryCache;

// A save that writes over only the file it expects, and hears why a written archive was refused.
// The first two are asked with the path's placement gate
// held (platform/file_ops.h PlacementGate), which every save holds from its last look through its
// move: no other save can move a file over the path between the first question and the second.
struct SaveCheck {
  // Just before the finished archive moves into place: whether what stands at the path now may
  // be replaced. False leaves the path as it is and discards the archive; the save ends with
  // kStatusUnavailable and SaveFault::kChangedOnDisk. Empty: anything there may be replaced.
  std::function<bool()> mayReplace;
  // Just after the archive is in place, before another writer can replace it: to note which file
  // is the one just written.
  std::function<void()> placed;
  // When the written archive read back otherwise than it was written (the save ends with
  // kStatusBadFormat and SaveFault::kNotReadBack, the file at the path as it was): what
  // disagreed, in the user's words, naming the entry.
  std::function<void(const std::string& cause)> notReadBack;
};

// kOk saved; kStatusCancelled; kStatusBadFormat the path is a folder that will not move aside,
// the film needs more entries than an archive holds, an encoder or archive limit failed, the
// written archive read back otherwise than written (SaveFault::kNotReadBack) or the move into
// place failed; kStatusNotFound the temporary archive could not be created;
// kStatusWriteFailed a write failed; kStatusUnavailable `check` refused the file at the path
// (nothing written). The film is walked as a background reader: nothing may reshape it meanwhile.
// `fault`, when given, is set to why a failed save failed (kNone for kOk and kStatusCancelled).
// `keepLocked`, when given and the save is kOk, holds the written file's lock from before its move
// into place (FileLock::TakeOverTemporary), so no other process ever finds it there unlocked; it is
// left as it was on failure. `effort` is the cel PNGs' (png_io.h): a recovery snapshot trades a
// larger file for a write several times faster; the reader reads either. `reuse`, when given,
// supplies the entries of cels unchanged since its last write and learns this write's
// (io/cel_entry_cache.h); one cache serves one writer at a time.
Status SaveProject(const Document& doc, const std::string& path, JobProgress* progress, SaveFault* fault = nullptr,
                   const SaveCheck* check = nullptr, FileLock* keepLocked = nullptr,
                   DeflateEffort effort = DeflateEffort::kSmallest, CelEntryCache* reuse = nullptr);

// Reads an archive, or a folder of the same entries, into a freshly constructed document.
// kOk; kStatusNotFound no readable source or a missing or damaged entry; kStatusBadFormat
// unreadable archive, bad "project.json" or a film past the reader's bounds; kStatusCancelled;
// kStatusDevice the path is neither a file nor a folder (a pipe is never opened);
// kStatusInvalid bad canvas size; or a decoder's status. After a failure the document holds what
// was read so far and is to be discarded.
// `report`, when given, hears why a refused read was refused and what a read that went through
// left out or changed (a sound track it could not read is kept, silent, for the next save).
Status LoadProject(const std::string& path, Document& doc, JobProgress* progress, LoadReport* report = nullptr);

class Source;

// LoadProject over entries already at hand; `label` names them in messages.
Status LoadProjectFrom(const Source& source, const std::string& label, Document& doc, JobProgress* progress,
                       LoadReport* report = nullptr);

// Moves a project folder standing at the path aside (path + ".folder", ".folder-1", ...) so an
// archive can take its place. Only a folder holding "project.json" is moved; links are left
// alone. True when nothing stands in the way any more; `movedTo`, when given, receives where the
// folder went (empty when nothing moved).
bool MigrateFolderProject(const std::string& path, std::string* movedTo = nullptr);

}  // namespace velmo
