#pragma once
// The system's allocator for the model's big pixel buffers (model/large_pages.h): zeroed memory,
// on large pages where the system offers them and the owner will fill the block.

#include "model/large_pages.h"

namespace velmo {

// Empty where the system has nothing better than the heap.
LargeBlockAllocator SystemLargeBlocks();

// Installs SystemLargeBlocks; call it at startup, before any film exists. True when installed.
bool UseLargePages();

}  // namespace velmo
