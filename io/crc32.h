#pragma once
// CRC-32 of the ZIP and PNG standards (reflected, polynomial 0xEDB88320, initial value and final
// complement 0xFFFFFFFF). The tables are built once per process, safely on any thread.

#include <cstddef>
#include <cstdint>

namespace velmo {

// Continues a running CRC: Crc32(Crc32(0, a), b) == CRC of a followed by b.
std::uint32_t Crc32(std::uint32_t crc, const void* data, std::size_t size);

inline std::uint32_t Crc32(const void* data, std::size_t size) { return Crc32(0, data, size); }

// Continues a running CRC over `count` zero bytes without touching them: the same answer as
// Crc32 over a buffer of zeros, in time that grows with the bits of `count`, not its size.
std::uint32_t Crc32OfZeros(std::uint32_t crc, std::uint64_t count);

}  // namespace velmo
