#pragma once
// Record layouts shared by the ZIP writer and reader (little-endian, stored entries only).

#include <cstddef>
#include <cstdint>

#include "io/byte_order.h"

namespace velmo::zip {

inline constexpr std::uint32_t kLocalSignature = 0x04034B50;
inline constexpr std::uint32_t kCentralSignature = 0x02014B50;
inline constexpr std::uint32_t kEndSignature = 0x06054B50;
inline constexpr std::size_t kLocalHeaderBytes = 30;
inline constexpr std::size_t kCentralHeaderBytes = 46;
inline constexpr std::size_t kEndRecordBytes = 22;
inline constexpr std::uint16_t kVersion = 20;

using velmo::Get16;
using velmo::Get32;
using velmo::Put16;
using velmo::Put32;

}  // namespace velmo::zip
