#include "io/ordered_pipeline.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace velmo {

namespace {
std::atomic<std::int32_t> g_threads{0};
}  // namespace

std::int32_t DefaultPipelineHelpers() {
  // VELMO_THREADS=n runs n threads in all, the caller among them (benchmarks measure scaling
  // with it; a user may keep cores free with it).
  if (const char* env = std::getenv("VELMO_THREADS")) {
    const long n = std::strtol(env, nullptr, 10);
    if (n >= 1) return std::int32_t(std::min(n, 32L) - 1);
  }
  const unsigned cores = std::thread::hardware_concurrency();
  // With helpers the caller mostly waits, so n threads are n helpers.
  if (const std::int32_t fixed = g_threads.load(); fixed > 0) return fixed > 1 ? fixed : 0;
  return cores > 1 ? std::int32_t(std::min(cores, 32u)) : 0;
}

void SetPipelineThreads(std::int32_t threads) { g_threads.store(std::clamp(threads, 0, 32)); }

namespace {

struct Shared {
  std::mutex m;
  std::condition_variable cv;
  std::vector<std::uint8_t> ready;
  std::vector<Status> status;
  std::int32_t next = 0;      // first item nobody has claimed
  std::int32_t consumed = 0;  // items the caller has taken
  std::int32_t count = 0;
  std::int32_t window = 1;
  bool stop = false;

  bool Claimable() const { return !stop && next < count && next < consumed + window; }
};

void ProduceOne(Shared& s, const PipelineStep& step, const JobProgress* progress, std::int32_t item) {
  const Status st = CancelRequested(progress) ? kStatusCancelled : step.produce(item);
  std::lock_guard<std::mutex> lock(s.m);
  s.status[std::size_t(item)] = st;
  s.ready[std::size_t(item)] = 1;
  s.cv.notify_all();
}

void Helper(Shared& s, const PipelineStep& step, const JobProgress* progress) {
  for (;;) {
    std::int32_t item;
    {
      std::unique_lock<std::mutex> lock(s.m);
      s.cv.wait(lock, [&] { return s.stop || s.next >= s.count || s.Claimable(); });
      if (!s.Claimable()) return;
      item = s.next++;
    }
    ProduceOne(s, step, progress, item);
  }
}

}  // namespace

Status RunOrderedPipeline(std::int32_t count, std::int32_t helpers, std::int32_t window, const PipelineStep& step,
                          const JobProgress* progress) {
  if (count <= 0) return kOk;
  Shared s;
  s.count = count;
  s.window = std::max<std::int32_t>(window, 1);
  s.ready.assign(std::size_t(count), 0);
  s.status.assign(std::size_t(count), kOk);
  helpers = std::clamp<std::int32_t>(helpers, 0, count - 1);

  std::vector<std::thread> threads;
  threads.reserve(std::size_t(helpers));
  for (std::int32_t i = 0; i < helpers; ++i) threads.emplace_back(Helper, std::ref(s), std::cref(step), progress);

  Status result = kOk;
  for (std::int32_t item = 0; item < count && result == kOk; ++item) {
    Status produced = kOk;
    for (;;) {
      if (CancelRequested(progress)) {
        result = kStatusCancelled;
        break;
      }
      std::unique_lock<std::mutex> lock(s.m);
      if (s.ready[std::size_t(item)]) {
        produced = s.status[std::size_t(item)];
        break;
      }
      // Nobody has taken the item we wait for (always so without helpers): make it here. The
      // caller never runs ahead on a later item: while it did, nothing would be consumed, the
      // window would fill and every helper would stand idle until it finished.
      const auto mineNext = [&] { return s.next == item && s.Claimable(); };
      if (mineNext()) {
        ++s.next;
        lock.unlock();
        ProduceOne(s, step, progress, item);
        continue;
      }
      s.cv.wait(lock, [&] { return s.ready[std::size_t(item)] || mineNext(); });
    }
    if (result != kOk) break;
    result = step.consume(item, produced);
    std::lock_guard<std::mutex> lock(s.m);
    s.consumed = item + 1;
    s.cv.notify_all();
  }

  {
    std::lock_guard<std::mutex> lock(s.m);
    s.stop = true;
    s.cv.notify_all();
  }
  for (std::thread& t : threads) t.join();
  return result;
}

}  // namespace velmo
