#include "model/large_pages.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>
#include <unordered_set>

namespace velmo {
namespace {

std::mutex gInstallMutex;
LargeBlockAllocator gLarge;          // written only while gChosen is false, under the mutex
std::atomic<bool> gChosen{false};  // set by the first large block: gLarge is fixed from then on

const LargeBlockAllocator& Chosen() {
  if (!gChosen.load(std::memory_order_acquire)) {
    std::lock_guard<std::mutex> lock(gInstallMutex);
    gChosen.store(true, std::memory_order_release);
  }
  return gLarge;
}

// Blocks found written through. A written page stays written while its block lives, so a block
// found so need not be asked about again, and the question is not cheap: a whole cel's page map
// costs a render as much as a layer's blend. Forgotten when the block is freed, since a new
// block may come at the same place.
struct WrittenThrough {
  std::mutex mutex;
  std::unordered_set<const void*> blocks;
};

WrittenThrough& Written() {
  static WrittenThrough* written = new WrittenThrough;  // outlives threads that free at exit
  return *written;
}

bool KnownWrittenThrough(const void* block) {
  WrittenThrough& w = Written();
  std::lock_guard<std::mutex> lock(w.mutex);
  return w.blocks.count(block) != 0;
}

}  // namespace

bool InstallLargeBlockAllocator(const LargeBlockAllocator& allocator) {
  std::lock_guard<std::mutex> lock(gInstallMutex);
  if (gChosen.load(std::memory_order_acquire) || !allocator.allocate || !allocator.release) return false;
  gLarge = allocator;
  return true;
}

void* AllocateZeroedBlock(std::size_t bytes) {
  if (bytes >= kLargeBlockFrom) {
    if (const LargeBlockAllocator& large = Chosen(); large.allocate) {
      if (void* p = large.allocate(bytes)) return p;
      throw std::bad_alloc();
    }
  }
  // calloc skips the clearing where the heap's memory is fresh from the system.
  if (void* p = std::calloc(bytes ? bytes : 1, 1)) return p;
  throw std::bad_alloc();
}

void FreeZeroedBlock(void* data, std::size_t bytes) noexcept {
  if (!data) return;
  if (bytes >= kLargeBlockFrom && gChosen.load(std::memory_order_acquire) && gLarge.release) {
    if (gLarge.findUntouched) {
      WrittenThrough& w = Written();
      std::lock_guard<std::mutex> lock(w.mutex);
      w.blocks.erase(data);
    }
    gLarge.release(data, bytes);
    return;
  }
  std::free(data);
}

void ExpectFilled(void* data, std::size_t bytes) noexcept {
  if (data && bytes >= kLargeBlockFrom && gChosen.load(std::memory_order_acquire) && gLarge.expectFilled)
    gLarge.expectFilled(data, bytes);
}

void PrepareWrite(void* from, std::size_t bytes) noexcept {
  if (from && bytes > 0 && gChosen.load(std::memory_order_acquire) && gLarge.prepareWrite)
    gLarge.prepareWrite(from, bytes);
}

UntouchedPages::UntouchedPages(const void* block, std::size_t bytes) {
  if (!block || bytes < kLargeBlockFrom || !gChosen.load(std::memory_order_acquire) || !gLarge.findUntouched ||
      KnownWrittenThrough(block))
    return;
  const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(block);
  lead_ = at % kUntouchedPageBytes;
  bytes_ = bytes;
  untouched_.resize((lead_ + bytes + kUntouchedPageBytes - 1) / kUntouchedPageBytes);
  if (!gLarge.findUntouched(reinterpret_cast<const void*>(at - lead_), untouched_.size(), untouched_.data())) {
    untouched_.clear();
    return;
  }
  if (std::find(untouched_.begin(), untouched_.end(), std::uint8_t(1)) == untouched_.end()) {
    untouched_.clear();  // nothing to skip, now or later
    WrittenThrough& w = Written();
    std::lock_guard<std::mutex> lock(w.mutex);
    w.blocks.insert(block);
  }
}

bool UntouchedPages::Untouched(std::size_t offset, std::size_t length) const {
  if (untouched_.empty() || length == 0 || offset >= bytes_ || length > bytes_ - offset) return false;
  const std::size_t last = (lead_ + offset + length - 1) / kUntouchedPageBytes;
  for (std::size_t p = (lead_ + offset) / kUntouchedPageBytes; p <= last; ++p)
    if (!untouched_[p]) return false;
  return true;
}

std::size_t UntouchedPages::PieceEnd(std::size_t offset) const {
  const std::size_t end = ((lead_ + offset) / kUntouchedPageBytes + 1) * kUntouchedPageBytes - lead_;
  return bytes_ > 0 && end > bytes_ ? bytes_ : end;
}

std::size_t FindNeverWrittenRows(const void* block, std::size_t rowBytes, std::size_t rows,
                                 std::vector<std::uint8_t>& out) {
  out.assign(rows, 0);
  const UntouchedPages pages(block, rowBytes * rows);
  if (!pages.Known()) return 0;
  std::size_t found = 0;
  for (std::size_t y = 0; y < rows; ++y) {
    out[y] = pages.Untouched(y * rowBytes, rowBytes) ? 1 : 0;
    found += out[y];
  }
  return found;
}

}  // namespace velmo
