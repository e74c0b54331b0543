#pragma once
// The element vector behind an Image and a swatch plane. Every allocation arrives zeroed, the
// large ones from the large-block allocator the platform installs (model/large_pages.h), backed by
// large pages where the system can. A new buffer is therefore never cleared a second time:
// resize() leaves the new elements as the allocation made them. That is zero only in fresh
// capacity: a vector that shrank and grows again within its old capacity shows the old bytes, so
// Image::Resize releases the buffer before it resizes, and other code gives values (assign, or
// resize with a value).
//
// It behaves as a std::vector of plain values, growth included, but moves its elements as blocks
// of bytes: a vector with an allocator of its own constructs and destroys each element through
// several calls, which an unoptimised build (the sanitizers' one) does for every byte of every cel.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "model/large_pages.h"

namespace velmo {

template <typename T>
class PixelVector {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                "pixel vectors hold plain values, moved as bytes");

 public:
  using value_type = T;
  using size_type = std::size_t;
  using difference_type = std::ptrdiff_t;
  using reference = T&;
  using const_reference = const T&;
  using pointer = T*;
  using const_pointer = const T*;
  using iterator = T*;
  using const_iterator = const T*;

  PixelVector() noexcept = default;
  explicit PixelVector(size_type n) { resize(n); }
  PixelVector(size_type n, const T& value) { assign(n, value); }
  PixelVector(std::initializer_list<T> values) { assign(values.begin(), values.end()); }
  template <std::forward_iterator It>
  PixelVector(It first, It last) {
    assign(first, last);
  }
  PixelVector(const PixelVector& other) { assign(other.begin(), other.end()); }
  PixelVector(PixelVector&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)),
        size_(std::exchange(other.size_, 0)),
        capacity_(std::exchange(other.capacity_, 0)) {}
  ~PixelVector() { Release(data_, capacity_); }

  PixelVector& operator=(const PixelVector& other) {
    if (this != &other) assign(other.begin(), other.end());
    return *this;
  }
  PixelVector& operator=(PixelVector&& other) noexcept {
    PixelVector(std::move(other)).swap(*this);
    return *this;
  }
  PixelVector& operator=(std::initializer_list<T> values) {
    assign(values.begin(), values.end());
    return *this;
  }

  size_type size() const noexcept { return size_; }
  size_type capacity() const noexcept { return capacity_; }
  bool empty() const noexcept { return size_ == 0; }
  size_type max_size() const noexcept { return std::size_t(PTRDIFF_MAX) / sizeof(T); }

  T* data() noexcept { return data_; }
  const T* data() const noexcept { return data_; }
  iterator begin() noexcept { return data_; }
  iterator end() noexcept { return data_ + size_; }
  const_iterator begin() const noexcept { return data_; }
  const_iterator end() const noexcept { return data_ + size_; }
  const_iterator cbegin() const noexcept { return data_; }
  const_iterator cend() const noexcept { return data_ + size_; }
  T& operator[](size_type i) noexcept { return data_[i]; }
  const T& operator[](size_type i) const noexcept { return data_[i]; }
  T& at(size_type i) {
    if (i >= size_) throw std::out_of_range("PixelVector::at");
    return data_[i];
  }
  const T& at(size_type i) const {
    if (i >= size_) throw std::out_of_range("PixelVector::at");
    return data_[i];
  }
  T& front() noexcept { return data_[0]; }
  const T& front() const noexcept { return data_[0]; }
  T& back() noexcept { return data_[size_ - 1]; }
  const T& back() const noexcept { return data_[size_ - 1]; }

  // Elements added without a value keep the bytes beneath them: zero in fresh capacity.
  void resize(size_type n) {
    if (n > capacity_) Grow(n);
    size_ = n;
  }
  // The value is copied first: it may live in the block that is about to be let go.
  void resize(size_type n, const T& value) {
    const T copy = value;
    const size_type old = size_;
    resize(n);
    if (n > old) std::fill(data_ + old, data_ + n, copy);
  }
  void assign(size_type n, const T& value) {
    const T copy = value;
    if (n > capacity_) Replace(n);
    size_ = n;
    std::fill(data_, data_ + n, copy);
  }
  template <std::forward_iterator It>
  void assign(It first, It last) {
    const size_type n = size_type(std::distance(first, last));
    if (n > capacity_) Replace(n);
    size_ = n;
    std::copy(first, last, data_);
  }
  void push_back(const T& value) {
    if (size_ == capacity_) {
      const T copy = value;  // the value may live in the block that is about to move
      Grow(size_ + 1);
      data_[size_++] = copy;
      return;
    }
    data_[size_++] = value;
  }
  void reserve(size_type n) {
    if (n > capacity_) Reallocate(n);
  }
  void clear() noexcept { size_ = 0; }
  void shrink_to_fit() {
    if (capacity_ > size_) Reallocate(size_);
  }
  void swap(PixelVector& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
  }
  friend void swap(PixelVector& a, PixelVector& b) noexcept { a.swap(b); }

  friend bool operator==(const PixelVector& a, const PixelVector& b) noexcept {
    return a.size_ == b.size_ && (a.size_ == 0 || std::memcmp(a.data_, b.data_, a.size_ * sizeof(T)) == 0);
  }

 private:
  static void Release(T* data, size_type capacity) noexcept {
    if (data) FreeZeroedBlock(data, capacity * sizeof(T));
  }

  // Room for at least `n`, growing as std::vector does (at least double what it holds).
  void Grow(size_type n) {
    if (n > max_size()) throw std::length_error("PixelVector: too large");
    Reallocate(std::max(n, std::min(max_size(), size_ + std::max<size_type>(size_, 1))));
  }

  // Exactly `n` of capacity, keeping the elements that fit.
  void Reallocate(size_type n) {
    if (n == 0) {
      Release(data_, capacity_);
      data_ = nullptr;
      size_ = capacity_ = 0;
      return;
    }
    if (n > max_size()) throw std::length_error("PixelVector: too large");
    T* fresh = static_cast<T*>(AllocateZeroedBlock(n * sizeof(T)));
    const size_type kept = std::min(size_, n);
    if (kept) std::memcpy(fresh, data_, kept * sizeof(T));
    Release(data_, capacity_);
    data_ = fresh;
    size_ = kept;
    capacity_ = n;
  }

  // Exactly `n` of fresh capacity, the old elements let go (assign writes every one).
  void Replace(size_type n) {
    if (n > max_size()) throw std::length_error("PixelVector: too large");
    T* fresh = static_cast<T*>(AllocateZeroedBlock(n * sizeof(T)));
    Release(data_, capacity_);
    data_ = fresh;
    size_ = 0;
    capacity_ = n;
  }

  T* data_ = nullptr;
  size_type size_ = 0;
  size_type capacity_ = 0;
};

using PixelBytes = PixelVector<std::uint8_t>;

}  // namespace velmo
