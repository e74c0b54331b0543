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

bool ReadOnlyFile::ReadAt(std::uint64_t offset, void* to, std::size_t count) const {
  if (handle_ == kNone) return false;
  auto* at = static_cast<unsigned char*>(to);
  while (count > 0) {
    // A call may bring fewer bytes than asked (Linux stops near 2 GiB): the rest comes in more.
    const std::size_t got = ReadSome(offset, at, count);
    if (got == 0) return false;
    at += got;
    offset += got;
    count -= got;
  }
  return true;
}

}  // namespace velmo
