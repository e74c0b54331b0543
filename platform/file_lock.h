#pragma once
// An advisory lock on a file, held for as long as the object lives (or until Release): another
// process, or another FileLock in this one, cannot take the same file's lock meanwhile. The
// operating system lets go when the holder ends, however it ends, so a lock that can be taken
// says its last holder is gone. The file itself is never removed.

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
  void Release();
  bool Held() const { return handle_ != kNone; }

 private:
  static constexpr std::intptr_t kNone = -1;
  std::intptr_t handle_ = kNone;  // a descriptor, or a Windows HANDLE
};

}  // namespace velmo
