#include "platform/large_buffer.h"

#include <cstdlib>
#include <sys/mman.h>

namespace velmo {

namespace {
// Below this a plain allocation is as good: the heap reuses its pages.
constexpr std::size_t kMapAbove = std::size_t(32) << 20;
}  // namespace

bool LargeBuffer::Allocate(std::size_t size) {
  Release();
  if (size == 0) return true;
  if (size >= kMapAbove) {
    void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p != MAP_FAILED) {
#ifdef MADV_HUGEPAGE
      (void)::madvise(p, size, MADV_HUGEPAGE);  // a hint; without it the buffer still works
#endif
      data_ = static_cast<std::uint8_t*>(p);
      size_ = size;
      mapped_ = true;
      return true;
    }
  }
  data_ = static_cast<std::uint8_t*>(std::malloc(size));
  if (!data_) return false;
  size_ = size;
  mapped_ = false;
  return true;
}

void LargeBuffer::Release() {
  if (data_) {
    if (mapped_)
      ::munmap(data_, size_);
    else
      std::free(data_);
  }
  data_ = nullptr;
  size_ = 0;
  mapped_ = false;
}

}  // namespace velmo
