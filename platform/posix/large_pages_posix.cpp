#include "platform/large_pages.h"

#include <atomic>
#include <cstdint>
#include <sys/mman.h>

namespace velmo {
namespace {

constexpr std::size_t kSmallPage = 4096;
// A transparent huge page on x86-64 and on most arm64 kernels.
constexpr std::size_t kHugePage = std::size_t(2) << 20;

constexpr std::size_t RoundUp(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

// The length mapped for a block: whole huge pages when that wastes at most an eighth, so its tail
// is one large page too; otherwise whole small pages.
std::size_t MappedLength(std::size_t bytes) {
  const std::size_t small = RoundUp(bytes, kSmallPage), huge = RoundUp(bytes, kHugePage);
  return huge - small <= small / 8 ? huge : small;
}

// Blocks that all began on a huge-page boundary would put the same pixel of every layer in the
// same cache sets, and compositing reads the layers side by side. Each block starts a little past
// its boundary instead, by one of sixteen offsets of a page and a cache line apiece (at most 61
// KiB, inside its first large page).
constexpr std::size_t kColourStep = kSmallPage + 64;
constexpr std::size_t kColours = 16;
std::atomic<std::size_t> gNextColour{0};

// Fresh anonymous memory is zero. The mapping starts on a huge-page boundary, so that a block its
// owner fills can still have huge pages (ExpectFilled); the slack mapped to find one is given back
// at once. Until then it keeps small pages, even where the kernel would give huge pages unasked.
void* MapBlock(std::size_t bytes) {
  const std::size_t offset = gNextColour.fetch_add(1, std::memory_order_relaxed) % kColours * kColourStep;
  const std::size_t length = MappedLength(offset + bytes);
  void* raw = ::mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = RoundUp(start, kHugePage);
  if (aligned > start) ::munmap(raw, aligned - start);
  if (const std::size_t tail = start + length + kHugePage - (aligned + length); tail > 0)
    ::munmap(reinterpret_cast<void*>(aligned + length), tail);
#ifdef MADV_NOHUGEPAGE
  (void)::madvise(reinterpret_cast<void*>(aligned), length, MADV_NOHUGEPAGE);  // hints: the block works without
#endif
  return reinterpret_cast<void*>(aligned + offset);
}

// The block's offset is its distance from the huge-page boundary below it.
void UnmapBlock(void* data, std::size_t bytes) {
  const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(data);
  const std::size_t offset = at % kHugePage;
  ::munmap(reinterpret_cast<void*>(at - offset), MappedLength(offset + bytes));
}

// The whole mapping, as UnmapBlock finds it: advice on a part of it would split it in two.
void AdviseFilled(void* data, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
  const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(data);
  const std::size_t offset = at % kHugePage;
  (void)::madvise(reinterpret_cast<void*>(at - offset), MappedLength(offset + bytes), MADV_HUGEPAGE);
#else
  (void)data;
  (void)bytes;
#endif
}

}  // namespace

LargeBlockAllocator SystemLargeBlocks() { return {MapBlock, UnmapBlock, AdviseFilled}; }

bool UseLargePages() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return false;  // the sanitizers watch heap memory only: every buffer stays where they see it
#else
  return InstallLargeBlockAllocator(SystemLargeBlocks());
#endif
}

}  // namespace velmo
