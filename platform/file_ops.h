#pragma once
// File operations whose safety differs between systems: a written file reaches the disk before
// it is put in place, and putting it in place replaces an existing file in one step.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_identity.h"

namespace velmo {

// Flushes the stream's buffers and the operating system's cache for the file, then closes it.
// False when any step failed, with errno telling the first failure; the stream is closed in
// every case.
[[nodiscard]] bool FlushAndClose(std::FILE* f);

// Moves `from` over `to`, replacing an existing file (never one that refuses it: FileReplaceRefusal).
// False (with `to` untouched and errno set) on failure.
[[nodiscard]] bool ReplaceFileWith(const std::string& from, const std::string& to);

// Opens a file for writing with a UTF-8 path (fopen modes). A read opens through
// platform/read_only_file.h (OpenFileToRead), which on Windows lets the file be removed or
// replaced while it is read.
std::FILE* OpenFile(const std::string& path, const char* mode);

// A diagnostic log's line (the bridge's log, the pen trace): appended to `path`, or the file
// started afresh with it when `startAfresh`. Opened and closed per line so the log survives a crash.
// A log is the one file not written through the writer (io/staged_file.h): it grows a line at a
// time and is never put in place whole. False when the line could not be written.
[[nodiscard]] bool AppendLogLine(const std::string& path, std::string_view line, bool startAfresh);

// The size in bytes of an open file, in 64 bits on every system (a `long` is 32 bits on
// Windows). False when the system cannot tell.
bool FileSize(std::FILE* f, std::uint64_t& bytes);

// Where an open stream stands, in 64 bits on every system (std::ftell's `long` is 32 bits on
// Windows and fails past 2 GiB). False when the system cannot tell.
bool FilePosition(std::FILE* f, std::uint64_t& at);

// Moves a stream opened for writing `bytes` past where it stands, in 64 bits on every system; the
// next write lands there and the gap reads as zeros (a hole, where the file system keeps them).
// False, with errno set, when the system refuses.
bool SkipForward(std::FILE* f, std::uint64_t bytes);

// ---- Temporaries: a file written beside its target and moved over it only when whole ----
// Every writer gets a temporary of its own, so two writers of one path never write into one file:
// the last move into place wins and the target is always one writer's whole file. A temporary has
// one of two forms of name, each leaving room for a target whose name is as long as the system
// allows:
// - the saving form: the target's name cut short, a random token and ".saving"
//   ("film.velmo.3f9a0c1b2d4e5f60.saving");
// - the extension-keeping form, for a writer that picks a format by the end of the name (an
//   encoder handed the path): the target's stem cut short, ".partial-", a token, then the
//   extension ("walk.partial-3f9a0c1b.mp4").

// How a temporary is named.
struct TemporaryNaming {
  bool keepExtension = false;  // the extension-keeping form instead of the saving form
  // With keepExtension: the extension the name ends in (no dot); the target's own when empty.
  std::string extension;
};

// The temporary's name for a target named `targetName` (a name, not a path) and a token.
std::string TemporaryNameFor(const std::string& targetName, std::uint64_t token, const TemporaryNaming& naming = {});
// Whether `name` is a temporary's name for a target named `targetName`: of the saving form, or of
// the extension-keeping form ending in `extension` (the target's own when empty).
bool IsTemporaryNameOf(const std::string& name, const std::string& targetName, const std::string& extension = {});

// Creates a new, empty file for writing in the folder of `target` under a fresh temporary name:
// created exclusively (never an existing file, never through a link) and held by this writer
// until PutTemporaryInPlace, DiscardTemporary or LetGoOfTemporary lets it go, its stream closed or
// not. `path` receives its path. Null, with errno set to the system's reason, when it cannot be
// created. `text` opens it in the platform's text mode (CR LF line ends on Windows).
std::FILE* CreateTemporaryBeside(const std::string& target, std::string& path, bool text = false,
                                 const TemporaryNaming& naming = {});
// Moves a finished (closed) temporary over `target`, replacing an existing file (never one that
// refuses it: FileReplaceRefusal), and lets it go.
// False, with errno set and `target` untouched, on failure; the temporary then stays to be discarded.
// `placed`, when given, receives the identity of the file as it landed (all zero when the system
// would not tell), for a run to know its own file later (io/run_writes.h).
[[nodiscard]] bool PutTemporaryInPlace(const std::string& temporary, const std::string& target,
                                       FileIdentity* placed = nullptr);
// Whether the file at `target` (a regular file, links followed) may be replaced by a move over it:
// 0 when nothing of the file's own forbids it, else the error number the move meets (EPERM for a
// file marked immutable or append-only on Linux; EACCES for a read-only file: on Windows its
// attribute, elsewhere no write bit for anyone, which root too is refused by). Every move over a
// file (PutTemporaryInPlace, ReplaceFileWith) decides by it on every system.
// The folder's own permission is another matter: CreateTemporaryBeside tells that.
[[nodiscard]] int FileReplaceRefusal(const std::string& target);
// Held by a writer from its last look at a target through its move into place (and a look at what
// it put there): no other writer holding the gate of that target can move a file over it in
// between, so what a writer found at the target is still there when its own file lands. On Linux an
// advisory lock on the target's folder (no file is made for it; two targets in one folder wait for
// each other only for the moment of a move); on Windows the named mutex the moves and the sweeps of
// the target share. Waits for the holder, but a wait that runs long, or a folder that cannot be
// locked, goes on without the gate (Held() false) rather than fail the save. Held by one thread.
class PlacementGate {
 public:
  explicit PlacementGate(const std::string& target);
  ~PlacementGate();
  PlacementGate(const PlacementGate&) = delete;
  PlacementGate& operator=(const PlacementGate&) = delete;
  bool Held() const { return handle_ != kNone; }

