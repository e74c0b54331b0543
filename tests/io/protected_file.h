#pragma once
// A file that refuses to be replaced or removed while the guard lives, as the user's own
// protection makes it: marked unchangeable on Linux (even root cannot replace it), read-only on
// Windows. Declare it after the scratch folder that holds the file, so the mark goes first.

#include <filesystem>
#include <string>
#include <system_error>

#if defined(__linux__)
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

// What the writers say of a ProtectedFile: on Windows its mark is the read-only attribute, and a
// read-only file is told as one. A macro, so a case table's literal can hold it.
#if defined(_WIN32)
#define VELMO_PROTECTED_FILE_WORDS "the file is read-only"
#else
#define VELMO_PROTECTED_FILE_WORDS "the file is protected (it is marked unchangeable or read-only)"
#endif

namespace velmo::testing {

// A file made read-only while the guard lives, as its owner makes it: no write permission for
// anyone (on Windows, the read-only attribute). Root is refused it as anyone is: the writers judge
// the file's own permission, not who runs them. Declare it after the scratch folder that holds it.
class ReadOnlyFile {
 public:
  explicit ReadOnlyFile(const std::string& path) : path_(path) { ok_ = Mark(true); }
  ~ReadOnlyFile() {
    if (ok_) static_cast<void>(Mark(false));  // the scratch folder's removal then says what stayed
  }
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  bool ok() const { return ok_; }

 private:
  bool Mark(bool on) {
    std::error_code error;
    const auto write = std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                       std::filesystem::perms::others_write;
    std::filesystem::permissions(path_, on ? write : std::filesystem::perms::owner_write,
                                 on ? std::filesystem::perm_options::remove : std::filesystem::perm_options::add, error);
    return !error;
  }

  std::string path_;
  bool ok_ = false;
};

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
