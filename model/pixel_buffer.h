#pragma once
// The byte vector behind an Image. Every allocation arrives zeroed, the large ones from the
// large-block allocator the platform installs (model/large_pages.h), backed by large pages where
// the system can. A new buffer is therefore never cleared a second time: resize() leaves the new
// bytes as the allocation made them. That is zero only in fresh capacity: a vector that shrank
// and grows again within its old capacity shows the old bytes, so Image::Resize releases the
// buffer before it resizes, and other code gives values (assign, or resize with a value).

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
