#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/held_temporaries.h"

namespace velmo {

namespace {

// Locks a descriptor just opened (-1: the open failed) without waiting; it is closed unless held.
LockOutcome LockOpened(int fd) {
  if (fd < 0) return LockOutcome::kUnavailable;
  int rc;
  do {
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc == 0) return LockOutcome::kHeld;
  const bool busy = errno == EWOULDBLOCK;
  ::close(fd);
  return busy ? LockOutcome::kBusy : LockOutcome::kUnavailable;
}

bool SameFile(int fd, const std::string& path) {
  struct stat held {}, named {};
  return ::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
         held.st_ino == named.st_ino;
}

}  // namespace

// flock, not fcntl: its lock belongs to the open file, so two FileLocks of one process exclude
// each other as two processes do, and closing another descriptor of the file keeps it.
LockOutcome FileLock::TryHold(const std::string& path) {
  Release();
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  const LockOutcome outcome = LockOpened(fd);
  if (outcome == LockOutcome::kHeld) handle_ = fd;
  return outcome;
}

LockOutcome FileLock::TryHoldExisting(const std::string& path) {
  Release();
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (const LockOutcome outcome = LockOpened(fd); outcome != LockOutcome::kHeld) return outcome;
  // Locked after it was replaced at the name: the file there now may be a live holder's.
  if (!SameFile(fd, path)) {
    ::close(fd);
    return LockOutcome::kBusy;
  }
  handle_ = fd;
  return LockOutcome::kHeld;
}

bool FileLock::TakeOverTemporary(const std::string& temporary) {
  Release();
  std::intptr_t held = kNone;
  if (!TakeHeldTemporary(temporary, held)) return false;
  handle_ = held;  // a duplicate of the writer's descriptor, locked since the file was made
  return true;
}

bool FileLock::Names(const std::string& path) const { return handle_ != kNone && SameFile(int(handle_), path); }

void FileLock::Release() {
  if (handle_ == kNone) return;
  ::close(int(handle_));  // lets the lock go
  handle_ = kNone;
}

}  // namespace velmo
