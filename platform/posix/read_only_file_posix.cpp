#include "platform/read_only_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace velmo {

// A POSIX open never stands in the way of an unlink or a rename.
std::FILE* OpenFileToRead(const std::string& path) { return std::fopen(path.c_str(), "rb"); }

bool ReadOnlyFile::Open(const std::string& path) {
  Close();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_size < 0) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return false;
  }
  handle_ = fd;
  size_ = std::uint64_t(st.st_size);
  return true;
}

void ReadOnlyFile::Close() {
  if (handle_ != kNone) ::close(int(handle_));
  handle_ = kNone;
  size_ = 0;
}

std::size_t ReadOnlyFile::ReadSome(std::uint64_t offset, unsigned char* to, std::size_t count) const {
  // off_t is signed: an offset past its range names no byte of any file.
  if (offset > std::uint64_t(INT64_MAX)) return 0;
  for (;;) {
    const ssize_t got = ::pread(int(handle_), to, count, off_t(offset));
    if (got < 0 && errno == EINTR) continue;
    return got > 0 ? std::size_t(got) : 0;
  }
}

}  // namespace velmo
