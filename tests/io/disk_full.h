#pragma once
// A disk that fills up, for tests of writers: while a DiskFullAt lives, no file of this process
// (nor of a child it starts) may grow past the given size, and a write past it fails (EFBIG)
// instead of raising a signal. POSIX only: there is no such limit on Windows.

#if !defined(_WIN32)
#include <sys/resource.h>

#include <algorithm>
#include <csignal>

namespace velmo::testing {

class DiskFullAt {
 public:
  explicit DiskFullAt(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit r = saved_;
    r.rlim_cur = std::min<rlim_t>(bytes, saved_.rlim_max);
    setrlimit(RLIMIT_FSIZE, &r);
  }
  ~DiskFullAt() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
  }
  DiskFullAt(const DiskFullAt&) = delete;
  DiskFullAt& operator=(const DiskFullAt&) = delete;

 private:
  rlimit saved_{};
  void (*previous_)(int) = nullptr;
};

}  // namespace velmo::testing
#endif
