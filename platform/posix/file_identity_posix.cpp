#include "platform/file_identity.h"

#include <cerrno>
#include <sys/stat.h>
#include <time.h>

#include "platform/posix/stat_identity.h"

namespace velmo {

FileLook QueryFileIdentity(const std::string& path, FileIdentity& out) {
  out = FileIdentity{};
  struct stat st;
  if (::stat(path.c_str(), &st) != 0)
    return errno == ENOENT || errno == ENOTDIR ? FileLook::kMissing : FileLook::kUnreadable;
  if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return FileLook::kUnreadable;
  out = IdentityOfStat(st);
  return FileLook::kFound;
}

namespace {
constexpr std::int64_t kNanosecondsPerSecond = 1000000000;
}  // namespace

std::int64_t FileClockNow() {
  struct timespec now;
  // The fine clock: every stamp a file system has given so far is at or before it.
  if (::clock_gettime(CLOCK_REALTIME, &now) != 0) return 0;
  return std::int64_t(now.tv_sec) * kNanosecondsPerSecond + std::int64_t(now.tv_nsec);
}

bool ChangedAfter(const FileIdentity& file, std::int64_t moment) {
  // The change time: no program can set it back, as a copy that keeps its source's times does
  // with the modification time.
  const std::int64_t when = file.changed != 0 ? file.changed : file.modified;
  if (when % kNanosecondsPerSecond == 0) return when + 2 * kNanosecondsPerSecond > moment;
  return when > moment;
}

}  // namespace velmo
