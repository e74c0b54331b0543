#include "platform/large_buffer.h"

#include <cstdlib>

namespace velmo {

// Large pages need a privilege ordinary users lack, so Windows gets plain heap memory.
bool LargeBuffer::Allocate(std::size_t size) {
  Release();
  if (size == 0) return true;
  data_ = static_cast<std::uint8_t*>(std::malloc(size));
  if (!data_) return false;
  size_ = size;
  mapped_ = false;
  return true;
}

void LargeBuffer::Release() {
  std::free(data_);
  data_ = nullptr;
  size_ = 0;
  mapped_ = false;
}

}  // namespace velmo
