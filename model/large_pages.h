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
#include <cstdint>
#include <vector>

namespace velmo {

struct LargeBlockAllocator {
  void* (*allocate)(std::size_t bytes) = nullptr;  // zeroed memory, or nullptr when there is none
  void (*release)(void* data, std::size_t bytes) = nullptr;
  // Optional: back a block from `allocate` with large pages, before it is written.
  void (*expectFilled)(void* data, std::size_t bytes) = nullptr;
  // Optional: make these bytes of a block resident now, as one request, because they are about to
  // be written. Cheaper than a fault on every page where faults are dear.
  void (*prepareWrite)(void* data, std::size_t bytes) = nullptr;
  // Optional: sets out[i] to 1 for each of the `pages` pages of kUntouchedPageBytes from `firstPage`
  // (on a page boundary, inside blocks from `allocate`) that was never written, else 0. Such a page
  // reads as zero, and where the system has no shared zero page a read would make it resident.
  // False when the system can't tell.
  bool (*findUntouched)(const void* firstPage, std::size_t pages, std::uint8_t* out) = nullptr;
};

// The page size findUntouched answers in.
inline constexpr std::size_t kUntouchedPageBytes = 4096;

// Blocks from this size on go to the installed allocator: a 1080p cel (8 MB) and its swatch ids
// (4 MB), down to a 720p plane (1.8 MB).
inline constexpr std::size_t kLargeBlockFrom = std::size_t(1) << 20;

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

// Says that [from, from + bytes), inside a block from AllocateZeroedBlock, is about to be written:
// its pages are made resident in one request where the system can. A hint.
void PrepareWrite(void* from, std::size_t bytes) noexcept;

// The pages of a block from AllocateZeroedBlock that were never written, as the system tells
// them: they read as zero, and where the system has no shared zero page reading one would make it
// resident. Readers that walk whole cels (the save's encoder, the compositor) skip them, so a film
// of small drawings stays as small as its ink. Nothing is known (every byte counts as written) for
// small blocks, heap memory or a system that can't tell.
class UntouchedPages {
 public:
  UntouchedPages() = default;
  UntouchedPages(const void* block, std::size_t bytes);

  bool Known() const { return !untouched_.empty(); }
  // True when every byte of [offset, offset + length) of the block lies in never-written pages.
  bool Untouched(std::size_t offset, std::size_t length) const;
  // The end of the page that holds byte `offset`, as an offset into the block (at most its size):
  // walking by these pieces, each is wholly untouched or not.
  std::size_t PieceEnd(std::size_t offset) const;

 private:
  std::size_t lead_ = 0;   // bytes of the first page before the block
  std::size_t bytes_ = 0;
  std::vector<std::uint8_t> untouched_;  // one per page from the block's first
};

// Sets out[y] to 1 for each of `rows` rows of `rowBytes` that lies wholly in never-written pages;
// returns how many. All zero where nothing is known.
std::size_t FindNeverWrittenRows(const void* block, std::size_t rowBytes, std::size_t rows,
                                 std::vector<std::uint8_t>& out);

}  // namespace velmo
