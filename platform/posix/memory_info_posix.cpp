/*
 * Multiplies the system's page count by its page size; 0 means either is unknown.
 */
#include "platform/memory_info.h"

#include <unistd.h>

namespace velmo {

std::uint64_t PhysicalMemoryBytes() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long page = ::sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page <= 0) return 0;
  return std::uint64_t(pages) * std::uint64_t(page);
}

}  // namespace velmo
