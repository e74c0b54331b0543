// What a cel's swatch-id plane keeps resident once made or opened: 1920 x 1080 planes (4 MB each
// if every entry were written), made with Allocate, and decoded from .idx payloads holding no
// id at all, a short line drawing's ids on a few rows, and a band of ids across 300 rows. Prints
// the resident memory each batch of planes added and the decode time. A plane only pays for the
// pages of the rows that hold an id.
//
//   velmo_bench_index_plane_memory [--planes N]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/resident_memory.h"
#include "io/cel_payloads.h"
#include "model/swatch_index_plane.h"

namespace velmo::bench {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::int32_t kW = 1920, kH = 1080;

// A payload of a plane coloured by `colour` (x, y) -> whether it holds swatch 5 there.
template <typename F>
std::vector<std::uint8_t> Payload(F colour) {
  SwatchIndexPlane plane;
  std::vector<std::uint8_t> out;
  if (plane.Allocate(kW, kH) != kOk) return out;
  for (std::int32_t y = 0; y < kH; ++y)
    for (std::int32_t x = 0; x < kW; ++x)
      if (colour(x, y)) plane.Set(x, y, 5);
  if (EncodeIndexedCel(out, plane) != kOk) out.clear();
  return out;
}

int Run(int argc, char** argv) {
  int count = 50;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--planes") == 0 && i + 1 < argc && std::atoi(argv[i + 1]) > 0) {
      count = std::atoi(argv[++i]);
    } else if (std::strncmp(argv[i], "--benchmark", 11) != 0) {
      std::fprintf(stderr, "usage: %s [--planes N]\n", argv[0]);
      return 2;
    }
  }
  const struct {
    const char* name;
    std::vector<std::uint8_t> payload;
  } kinds[] = {
      {"no id", Payload([](std::int32_t, std::int32_t) { return false; })},
      {"line, 8 rows", Payload([](std::int32_t x, std::int32_t y) { return y >= 500 && y < 508 && x > 300 && x < 1500; })},
      {"band, 300 rows", Payload([](std::int32_t x, std::int32_t y) { return y >= 400 && y < 700 && (x / 7) % 3 != 0; })},
  };
  const double full = double(kW) * kH * 2 / (1024.0 * 1024.0);
  std::printf("%d swatch-id planes of %dx%d (%.1f MB each if written whole)\n", count, kW, kH, full);
  std::printf("%-16s %12s %12s %10s\n", "planes", "resident MB", "MB a plane", "ms a plane");
  {
    const double before = ResidentMb();
    std::vector<SwatchIndexPlane> planes(static_cast<std::size_t>(count));
    const Clock::time_point t0 = Clock::now();
    for (SwatchIndexPlane& p : planes)
      if (p.Allocate(kW, kH) != kOk) return 1;
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    const double added = ResidentMb() - before;
    std::printf("%-16s %12.1f %12.2f %10.3f\n", "Allocate", added, added / count, ms / count);
  }
  for (const auto& k : kinds) {
    if (k.payload.empty()) return 1;
    const double before = ResidentMb();
    std::vector<SwatchIndexPlane> planes(static_cast<std::size_t>(count));
    const Clock::time_point t0 = Clock::now();
    for (SwatchIndexPlane& p : planes)
      if (DecodeIndexedCel(k.payload.data(), k.payload.size(), p, kW, kH) != kOk) return 1;
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    const double added = ResidentMb() - before;
    std::printf("%-16s %12.1f %12.2f %10.3f\n", k.name, added, added / count, ms / count);
  }
  return 0;
}

}  // namespace
}  // namespace velmo::bench

int main(int argc, char** argv) { return velmo::bench::Run(argc, argv); }
