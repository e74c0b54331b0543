#include "platform/read_only_file.h"

namespace velmo {

ReadOnlyFile& ReadOnlyFile::operator=(ReadOnlyFile&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = other.handle_;
    size_ = other.size_;
    other.handle_ = kNone;
    other.size_ = 0;
  }
  return *this;
}

}  // namespace velmo
