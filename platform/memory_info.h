#pragma once
// How much memory the machine has, so that loaders can refuse a file whose contents could never
// fit instead of ending the process half way through.

#include <cstdint>

namespace velmo {

// Physical memory in bytes; 0 when the system does not say.
std::uint64_t PhysicalMemoryBytes();

}  // namespace velmo
