#include "platform/large_pages.h"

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

// Fresh anonymous memory is zero. The block starts on a huge-page boundary: the slack mapped to
// find one is given back at once.
void* MapBlock(std::size_t bytes) {
  const std::size_t length = MappedLength(bytes);
  void* raw = ::mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = RoundUp(start, kHugePage);
  if (aligned > start) ::munmap(raw, aligned - start);
  if (const std::size_t tail = start + length + kHugePage - (aligned + length); tail > 0)
    ::munmap(reinterpret_cast<void*>(aligned + length), tail);
  void* block = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
  (void)::madvise(block, length, MADV_HUGEPAGE);  // a hint: without it the block still works
#endif
  return block;
}

void UnmapBlock(void* data, std::size_t bytes) { ::munmap(data, MappedLength(bytes)); }

}  // namespace

LargeBlockAllocator SystemLargeBlocks() { return {MapBlock, UnmapBlock}; }

bool UseLargePages() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return false;  // the sanitizers watch heap memory only: every buffer stays where they see it
#else
  return InstallLargeBlockAllocator(SystemLargeBlocks());
#endif
}

}  // namespace velmo
