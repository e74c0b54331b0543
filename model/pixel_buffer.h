#pragma once
// The byte vector behind an Image. Large buffers come from the large-block allocator the platform
// installs (model/large_pages.h): memory the system hands out zeroed, backed by large pages where
// it can be. A new buffer is therefore never cleared a second time: growing the vector leaves
// the new bytes as the allocation made them (zero), and writing into them takes no more faults
// than the system needs.

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "model/large_pages.h"

namespace velmo {

template <typename T>
class PixelAllocator {
 public:
  using value_type = T;

  PixelAllocator() = default;
  template <typename U>
  PixelAllocator(const PixelAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) { return static_cast<T*>(AllocateZeroedBlock(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { FreeZeroedBlock(p, n * sizeof(T)); }

  // Elements added without a value keep the bytes beneath them: zero in fresh capacity.
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(static_cast<Args&&>(args)...);
  }

  template <typename U>
  bool operator==(const PixelAllocator<U>&) const noexcept {
    return true;
  }
};

using PixelBytes = std::vector<std::uint8_t, PixelAllocator<std::uint8_t>>;

}  // namespace velmo
