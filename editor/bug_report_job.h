#pragma once
// A bug report being written. The archive is built on its own thread from copies taken on the
// UI thread (the screenshot, the device report, the request), so reading a large project or a
// slow disk never holds up a frame. The thread touches nothing of the film or the interface.

#include <atomic>
#include <string>
#include <thread>

#include "io/save_fault.h"
#include "model/status.h"

namespace velmo {

struct BugReportJob {
  BugReportJob() = default;
  BugReportJob(const BugReportJob&) = delete;
  BugReportJob& operator=(const BugReportJob&) = delete;
  ~BugReportJob() {
    if (thread.joinable()) thread.join();
  }

  std::thread thread;
  std::atomic<int> done{0};  // set by the thread when `status` is final
  Status status = kOk;
  SaveFault fault = SaveFault::kNone;  // why, when `status` is a failure
  std::string faultDetail;             // what disagreed, when the archive did not read back
};

}  // namespace velmo
