#include "platform/file_identity.h"

#include <cerrno>
#include <sys/stat.h>

namespace velmo {

FileLook QueryFileIdentity(const std::string& path, FileIdentity& out) {
  out = FileIdentity{};
  struct stat st;
  if (::stat(path.c_str(), &st) != 0)
    return errno == ENOENT || errno == ENOTDIR ? FileLook::kMissing : FileLook::kUnreadable;
  if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return FileLook::kUnreadable;
  out.device = std::uint64_t(st.st_dev);
  out.node = std::uint64_t(st.st_ino);
  out.size = std::uint64_t(st.st_size);
  out.modified = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + std::int64_t(st.st_mtim.tv_nsec);
  out.changed = std::int64_t(st.st_ctim.tv_sec) * 1000000000 + std::int64_t(st.st_ctim.tv_nsec);
  return FileLook::kFound;
}

}  // namespace velmo
