/*
 * Tries each listed setup until one returns a non-negative code.
 */
#include "platform/device_attempts.h"

namespace velmo {

int RunDeviceAttempts(const DeviceAttemptFn& attempt, std::int32_t& lastFailure) {
  lastFailure = 0;
  if (!attempt) return -1;
  for (std::size_t i = 0; i < kDeviceAttempts.size(); ++i) {
    const std::int32_t result = attempt(kDeviceAttempts[i]);
    if (result >= 0) return int(i);
    // Kept even when a later attempt succeeds.
    lastFailure = result;
  }
  return -1;
}

}  // namespace velmo
