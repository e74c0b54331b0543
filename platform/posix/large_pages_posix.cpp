#include "platform/large_pages.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "model/sanitized_build.h"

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

// Faulting pages in one at a time costs a trap each, and in a virtual machine far more than the
// writes; one populate request for the span about to be written costs a fraction of that.
void PopulateForWrite(void* data, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
  static std::atomic<bool> unsupported{false};
  if (unsupported.load(std::memory_order_relaxed)) return;
  const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = at / kSmallPage * kSmallPage;
  const std::size_t length = RoundUp(at + bytes - first, kSmallPage);
  if (::madvise(reinterpret_cast<void*>(first), length, MADV_POPULATE_WRITE) != 0 && errno == EINVAL)
    unsupported.store(true, std::memory_order_relaxed);  // a kernel before 5.14: faults it is
#else
  (void)data;
  (void)bytes;
#endif
}

// The page map (proc(5)) has one 64-bit entry per page: bit 63 says present, bit 62 swapped. An
// anonymous page that is neither was never written (or was given back), so it reads as zero.
// Opened once; without /proc every answer is "can't tell".
constexpr std::uint64_t kPagePresent = std::uint64_t(1) << 63;
constexpr std::uint64_t kPageSwapped = std::uint64_t(1) << 62;

int PageMap() {
  static const int fd = ::open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
  return fd;
}

bool FindUntouched(const void* firstPage, std::size_t pages, std::uint8_t* out) {
  static_assert(kUntouchedPageBytes == kSmallPage);
  static const bool smallPages = ::sysconf(_SC_PAGESIZE) == long(kSmallPage);  // one entry per 4 KiB
  const int fd = PageMap();
  if (fd < 0 || !smallPages) return false;
  constexpr std::size_t kBatch = 512;
  std::uint64_t entries[kBatch];
  const std::uintptr_t page = reinterpret_cast<std::uintptr_t>(firstPage) / kSmallPage;
  for (std::size_t done = 0; done < pages;) {
    const std::size_t n = pages - done < kBatch ? pages - done : kBatch;
    const ssize_t got = ::pread(fd, entries, n * sizeof(std::uint64_t), off_t((page + done) * sizeof(std::uint64_t)));
    if (got != ssize_t(n * sizeof(std::uint64_t))) return false;
    for (std::size_t i = 0; i < n; ++i) out[done + i] = (entries[i] & (kPagePresent | kPageSwapped)) == 0 ? 1 : 0;
    done += n;
  }
  return true;
}

}  // namespace

LargeBlockAllocator SystemLargeBlocks() {
  LargeBlockAllocator blocks;
  blocks.allocate = MapBlock;
  blocks.release = UnmapBlock;
  blocks.expectFilled = AdviseFilled;
  blocks.prepareWrite = PopulateForWrite;
  blocks.findUntouched = FindUntouched;
  return blocks;
}

bool UseLargePages() {
#if defined(VELMO_ADDRESS_SANITIZER) || defined(VELMO_THREAD_SANITIZER)
  return false;  // the sanitizers watch heap memory only: every buffer stays where they see it
#else
  return InstallLargeBlockAllocator(SystemLargeBlocks());
#endif
}

}  // namespace velmo
