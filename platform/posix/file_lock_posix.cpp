#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace velmo {

// flock, not fcntl: its lock belongs to the open file, so two FileLocks of one process exclude
// each other as two processes do, and closing another descriptor of the file keeps it.
LockOutcome FileLock::TryHold(const std::string& path) {
  Release();
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return LockOutcome::kUnavailable;
  int rc;
  do {
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    const bool busy = errno == EWOULDBLOCK;
    ::close(fd);
    return busy ? LockOutcome::kBusy : LockOutcome::kUnavailable;
  }
  handle_ = fd;
  return LockOutcome::kHeld;
}

void FileLock::Release() {
  if (handle_ == kNone) return;
  ::close(int(handle_));  // lets the lock go
  handle_ = kNone;
}

}  // namespace velmo
