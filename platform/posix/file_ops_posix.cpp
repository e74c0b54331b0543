#include "platform/file_ops.h"

#include <fcntl.h>
#if defined(__linux__)
#include <linux/fs.h>
#include <sys/ioctl.h>
#endif
#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <utility>

#include "platform/held_temporaries.h"
#include "platform/own_removal.h"
#include "platform/path_ops.h"
#include "platform/placement_wait_notice.h"
#include "platform/posix/stat_identity.h"
#include "platform/temporary_fault_targets.h"

namespace velmo {
namespace {

std::atomic<int> g_fault{int(TemporaryFault::kNone)};

// Each temporary keeps a duplicate of its descriptor, locked, until it is put in place or
// discarded (held_temporaries.h).
void LetGo(const std::string& path) {
  std::intptr_t held = -1;
  if (TakeHeldTemporary(path, held)) ::close(int(held));
}

// How long a PlacementGate waits for another writer's check and move, which take a moment, before
// it goes on without the gate.
constexpr auto kPlacementWait = std::chrono::seconds(10);

std::uint64_t NextToken() {
  static std::atomic<std::uint64_t> counter{0};
  std::uint64_t x = std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                    (std::uint64_t(::getpid()) << 40) ^ (counter.fetch_add(1) * 0x9E3779B97F4A7C15ull);
  // splitmix64: neighbouring seeds give unrelated tokens.
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// A move over a file decides here, on the file's own refusal, as the move itself decides on Windows:
// rename would replace a read-only file, and the user made it read-only so that nothing would.
// A link at `to` is what the move replaces, not the file it leads to.
bool MoveOverUnlessRefused(const std::string& from, const std::string& to) {
  struct stat there {};
  const bool link = ::lstat(to.c_str(), &there) == 0 && S_ISLNK(there.st_mode);
  if (const int refusal = link ? 0 : FileReplaceRefusal(to); refusal != 0) {
    errno = refusal;
    return false;
  }
  return std::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace

bool FlushAndClose(std::FILE* f) {
  if (!f) return false;
  int error = 0;
  if (std::fflush(f) != 0) error = errno;
  if (::fsync(::fileno(f)) != 0 && error == 0) error = errno;
  if (std::fclose(f) != 0 && error == 0) error = errno;
  if (error != 0) errno = error;  // the first failure is the cause; a later one only follows it
  return error == 0;
}

bool ReplaceFileWith(const std::string& from, const std::string& to) { return MoveOverUnlessRefused(from, to); }

std::FILE* OpenFile(const std::string& path, const char* mode) { return std::fopen(path.c_str(), mode); }

bool FileSize(std::FILE* f, std::uint64_t& bytes) {
  struct stat st {};
  if (!f || ::fstat(::fileno(f), &st) != 0 || st.st_size < 0) return false;
  bytes = std::uint64_t(st.st_size);
  return true;
}

bool FilePosition(std::FILE* f, std::uint64_t& at) {
  const off_t here = f ? ::ftello(f) : -1;
  if (here < 0) return false;
  at = std::uint64_t(here);
  return true;
}

bool SkipForward(std::FILE* f, std::uint64_t bytes) {
  if (!f || bytes > std::uint64_t(INT64_MAX)) {
    errno = EINVAL;
    return false;
  }
  return ::fseeko(f, off_t(bytes), SEEK_CUR) == 0;
}

std::FILE* CreateTemporaryBeside(const std::string& target, std::string& path, bool /*text*/,
                                 const TemporaryNaming& naming) {
  const auto fault = temporary_fault::Hits(target) ? TemporaryFault(g_fault.load()) : TemporaryFault::kNone;
  if (fault == TemporaryFault::kCannotCreate) {
    errno = EACCES;
    return nullptr;
  }
  const std::size_t cut = target.find_last_of('/');
  const std::string folder = cut == std::string::npos ? std::string() : target.substr(0, cut + 1);
  const std::string targetName = FileNameOf(target);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = folder + TemporaryNameFor(targetName, NextToken(), naming);
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return nullptr;
    }
    // Locked before anything is written; a sweep holding the lock has claimed the name first.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
      ::close(fd);
      continue;
    }
    // A sweep may have taken the lock, removed the name and let go between the open and the lock
    // above: the lock then holds a file no longer in the folder, and its rename would find nothing.
    struct stat mine {}, named {};
    if (::fstat(fd, &mine) != 0 || ::lstat(candidate.c_str(), &named) != 0 || mine.st_dev != named.st_dev ||
        mine.st_ino != named.st_ino) {
      ::close(fd);
      continue;
    }
    // A file of ours is never read-only to us, whatever the umask took away: its next write moves
    // over it, and a read-only file is the user's own word that nothing may.
    if ((mine.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) static_cast<void>(::fchmod(fd, (mine.st_mode & 07777) | S_IWUSR));  // a umask taking the owner's write bit is the user's odd choice: the file is written all the same
    const int held = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (fault == TemporaryFault::kDiskFull) {
      const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
      if (full >= 0) {
        ::dup2(full, fd);
        ::close(full);
      }
    }
    std::FILE* f = ::fdopen(fd, "wb");
    if (!f) {
      const int error = errno;
      ::close(fd);
      ::unlink(candidate.c_str());
      if (held >= 0) ::close(held);
      errno = error;
      return nullptr;
    }
    if (held >= 0) HoldTemporary(candidate, held);
    path = candidate;
    return f;
  }
  errno = EEXIST;
  return nullptr;
}

int FileReplaceRefusal(const std::string& target) {
  // A file no one may write is read-only by its owner's choice, whoever runs this (root too): it is
  // refused as Windows refuses a file with the read-only attribute, though the folder would let a
  // move replace it.
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
    return EACCES;
#if defined(__linux__)
  // Read-only and without waiting: only the file's flags are looked at.
  const int fd = ::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return 0;  // unreadable: the move itself will say what it meets
  int flags = 0;  // the call fills an int, whatever its name says
  const bool known = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  ::close(fd);
  if (known && (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0) return EPERM;
#endif
  return 0;
}

bool PutTemporaryInPlace(const std::string& temporary, const std::string& target, FileIdentity* placed) {
  const bool moved = MoveOverUnlessRefused(temporary, target);
  const int error = errno;
  if (moved) {
    std::intptr_t held = -1;
    struct stat st {};
    // Read through the writer's own descriptor after the move (which sets the change time): the
    // file as it landed, whatever another writer put at the name a moment later.
    if (TakeHeldTemporary(temporary, held)) {
      if (placed && ::fstat(int(held), &st) == 0) *placed = IdentityOfStat(st);
      ::close(int(held));
    } else if (placed && ::lstat(target.c_str(), &st) == 0) {
      *placed = IdentityOfStat(st);
    }
  }
  errno = error;
  return moved;
}

PlacementGate::PlacementGate(const std::string& target) {
  const std::size_t cut = target.find_last_of('/');
  const std::string folder = cut == std::string::npos ? std::string(".") : cut == 0 ? std::string("/") : target.substr(0, cut);
  // A lock on the folder itself: every writer of the target can open it, and no file is left.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // A file system that cannot lock (some network shares) goes on without the gate at once.
    if (errno != EWOULDBLOCK) {
      ::close(fd);
      return;
    }
    NoticePlacementWait();
    // The holder lets go within a check and a rename; a blocking lock could not be given up on.
    const auto deadline = std::chrono::steady_clock::now() + kPlacementWait;
    auto pause = std::chrono::microseconds(200);
    for (;;) {
      std::this_thread::sleep_for(pause);
      if (::flock(fd, LOCK_EX | LOCK_NB) == 0) break;
      if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
        ::close(fd);
        return;
      }
      pause = std::min(pause * 2, std::chrono::microseconds(20000));
    }
  }
  handle_ = fd;
}

PlacementGate::~PlacementGate() {
  if (handle_ != kNone) ::close(int(handle_));  // closing lets go of the lock
}

void DiscardTemporary(const std::string& temporary) {
  std::intptr_t held = -1;
  if (!TakeHeldTemporary(temporary, held)) {
    ::unlink(temporary.c_str());
    return;
  }
  // Only the writer's own file goes, judged by its descriptor: a file put at the temporary's name
  // meanwhile stays.
  struct stat mine {};
  if (::fstat(int(held), &mine) == 0)
    static_cast<void>(RemoveFileIfStill(temporary, IdentityOfStat(mine)));  // what is not the writer's own stays, and a gone one is gone
  ::close(int(held));
}

void LetGoOfTemporary(const std::string& temporary) { LetGo(temporary); }

bool RemoveTemporaryUnlessHeld(const std::string& path, const std::string& /*target*/) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  // Only a file no writer holds locked: a running writer keeps its lock until it is done, and a
  // killed one's lock went with it. The one removed is the one locked, checked as it goes: a file
  // put at the name after the open stays.
  const bool removed = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
                       ::fstat(fd, &st) == 0 && RemoveFileIfStill(path, IdentityOfStat(st)) == OwnRemoval::kRemoved;
  ::close(fd);
  return removed;
}

int RemoveStaleTemporariesBeside(const std::string& target, const std::string& extension) {
  int removed = 0;
  for (const std::string& path : TemporariesBeside(target, extension))
    if (RemoveTemporaryUnlessHeld(path, target)) ++removed;
  return removed;
}

bool SetTemporaryFaultForTests(TemporaryFault fault) { return SetTemporaryFaultForTests(fault, {}); }

bool SetTemporaryFaultForTests(TemporaryFault fault, const std::vector<std::string>& onlyTargets) {
  temporary_fault::SetTargets(onlyTargets);
  g_fault.store(int(fault));
  return true;
}

}  // namespace velmo
