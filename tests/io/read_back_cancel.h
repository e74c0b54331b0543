#pragma once
// Test helper: while a ReadBackCancelScope lives, every read-back that follows a job raises that
// job's cancel after its first block, as a watch giving up midway would, and counts the blocks
// read, so a test can see that none is read after the cancel.

#include <atomic>
#include <cstdint>

#include "io/job_progress.h"
#include "io/zip_reader.h"

namespace velmo::testing {

inline std::atomic<std::int32_t>& ReadBackBlocksRead() {
  static std::atomic<std::int32_t> blocks{0};
  return blocks;
}

inline void CancelAfterFirstBlock(JobProgress* progress) {
  if (ReadBackBlocksRead().fetch_add(1) == 0 && progress) progress->cancel.store(1);
}

class ReadBackCancelScope {
 public:
  ReadBackCancelScope() {
    ReadBackBlocksRead().store(0);
    SetCheckBlockHookForTests(&CancelAfterFirstBlock);
  }
  ~ReadBackCancelScope() { SetCheckBlockHookForTests(nullptr); }
  ReadBackCancelScope(const ReadBackCancelScope&) = delete;
  ReadBackCancelScope& operator=(const ReadBackCancelScope&) = delete;
  std::int32_t BlocksRead() const { return ReadBackBlocksRead().load(); }
};

}  // namespace velmo::testing
