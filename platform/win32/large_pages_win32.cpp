#include "platform/large_pages.h"

namespace velmo {

// Large pages need a privilege ordinary users lack, so pixel buffers come from the heap.
LargeBlockAllocator SystemLargeBlocks() { return {}; }

bool UseLargePages() { return false; }

}  // namespace velmo
