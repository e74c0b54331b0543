#include <chrono>

#include "platform/pointer_event.h"

namespace velmo {

// steady_clock never jumps with the wall clock, so stroke velocities and tap timing stay sane
// across a clock change; the first call fixes the epoch.
double NowSeconds() {
  static const auto start = std::chrono::steady_clock::now();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace velmo
