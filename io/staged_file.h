#pragma once
// The program's one door for writing files. Every file Velmo writes (the project and its
// snapshots, every export, presets, packs, preferences, keys, reports, shots, the console modes)
// goes through StagedFile or one of the whole-file writers below, built on it; nothing else opens
// a file for writing (scripts/check-writers fails the build's tests when something does).
//
// StagedFile: a file written under a name of its own beside its target and moved over the target
// only once it is whole. Until then the file that was at the target stays byte for byte; a write
// that is cancelled or fails removes the temporary and leaves the target as it was. It is a
// temporary of the saving form ("film.velmo.<16 hex digits>.saving") or of the extension-keeping
// form (platform/file_ops.h: the target's stem, ".partial-" and a token, then the extension),
// created exclusively and held until it is put in place or discarded, so two writers (two exports,
// two runs) never share one temporary or delete each other's. Each write first sweeps what a
// stopped writer of its target left behind (io/temporary_sweep.h); a running one's is held and stays.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "io/save_fault.h"
#include "model/status.h"

namespace velmo {

// Who is writing: only the project's own save may replace the project open in this run.
enum class WriteRole {
  kOther,
  kProjectSave,
};

// How StagedFile::Create names and opens its temporary.
struct StageOptions {
  // true: the extension-keeping form ("walk.partial-<token>.mp4"), for a format picked by the
  // name; false: the saving form ("film.velmo.<token>.saving").
  bool keepExtension = true;
  std::string extension;  // with keepExtension: the extension the name ends in; the target's own when empty
  bool text = false;      // the platform's text mode (CR LF line ends on Windows)
  WriteRole role = WriteRole::kOther;
  // Create first removes the temporaries of the target whose writers are gone (io/temporary_sweep.h).
  // false for a file one of thousands (a numbered frame: each sweep reads the whole folder, and the
  // sequence sweeps its folder once) and for a probe.
  bool sweep = true;
};

// The project open in this run: its file, or its folder for a folder project. Every writer but
// the project's own save refuses to replace it or to write inside its folder (SaveFault::kOpenProject).
// Empty: no project is open. Kept by path and compared by identity at each write, so a save that
// renames a new file into place, or a link that leads to the project, is still recognised.
void SetOpenProjectPath(const std::string& path);
std::string OpenProjectPath();
// Whether `path` (where it leads, link after link) is the open project's file or folder, or lies
// inside the folder of a folder project.
bool IsOpenProject(const std::string& path);

// Whether the writer could write `target` now: a temporary is made beside it (where its links
// lead) and removed again. kNone when it could; else why not (kOpenProject for the open project,
// kNoPermission for a read-only disk or a folder that takes no new file...). A full disk may
// still take an empty file: that shows only when the bytes are written.
SaveFault ProbeWrite(const std::string& target);

// Whether a project of Velmo's stands at `path` (where its links lead), told by what is there, never
// by the name: a file that is a project archive (io/project_archive_look.h), or a folder holding
// "project.json". A path ending in a separator names a folder: a file there is no project.
bool IsProjectPath(const std::string& path);

class StagedFile {
 public:
  StagedFile() = default;
  ~StagedFile();  // an uncommitted temporary is removed
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  // Creates the temporary, empty and open for binary writing, in the folder of `target` (of where
  // it leads, link after link, when it is a link, even one whose file is not there yet). It ends
  // in "." + `extension` (the target's own extension when that is empty), so a program that picks
  // a format by the name picks the same one. An earlier temporary of this object is removed first,
  // and so are the target's temporaries whose writers are gone (StageOptions::sweep).
  // kStatusInvalid for an empty target or one ending in a separator (a folder's name; fault() says
  // what stands there: kNotAFolder for a file, kFolderInTheWay for a folder, kFolderName for
  // nothing); kStatusNotFound when no
  // temporary can be created there (no folder, no permission, a circle of links).
  // kStatusBadFormat, with fault() kOpenProject, when the target is the open project (IsOpenProject)
  // and the role is not the project's own save.
  Status Create(const std::string& target, const std::string& extension = {});
  Status Create(const std::string& target, const StageOptions& options);

  // The open temporary; null before Create, after CloseFile, Commit or Discard.
  std::FILE* file() const { return file_; }
  // The temporary's path while one is held; empty otherwise.
  const std::string& path() const { return path_; }
  // Where Commit puts the file: the target, or where it leads when it is a link.
  const std::string& destination() const { return destination_; }

  // Flushes the temporary to the disk and closes it, for another writer (a child process) to fill
  // by name. False when the flush or close failed (the temporary is still held).
  [[nodiscard]] bool CloseFile();
  // Closes the temporary (flushed to the disk unless `toDisk` is false: a file that is one of
  // thousands, cheap to write again) and moves it over the destination. kStatusInvalid when
  // nothing is held; kStatusWriteFailed when the flush or close failed; kStatusBadFormat when it
  // cannot be put in place. On every failure the temporary is removed and the destination is as
  // it was.
  Status Commit(bool toDisk = true);
  // Closes the temporary like Commit and moves it over the destination, but leaves a temporary that
  // cannot be moved held, with errno telling why, for a caller with more to look at (a project
  // folder moved aside) before it discards it. kStatusInvalid when nothing is held.
  Status MoveIntoPlace(bool toDisk = true);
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
  [[nodiscard]] bool Close(bool toDisk);

  std::FILE* file_ = nullptr;
  bool closeFailed_ = false;
  SaveFault fault_ = SaveFault::kNone;
  std::string path_;
  std::string destination_;
};

// For tests that stop a writer midway, as a kill would (a child process killed there): `hook` is
// called by Create with the path of each temporary it has made and holds, before a byte is
// written. Empty: nothing is called.
void SetTemporaryMadeHookForTests(std::function<void(const std::string&)> hook);

// What a write through the door came to: its status and, when it failed, why in the user's terms.
// [[nodiscard]]: a caller cannot drop a failure without saying so.
struct [[nodiscard]] WriteOutcome {
  Status status = kOk;
  SaveFault fault = SaveFault::kNone;
  bool ok() const { return status == kOk; }
};

// How a whole-file write reaches its target.
struct WholeFileOptions {
  bool toDisk = true;  // flushed to the disk before the move; false for files written by the thousand
  bool text = false;   // the platform's text mode
  bool keepExtension = false;  // the saving form; true for a file another program may see while it is written
  WriteRole role = WriteRole::kOther;
  bool sweep = true;  // StageOptions::sweep
};

// `bytes` as the whole new contents of `target`, through a StagedFile. kStatusNotFound when no
// temporary can be created (kStatusBadFormat for the open project); kStatusWriteFailed on a short
// write; else Commit's status.
WriteOutcome WriteWholeFile(const std::string& target, std::string_view bytes, const WholeFileOptions& options = {});

// WriteWholeFile, not flushed to the disk before the move and without the sweep: for files written
// by the thousand.
// `fault`, when given, is set to why a failed write failed (kNone for kOk).
Status WriteFileWhole(const std::string& target, const std::uint8_t* bytes, std::size_t size,
                      SaveFault* fault = nullptr);

}  // namespace velmo
