#pragma once
// An advisory lock on a file, held for as long as the object lives (or until Release): another
// process, or another FileLock in this one, cannot take the same file's lock meanwhile. The
// operating system lets go when the holder ends, however it ends, so a lock that can be taken
// says its last holder is gone. The file itself is never removed.
//
// A name can be removed under a live holder where the system allows it (on POSIX any name can be
// unlinked, and a new file made at the name has a lock of its own), so a holder that must stay
// known checks that its name still leads to its file (Names). On Windows a file held without
// delete sharing cannot be removed, so a held lock's name always leads to it.

#include <cstdint>
#include <string>

namespace velmo {

enum class LockOutcome : std::int32_t {
  kHeld = 0,         // this object holds the lock now
  kBusy = 1,         // someone else holds it
  kUnavailable = 2,  // the file could not be made or opened (a folder the user may not write)
};

class FileLock {
 public:
  FileLock() = default;
  ~FileLock() { Release(); }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  FileLock(FileLock&& other) noexcept : handle_(other.handle_) { other.handle_ = kNone; }
  FileLock& operator=(FileLock&& other) noexcept {
    if (this != &other) {
      Release();
      handle_ = other.handle_;
      other.handle_ = kNone;
    }
    return *this;
  }

  // Makes the file when it is missing and takes its lock without waiting; a lock already held
  // by this object is let go first. Not inherited by programs the process starts.
  [[nodiscard]] LockOutcome TryHold(const std::string& path);
  // Takes the lock of a file that exists already (never makes one), and only while `path`
  // still names the very file locked: a file moved or replaced meanwhile reads as busy. The lock
  // stays with the file when it is renamed. Where an open file cannot be renamed or replaced
  // (Windows) nothing is kept: the outcome only says whether another holds the file.
  [[nodiscard]] LockOutcome TryHoldExisting(const std::string& path);
  // Keeps the lock that a temporary of this process is held by (file_ops.h) once it is put in
  // place, so the file is never unlocked under its new name; the temporary is let go of as usual
  // otherwise. False, holding nothing, where a file in place cannot stay held (Windows) or the
  // temporary is not held.
  bool TakeOverTemporary(const std::string& temporary);
  // Whether `path` leads to the file this object holds locked (false when nothing is held).
  bool Names(const std::string& path) const;
  void Release();
  bool Held() const { return handle_ != kNone; }

 private:
  static constexpr std::intptr_t kNone = -1;
  std::intptr_t handle_ = kNone;  // a descriptor, or a Windows HANDLE
};

}  // namespace velmo
