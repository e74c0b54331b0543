#include "io/crc32.h"

#include <array>
#include <cstring>

namespace velmo {
namespace {

// Slicing by eight: table[k][b] is the CRC of byte b followed by k zero bytes, so eight input
// bytes fold in with eight look-ups and no per-byte dependency chain.
using CrcTables = std::array<std::array<std::uint32_t, 256>, 8>;

const CrcTables& Tables() {
  static const CrcTables tables = [] {
    CrcTables t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[0][i] = c;
    }
    for (std::uint32_t i = 0; i < 256; ++i)
      for (int k = 1; k < 8; ++k) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
    return t;
  }();
  return tables;
}

// Polynomials over GF(2) modulo the CRC's, in its reflected form: bit 31 is x^0.
std::uint32_t MultiplyModP(std::uint32_t a, std::uint32_t b) {
  std::uint32_t product = 0;
  for (std::uint32_t m = 1u << 31; m != 0; m >>= 1) {
    if (a & m) product ^= b;
    b = (b & 1) ? (b >> 1) ^ 0xEDB88320u : b >> 1;
  }
  return product;
}

}  // namespace

std::uint32_t Crc32OfZeros(std::uint32_t crc, std::uint64_t count) {
  // A zero byte only multiplies the register by x^8, so `count` of them multiply it by
  // x^(8 * count): built from the powers x^(8 * 2^k) by repeated squaring.
  std::uint32_t power = 1u << 23;  // x^8
  std::uint32_t factor = 1u << 31;  // x^0
  for (; count != 0; count >>= 1) {
    if (count & 1) factor = MultiplyModP(factor, power);
    power = MultiplyModP(power, power);
  }
  return ~MultiplyModP(factor, ~crc);
}

std::uint32_t Crc32(std::uint32_t crc, const void* data, std::size_t size) {
  const CrcTables& t = Tables();
  const auto* p = static_cast<const std::uint8_t*>(data);
  std::uint32_t c = ~crc;
  while (size >= 8) {
    // Little-endian loads, assembled by hand so the result does not depend on the host order.
    const std::uint32_t lo = (std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                              std::uint32_t(p[3]) << 24) ^ c;
    const std::uint32_t hi =
        std::uint32_t(p[4]) | std::uint32_t(p[5]) << 8 | std::uint32_t(p[6]) << 16 | std::uint32_t(p[7]) << 24;
    c = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^
        t[3][hi & 0xFF] ^ t[2][(hi >> 8) & 0xFF] ^ t[1][(hi >> 16) & 0xFF] ^ t[0][hi >> 24];
    p += 8;
    size -= 8;
  }
  while (size--) c = t[0][(c ^ *p++) & 0xFF] ^ (c >> 8);
  return ~c;
}

}  // namespace velmo
