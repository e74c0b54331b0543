/*
 * Asks Windows for the total physical memory, answering 0 when the call fails.
 */
#include "platform/memory_info.h"

#include <windows.h>

namespace velmo {

std::uint64_t PhysicalMemoryBytes() {
  MEMORYSTATUSEX status;
  status.dwLength = sizeof status;
  if (!GlobalMemoryStatusEx(&status)) return 0;
  return std::uint64_t(status.ullTotalPhys);
}

}  // namespace velmo
