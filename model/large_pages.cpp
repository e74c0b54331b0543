#include "model/large_pages.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>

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
    gLarge.release(data, bytes);
    return;
  }
  std::free(data);
}

void ExpectFilled(void* data, std::size_t bytes) noexcept {
  if (data && bytes >= kLargeBlockFrom && gChosen.load(std::memory_order_acquire) && gLarge.expectFilled)
    gLarge.expectFilled(data, bytes);
}

}  // namespace velmo
