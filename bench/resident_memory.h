#pragma once
// Resident memory figures for the benchmarks that measure what an open or a load keeps: Linux's
// /proc/self counters; 0 (and no reset) on systems without them.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace velmo::bench {

// A field of /proc/self/status ("VmRSS:", "VmHWM:") in MB; 0 where the system has none.
inline double ResidentMb(const char* field = "VmRSS:") {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  double kb = 0;
  const std::size_t n = std::strlen(field);
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, field, n) == 0) kb = std::atof(line + n);
  std::fclose(f);
  return kb / 1024.0;
}

// Starts the peak (VmHWM) afresh at what is resident now.
inline void ResetPeakResident() {
  if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", f);
    std::fclose(f);
  }
}

// A file's size in bytes; 0 when it cannot be read.
inline std::uint64_t FileBytes(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return 0;
  std::fseek(f, 0, SEEK_END);
  const long n = std::ftell(f);
  std::fclose(f);
  return n > 0 ? std::uint64_t(n) : 0;
}

}  // namespace velmo::bench
