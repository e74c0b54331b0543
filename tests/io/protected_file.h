#pragma once
// A file that refuses to be replaced or removed while the guard lives, as the user's own
// protection makes it: marked unchangeable on Linux (even root cannot replace it), read-only on
// Windows. Declare it after the scratch folder that holds the file, so the mark goes first.

#include <string>

#if defined(_WIN32)
#include <filesystem>
#include <system_error>
#elif defined(__linux__)
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace velmo::testing {

class ProtectedFile {
 public:
  explicit ProtectedFile(const std::string& path) : path_(path) { ok_ = Mark(true); }
  ~ProtectedFile() {
    if (ok_) static_cast<void>(Mark(false));  // the scratch folder's removal then says what stayed
  }
  ProtectedFile(const ProtectedFile&) = delete;
  ProtectedFile& operator=(const ProtectedFile&) = delete;
  // False where this system (or this user) cannot mark the file: the test then skips.
  bool ok() const { return ok_; }

 private:
  bool Mark(bool on) {
#if defined(_WIN32)
    std::error_code error;
    const auto write = std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                       std::filesystem::perms::others_write;
    std::filesystem::permissions(path_, write,
                                 on ? std::filesystem::perm_options::remove : std::filesystem::perm_options::add, error);
    return !error;
#elif defined(__linux__)
    const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;  // the call fills an int, whatever its name says
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
      flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
      done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
#else
    static_cast<void>(on);
    return false;
#endif
  }

  std::string path_;
  bool ok_ = false;
};

}  // namespace velmo::testing
