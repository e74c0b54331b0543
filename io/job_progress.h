#pragma once
// The progress record the open and save jobs hand to the project reader and writer: the worker stores
// done and total, the user-interface thread sets cancel and the worker answers kStatusCancelled.
// A writer also counts `bytes` it moves (written, and read back to check them), so a watch can
// tell a long flush or read-back that still moves, and whose `done` stands still, from a stall.

#include <atomic>
#include <cstdint>

namespace velmo {

struct JobProgress {
  std::atomic<std::int32_t> done{0};
  std::atomic<std::int32_t> total{0};
  std::atomic<std::uint8_t> cancel{0};
  std::atomic<std::uint64_t> bytes{0};  // written or read back so far; only its changes mean anything
  // Inside the system's flush of the written file to the disk: a call that moves gigabytes where
  // no count can show it, and ends by itself (a watch's hard bound still holds).
  std::atomic<std::uint8_t> flushing{0};
};

inline void AddBytesMoved(JobProgress* progress, std::uint64_t n) {
  if (progress) progress->bytes.fetch_add(n, std::memory_order_relaxed);
}

inline bool CancelRequested(const JobProgress* progress) {
  return progress && progress->cancel.load() != 0;
}

}  // namespace velmo
