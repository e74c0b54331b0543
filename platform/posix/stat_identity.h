#pragma once
// A file's identity (platform/file_identity.h) from what stat answered: one reading of the fields
// for every look, so two looks at one file always compare equal.

#include <sys/stat.h>

#include "platform/file_identity.h"

namespace velmo {

inline FileIdentity IdentityOfStat(const struct stat& st) {
  constexpr std::int64_t kNanosecondsPerSecond = 1000000000;
  FileIdentity out;
  out.device = std::uint64_t(st.st_dev);
  out.node = std::uint64_t(st.st_ino);
  out.size = std::uint64_t(st.st_size);
  out.modified = std::int64_t(st.st_mtim.tv_sec) * kNanosecondsPerSecond + std::int64_t(st.st_mtim.tv_nsec);
  out.changed = std::int64_t(st.st_ctim.tv_sec) * kNanosecondsPerSecond + std::int64_t(st.st_ctim.tv_nsec);
  return out;
}

}  // namespace velmo
