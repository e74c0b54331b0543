#pragma once
// A 1080p cel is 8 MB. The system hands out large buffers already zeroed, so a fresh cel costs
// no clearing and only the pages that get ink are ever made resident. How is the platform's
// business: it installs a large-block allocator at startup, and pixel buffers
// (model/pixel_buffer.h) take their memory from here.
//
// Large pages (2 MB) pay only for a buffer that is written whole: a few faults instead of one per
// 4 KiB. Most cels are a drawing on a few rows of a transparent canvas, and there a large page makes
// 2 MB resident for every band of rows the ink touches: a long film of line drawings took two and a
// half times the memory. So blocks keep small pages unless their owner says it will fill them.

#include <cstddef>

namespace velmo {

struct LargeBlockAllocator {
  void* (*allocate)(std::size_t bytes) = nullptr;  // zeroed memory, or nullptr when there is none
  void (*release)(void* data, std::size_t bytes) = nullptr;
  // Optional: back a block from `allocate` with large pages, before it is written.
  void (*expectFilled)(void* data, std::size_t bytes) = nullptr;
};

// Blocks from this size on go to the installed allocator.
inline constexpr std::size_t kLargeBlockFrom = std::size_t(4) << 20;

// Takes effect only before the first large block is allocated: a block must go back to the
// allocator it came from. False when it came too late (the heap goes on serving every size).
bool InstallLargeBlockAllocator(const LargeBlockAllocator& allocator);

// Zeroed memory of `bytes` (at least one byte is allocated); throws std::bad_alloc when there is none.
void* AllocateZeroedBlock(std::size_t bytes);
void FreeZeroedBlock(void* data, std::size_t bytes) noexcept;

// Says that a block from AllocateZeroedBlock is about to be written whole (a composite target, a
// decoded picture with ink on most rows): it is backed by large pages where the system can. A hint;
// call it before the writes, since pages already touched keep their size.
void ExpectFilled(void* data, std::size_t bytes) noexcept;

}  // namespace velmo
