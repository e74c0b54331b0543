#pragma once
// The progress record the open and save jobs hand to the project reader and writer: the worker stores
// done and total, the user-interface thread sets cancel and the worker answers kStatusCancelled.

#include <atomic>
#include <cstdint>

namespace velmo {

struct JobProgress {
  std::atomic<std::int32_t> done{0};
  std::atomic<std::int32_t> total{0};
  std::atomic<std::uint8_t> cancel{0};
};

inline bool CancelRequested(const JobProgress* progress) {
  return progress && progress->cancel.load() != 0;
}

}  // namespace velmo
