#pragma once
// The order in which the Direct3D 11 renderer asks for a device and swap chain: the modern
// flip-discard chain before the old discard one, each on the hardware driver before the
// software (WARP) one. Kept apart from the device calls so a test can make any step fail.

#include <array>
#include <cstdint>
#include <functional>

namespace velmo {

struct DeviceAttempt {
  bool flipDiscard = false;      // else the discard swap effect
  std::uint32_t bufferCount = 1;
  bool warp = false;             // else the hardware driver
};

inline constexpr std::array<DeviceAttempt, 4> kDeviceAttempts{{
    {true, 2, false},
    {true, 2, true},
    {false, 1, false},
    {false, 1, true},
}};

// One try; answers the system's result code (an HRESULT: negative is a failure).
using DeviceAttemptFn = std::function<std::int32_t(const DeviceAttempt&)>;

// Runs the attempts in order until one succeeds. Answers its index, or -1 when every one
// failed; `lastFailure` holds the code of the last failing try (0 when none failed).
int RunDeviceAttempts(const DeviceAttemptFn& attempt, std::int32_t& lastFailure);

}  // namespace velmo
