#pragma once
// A 1080p cel is 8 MB, and its buffer is written right after it is allocated. Each first touch of
// a 4 KiB page costs a fault, and opening a film of such cels spent most of its time in them. The
// system can hand out large buffers zeroed and backed by large pages, a few faults for a whole
// cel. How is the platform's business: it installs a large-block allocator at startup, and pixel
// buffers (model/pixel_buffer.h) take their memory from here.

#include <cstddef>

namespace velmo {

struct LargeBlockAllocator {
  void* (*allocate)(std::size_t bytes) = nullptr;  // zeroed memory, or nullptr when there is none
  void (*release)(void* data, std::size_t bytes) = nullptr;
};

// Blocks from this size on go to the installed allocator.
inline constexpr std::size_t kLargeBlockFrom = std::size_t(4) << 20;

// Takes effect only before the first large block is allocated: a block must go back to the
// allocator it came from. False when it came too late (the heap goes on serving every size).
bool InstallLargeBlockAllocator(const LargeBlockAllocator& allocator);

// Zeroed memory of `bytes` (at least one byte is allocated); throws std::bad_alloc when there is none.
void* AllocateZeroedBlock(std::size_t bytes);
void FreeZeroedBlock(void* data, std::size_t bytes) noexcept;

}  // namespace velmo
