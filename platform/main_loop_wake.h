#pragma once
// Waking the main loop from any thread. The editor's loop sleeps while nothing moves; whatever
// makes work for it from elsewhere (a worker's result, a bridge request, a file job ending)
// calls WakeMainLoop, and the window the loop waits on installs the waker that ends its wait.
// Wakes are coalesced: between two pumps of the window only the first reaches the waker, so a
// worker that wakes once per decoded frame cannot flood the window's queue.

#include <cstdint>

namespace velmo {

using MainLoopWaker = void (*)();

// Installed by the window the loop waits on; null takes it away. Any thread may wake meanwhile.
void SetMainLoopWaker(MainLoopWaker waker);
// Any thread; never blocks. Without a waker it only counts.
void WakeMainLoop();
// The pump calls this before it takes the window's events: a wake after it reaches the waker.
void ClearMainLoopWake();
// Wakes asked for since the start of the process (tests: did this source wake the loop?).
std::uint64_t MainLoopWakeCount();

}  // namespace velmo
