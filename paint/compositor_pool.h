#pragma once
// Worker threads that the compositor borrows to split a large area into row bands. The owner
// (the shell keeps one for the canvas) passes it to RenderFrameEx; the threads sleep between
// renders, so a dirty rectangle pays a wake-up instead of a thread start.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace velmo {

class CompositorPool {
 public:
  // threads = 0: one fewer than the hardware threads (the caller works too), at most 15.
  explicit CompositorPool(unsigned threads = 0);
  ~CompositorPool();
  CompositorPool(const CompositorPool&) = delete;
  CompositorPool& operator=(const CompositorPool&) = delete;

  unsigned Workers() const { return unsigned(threads_.size()); }

  // Calls task(i) once for every i in 0..count-1, on the workers and the calling thread, and
  // returns when all have run. Tasks are claimed in order, so small tasks balance the load
  // when other programs hold some cores. One Run at a time per pool.
  template <typename Task>
  void Run(std::int32_t count, Task& task) {
    RunRaw(count, [](void* t, std::int32_t i) { (*static_cast<Task*>(t))(i); }, &task);
  }

 private:
  using TaskFn = void (*)(void*, std::int32_t);
  void RunRaw(std::int32_t count, TaskFn fn, void* context);
  void Drain(std::uint32_t generation, std::int32_t count, TaskFn fn, void* context);
  void WorkerLoop();

  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::vector<std::thread> threads_;
  // The job in hand, read under the mutex; tasks are claimed from next_, whose high half holds
  // the job's generation so a worker that wakes late can never claim a task of a later job.
  std::uint32_t generation_ = 0;
  std::int32_t count_ = 0;
  TaskFn fn_ = nullptr;
  void* context_ = nullptr;
  bool stop_ = false;
  std::atomic<std::uint64_t> next_{0};
  std::atomic<std::int32_t> completed_{0};
};

}  // namespace velmo
