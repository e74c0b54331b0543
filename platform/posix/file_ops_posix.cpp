#include "platform/file_ops.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <unistd.h>

namespace velmo {

bool FlushAndClose(std::FILE* f) {
  if (!f) return false;
  bool ok = std::fflush(f) == 0;
  ok = (::fsync(::fileno(f)) == 0) && ok;
  ok = (std::fclose(f) == 0) && ok;
  return ok;
}

bool ReplaceFileWith(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

std::FILE* OpenFile(const std::string& path, const char* mode) { return std::fopen(path.c_str(), mode); }

std::FILE* CreateNewFile(const std::string& path) {
  // O_EXCL with O_CREAT refuses a link at the path too, dangling or not: nothing is followed.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  std::FILE* f = ::fdopen(fd, "wb");
  if (!f) ::close(fd);
  return f;
}

bool FileSize(std::FILE* f, std::uint64_t& bytes) {
  struct stat st {};
  if (!f || ::fstat(::fileno(f), &st) != 0 || st.st_size < 0) return false;
  bytes = std::uint64_t(st.st_size);
  return true;
}

}  // namespace velmo
