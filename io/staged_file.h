#pragma once
// StagedFile: a file written under a name of its own beside its target and moved over the target
// only once it is whole. Until then the file that was at the target stays byte for byte; a write
// that is cancelled or fails removes the temporary and leaves the target as it was. It is a
// temporary of the extension-keeping form (platform/file_ops.h: the target's stem, ".partial-"
// and a token, then the extension), created exclusively and held until it is put in place or
// discarded, so two writers (two exports, two runs) never share one temporary or delete each
// other's, and a later export sweeps only what a killed one left behind.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "io/save_fault.h"
#include "model/status.h"

namespace velmo {

class StagedFile {
 public:
  StagedFile() = default;
  ~StagedFile();  // an uncommitted temporary is removed
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  // Creates the temporary, empty and open for binary writing, in the folder of `target` (of where
  // it leads, link after link, when it is a link, even one whose file is not there yet). It ends
  // in "." + `extension` (the target's own extension when that is empty), so a program that picks
  // a format by the name picks the same one. An earlier temporary of this object is removed first.
  // kStatusInvalid for an empty target or one ending in a separator; kStatusNotFound when no
  // temporary can be created there (no folder, no permission, a circle of links).
  Status Create(const std::string& target, const std::string& extension = {});

  // The open temporary; null before Create, after CloseFile, Commit or Discard.
  std::FILE* file() const { return file_; }
  // The temporary's path while one is held; empty otherwise.
  const std::string& path() const { return path_; }
  // Where Commit puts the file: the target, or where it leads when it is a link.
  const std::string& destination() const { return destination_; }

  // Flushes the temporary to the disk and closes it, for another writer (a child process) to fill
  // by name. False when the flush or close failed (the temporary is still held).
  bool CloseFile();
  // Closes the temporary (flushed to the disk unless `toDisk` is false: a file that is one of
  // thousands, cheap to write again) and moves it over the destination; with `toDisk`, then
  // removes the temporaries of the destination no running writer holds. kStatusInvalid when
  // nothing is held; kStatusWriteFailed when the flush or close failed; kStatusBadFormat when it
  // cannot be put in place. On every failure the temporary is removed and the destination is as
  // it was.
  Status Commit(bool toDisk = true);
  // Closes and removes the temporary; the destination is untouched. Nothing when none is held.
  void Discard();

  // Why the last Create, CloseFile or Commit that failed did (a circle of links, a full disk, no
  // permission...); kNone while none has failed since the last Create.
  SaveFault fault() const { return fault_; }
  // After a write into the held temporary failed where the system's answer was not seen (in a
  // child process that writes it by name): why, as the system answers a further write of a little
  // room's worth at the temporary's end (a full disk or a used-up quota refuses it at once). kNone
  // when that write goes through: the failure was not the disk's. The temporary is left to be
  // discarded, as it is after any failed write.
  SaveFault FaultOfFailedWrite();
  // Closes the temporary and lets go of it without removing it: a file of a name no one else has,
  // the caller's to use and remove. Its path; empty when none was held.
  std::string Release();

 private:
  bool Close(bool toDisk);

  std::FILE* file_ = nullptr;
  bool closeFailed_ = false;
  SaveFault fault_ = SaveFault::kNone;
  std::string path_;
  std::string destination_;
  std::string extension_;  // as Create was given it: names the temporaries a sweep may take
};

// `bytes` as the whole new contents of `target`, through a StagedFile (not flushed to the disk
// before the move: for files written by the thousand). kStatusNotFound when no temporary can be
// created; kStatusWriteFailed on a short write; else Commit's status. `fault`, when given, is set
// to why a failed write failed (kNone for kOk).
Status WriteFileWhole(const std::string& target, const std::uint8_t* bytes, std::size_t size,
                      SaveFault* fault = nullptr);

}  // namespace velmo
