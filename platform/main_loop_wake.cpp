#include "platform/main_loop_wake.h"

#include <atomic>

namespace velmo {
namespace {

std::atomic<MainLoopWaker> gWaker{nullptr};
std::atomic<bool> gPending{false};  // a wake is on its way to the window and not yet pumped
std::atomic<std::uint64_t> gCount{0};

}  // namespace

void SetMainLoopWaker(MainLoopWaker waker) {
  gWaker.store(waker);
  gPending.store(false);
}

void WakeMainLoop() {
  gCount.fetch_add(1);
  if (gPending.exchange(true)) return;
  if (const MainLoopWaker waker = gWaker.load()) waker();
}

void ClearMainLoopWake() { gPending.store(false); }

std::uint64_t MainLoopWakeCount() { return gCount.load(); }

}  // namespace velmo
