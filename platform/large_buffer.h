#pragma once
// A byte buffer for whole files of hundreds of megabytes (archives read into memory). It is not
// zero-filled, and where the system can back it with large pages it is, so that filling it costs
// a few hundred page faults instead of one per 4 KiB.

#include <cstddef>
#include <cstdint>

namespace velmo {

class LargeBuffer {
 public:
  LargeBuffer() = default;
  ~LargeBuffer() { Release(); }
  LargeBuffer(const LargeBuffer&) = delete;
  LargeBuffer& operator=(const LargeBuffer&) = delete;

  // False (and empty) when the memory cannot be had; the contents start undefined.
  bool Allocate(std::size_t size);
  void Release();

  std::uint8_t* Data() const { return data_; }
  std::size_t Size() const { return size_; }

 private:
  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  bool mapped_ = false;  // how it was obtained, so it is given back the same way
};

}  // namespace velmo
