// CRC-32 throughput over an 8 MB buffer, beside the one-byte-at-a-time table loop it replaces.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "io/crc32.h"

namespace velmo {
namespace {

// The fixed seed gives both benchmarks the same bytes; the top byte is taken because the low bits
// of this generator repeat with short periods.
std::vector<std::uint8_t> Buffer() {
  std::vector<std::uint8_t> b(8u << 20);
  std::uint32_t x = 12345;
  for (auto& v : b) v = std::uint8_t((x = x * 1664525u + 1013904223u) >> 24);
  return b;
}

std::uint32_t BytewiseCrc(const std::uint8_t* p, std::size_t n) {
  // Built on the first call only, so later calls pay just for the byte loop.
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      // Reflected CRC-32, low bit first: entry 128 shifts down to 1 in seven steps, and the eighth
      // makes it 0xEDB88320.
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  // Starting from all ones lets leading zero bytes change the result; with n of 0 the final
  // inversion returns 0.
  std::uint32_t c = 0xFFFFFFFFu;
  while (n--) c = table[(c ^ *p++) & 0xFF] ^ (c >> 8);
  return ~c;
}

void BM_Crc32(benchmark::State& state) {
  const auto buf = Buffer();
  for (auto _ : state) benchmark::DoNotOptimize(Crc32(buf.data(), buf.size()));
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(buf.size()));
}

void BM_Crc32_BytewiseReference(benchmark::State& state) {
  const auto buf = Buffer();
  // Checks that both give one checksum before timing, which also builds the table outside the
  // timed loop; a mismatch keeps that loop from running.
  if (BytewiseCrc(buf.data(), buf.size()) != Crc32(buf.data(), buf.size())) state.SkipWithError("mismatch");
  for (auto _ : state) benchmark::DoNotOptimize(BytewiseCrc(buf.data(), buf.size()));
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(buf.size()));
}

BENCHMARK(BM_Crc32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Crc32_BytewiseReference)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmo
