#pragma once
// How long an exit waits for the snapshot that keeps unsaved work. A long film on two busy cores
// takes a while, so the exit waits as long as the write keeps moving (its count of written cels
// grows, or its count of bytes written and read back: after the last cel the archive is flushed
// and read back whole, gigabytes with no cel to count) and gives it up only when it has stood still for `stallSeconds`, or at `hardSeconds`
// whatever it does: well under what a session's logout or a service manager grants a program
// before it kills it (systemd's default stop timeout is 90 s). Times are seconds of one
// monotonic clock that the caller passes in.

#include <cstdint>

#include "io/job_progress.h"

namespace velmo {

struct ExitWait {
  double stallSeconds = 10.0;
  double hardSeconds = 45.0;
};

class ExitWriteWatch {
 public:
  ExitWriteWatch(double start, ExitWait wait) : start_(start), lastMove_(start), wait_(wait) {}
  // Whether to give the write up at `now`, when it has written `done` items so far and moved
  // `bytes` (written or read back), or is inside the flush to the disk (`flushing`).
  bool GiveUp(double now, std::int32_t done, std::uint64_t bytes, bool flushing = false) {
    if (done != done_ || bytes != bytes_ || flushing) {
      done_ = done;
      bytes_ = bytes;
      lastMove_ = now;
    }
    return now - start_ >= wait_.hardSeconds || now - lastMove_ >= wait_.stallSeconds;
  }
  // The same, reading the write's own progress.
  bool GiveUp(double now, const JobProgress& progress) {
    return GiveUp(now, progress.done.load(), progress.bytes.load(), progress.flushing.load() != 0);
  }

 private:
  double start_;
  double lastMove_;
  std::int32_t done_ = 0;
  std::uint64_t bytes_ = 0;
  ExitWait wait_;
};

}  // namespace velmo
