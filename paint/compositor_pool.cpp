/*
 * Runs a batch of numbered tasks on a fixed set of threads plus the calling one. RunRaw publishes
 * the job under the mutex, wakes the workers and drains tasks itself, then waits until completed_
 * reaches the count. WorkerLoop copies the job's fields under the mutex and drains with it
 * released, so tasks run unlocked. Both sides claim indices from next_ with a compare-and-swap,
 * and whoever finishes the last task signals the caller.
 */
#include "paint/compositor_pool.h"

#include <algorithm>

namespace velmo {

CompositorPool::CompositorPool(unsigned threads) {
  if (threads == 0) threads = std::max(std::thread::hardware_concurrency(), 1u) - 1;
  threads = std::min(threads, 15u);
  threads_.reserve(threads);
  for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { WorkerLoop(); });
}

CompositorPool::~CompositorPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void CompositorPool::Drain(std::uint32_t generation, std::int32_t count, TaskFn fn, void* context) {
  std::uint64_t v = next_.load(std::memory_order_relaxed);
  for (;;) {
    if (std::uint32_t(v >> 32) != generation || std::int32_t(std::uint32_t(v)) >= count) return;
    // A failed exchange, spurious or real, reloads v, so the loop retests generation and count
    // before it tries again.
    if (!next_.compare_exchange_weak(v, v + 1, std::memory_order_acq_rel, std::memory_order_relaxed)) continue;
    fn(context, std::int32_t(std::uint32_t(v)));
    if (completed_.fetch_add(1, std::memory_order_acq_rel) + 1 == count) {
      std::lock_guard<std::mutex> lock(mutex_);  // so the waiting caller cannot miss the signal
      done_.notify_one();
    }
    v = next_.load(std::memory_order_relaxed);
  }
}

void CompositorPool::WorkerLoop() {
  std::uint32_t seen = 0;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
    if (stop_) return;
    seen = generation_;
    const std::int32_t count = count_;
    const TaskFn fn = fn_;
    void* const context = context_;
    lock.unlock();
    Drain(seen, count, fn, context);
    lock.lock();
  }
}

void CompositorPool::RunRaw(std::int32_t count, TaskFn fn, void* context) {
  if (count <= 0) return;
  std::uint32_t generation;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    generation = ++generation_;
    count_ = count;
    fn_ = fn;
    context_ = context;
    completed_.store(0, std::memory_order_relaxed);
    // Generation 3 starts as 0x0000000300000000, and each claim adds 1 to the low half, the next
    // index. Release order publishes the reset of completed_ along with it.
    next_.store(std::uint64_t(generation) << 32, std::memory_order_release);
  }
  if (count > 1) wake_.notify_all();
  Drain(generation, count, fn, context);
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [&] { return completed_.load(std::memory_order_acquire) == count; });
}

}  // namespace velmo
