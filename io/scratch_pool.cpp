/*
 * Lends byte buffers from one mutex-guarded, process-wide pool. A Scratch takes a buffer when
 * constructed and offers it back when destroyed; the pool keeps it or lets it be freed, depending
 * on its limits.
 */
#include "io/scratch_pool.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace velmo {
namespace {

struct PooledScratch {
  std::unique_ptr<std::uint8_t[]> data;
  std::size_t capacity = 0;
};

class ScratchPool {
 public:
  PooledScratch Take(std::size_t size) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // The smallest kept buffer that is large enough.
      auto best = free_.end();
      // With 4, 8 and 16 MB kept, a request for 6 MB takes the 8 MB buffer and leaves the 16 MB
      // one for a larger request.
      for (auto it = free_.begin(); it != free_.end(); ++it)
        if (it->capacity >= size && (best == free_.end() || it->capacity < best->capacity)) best = it;
      if (best != free_.end()) {
        PooledScratch taken = std::move(*best);
        free_.erase(best);
        kept_ -= taken.capacity;
        return taken;
      }
    }
    // Allocated after the lock is released, so a slow allocation does not hold up other threads.
    return {std::make_unique_for_overwrite<std::uint8_t[]>(size), size};
  }

  void Give(PooledScratch buffer) {
    if (!buffer.data || buffer.capacity > kMaxPooledScratchBytes) return;
    std::lock_guard<std::mutex> lock(mutex_);
    // Buffers of 32 MiB reach the 512 MiB total at 16, well before the count limit of 48; the 17th
    // is freed.
    if (free_.size() >= kMaxPooledScratch || kept_ + buffer.capacity > kMaxPooledScratchTotal) return;
    kept_ += buffer.capacity;
    free_.push_back(std::move(buffer));
  }

  void Release() {
    // Declared before the lock, so the buffers are freed after the mutex is released.
    std::vector<PooledScratch> gone;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      gone.swap(free_);
      kept_ = 0;
    }
  }

  std::size_t Kept() {
    std::lock_guard<std::mutex> lock(mutex_);
    return kept_;
  }

 private:
  std::mutex mutex_;
  std::vector<PooledScratch> free_;
  std::size_t kept_ = 0;  // the bytes in free_
};

ScratchPool& ScratchBuffers() {
  static ScratchPool* pool = new ScratchPool;  // outlives every thread that may still encode at exit
  return *pool;
}

}  // namespace

Scratch::Scratch(std::size_t size) {
  PooledScratch p = ScratchBuffers().Take(size);
  data_ = std::move(p.data);
  capacity_ = p.capacity;
}

// A moved-from Scratch still holds its old capacity, but its pointer is null and Give ignores it.
Scratch::~Scratch() { ScratchBuffers().Give({std::move(data_), capacity_}); }

std::size_t PooledScratchBytes() { return ScratchBuffers().Kept(); }

void ReleasePooledScratch() { ScratchBuffers().Release(); }

}  // namespace velmo
