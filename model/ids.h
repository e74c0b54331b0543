#pragma once
// The "nothing here" values shared by the film's id spaces.

#include <cstdint>

namespace velmo {

// No cel in an exposure track; no layer group; no id given yet.
inline constexpr std::uint32_t kNoId = 0xFFFFFFFFu;
inline constexpr std::uint32_t kNoCel = kNoId;
inline constexpr std::uint32_t kNoGroup = kNoId;
// No swatch in a swatch-index plane. Swatch ids are stored in 16 bits, so ids stop below this.
inline constexpr std::uint16_t kNoSwatch = 65535;

}  // namespace velmo
