#pragma once
// The process's resident memory as the system counts it, for the memory benchmarks.

#include <cstdio>
#include <cstdlib>
#include <cstring>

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

}  // namespace velmo::bench