 private:
  static constexpr std::intptr_t kNone = -1;
  std::intptr_t handle_ = kNone;  // a descriptor, or a Windows HANDLE
};
// For tests that race two writers: `notice` is called (on the waiting writer's thread) each time
// a PlacementGate finds another writer holding it and is about to wait. Empty: nothing is called.
void SetPlacementWaitNoticeForTests(std::function<void()> notice);

// Deletes a temporary that is not to be put in place, and lets it go.
void DiscardTemporary(const std::string& temporary);
// Lets go of a temporary and leaves it where it is, a file like any other: a sweep may take it
// once it is closed, so it is for a file the caller removes itself soon.
void LetGoOfTemporary(const std::string& temporary);

// The name of the target a temporary named `name` was made for, as far as the name tells it:
// of the saving form, the target's name as cut for it (its first 120 bytes); of the
// extension-keeping form, the stem as cut and the extension. Empty when `name` is of neither form.
std::string TargetNameOfTemporary(const std::string& name);
// Deletes the temporary at `path`, made for `target`, unless a running writer holds it (in this
// process or another: a writer holds its temporary from its creation through its move into place).
// A link, a folder or anything but a plain file stays. Whether it went.
[[nodiscard]] bool RemoveTemporaryUnlessHeld(const std::string& path, const std::string& target);

// The paths of the temporaries beside `target` (any writer's, held or left behind), of either
// form (IsTemporaryNameOf).
std::vector<std::string> TemporariesBeside(const std::string& target, const std::string& extension = {});
// Deletes the temporaries beside `target` that no running writer holds: what a writer that was
// killed or crashed left behind. Returns how many went.
[[nodiscard]] int RemoveStaleTemporariesBeside(const std::string& target, const std::string& extension = {});

// For tests of what a failed write leaves behind: every temporary made after this call fails as
// the fault says, until it is called again with kNone. False when this system cannot make that
// fault (then nothing changes).
enum class TemporaryFault {
  kNone,
  kCannotCreate,  // the creation fails with EACCES, as in a folder the user may not write
  kDiskFull,      // the temporary is made, and writing to it fails with ENOSPC
};
bool SetTemporaryFaultForTests(TemporaryFault fault);
// The same, for the temporaries of the targets named alone (paths as the writer is given them);
// every other file is written as usual.
bool SetTemporaryFaultForTests(TemporaryFault fault, const std::vector<std::string>& onlyTargets);

}  // namespace velmo
