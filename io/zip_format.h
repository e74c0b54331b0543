#pragma once
// Record layouts shared by the ZIP writer and reader (little-endian, stored entries only), with
// the ZIP64 records that carry sizes, offsets and counts past the classic 32- and 16-bit fields.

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

// ZIP64: a classic field holding all ones says its value is in the ZIP64 records instead.
inline constexpr std::uint32_t kZip64EndSignature = 0x06064B50;
inline constexpr std::uint32_t kZip64LocatorSignature = 0x07064B50;
inline constexpr std::size_t kZip64EndRecordBytes = 56;  // with no extensible data
inline constexpr std::size_t kZip64LocatorBytes = 20;
inline constexpr std::uint16_t kZip64ExtraTag = 0x0001;
inline constexpr std::uint16_t kZip64Version = 45;
inline constexpr std::uint32_t kNo32 = 0xFFFFFFFF;
inline constexpr std::uint32_t kNo16 = 0xFFFF;

using velmo::Get16;
using velmo::Get32;
using velmo::Put16;
using velmo::Put32;

inline std::uint64_t Get64(const std::uint8_t* p) { return std::uint64_t(Get32(p)) | std::uint64_t(Get32(p + 4)) << 32; }
inline void Put64(std::uint8_t* p, std::uint64_t v) {
  Put32(p, std::uint32_t(v));
  Put32(p + 4, std::uint32_t(v >> 32));
}

}  // namespace velmo::zip
