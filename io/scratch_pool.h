#pragma once
// Large scratch buffers (a 1080p cel's filtered rows are 8 MB) kept from one encode or decode to
// the next. Taken fresh from the system each time, such a buffer costs a page fault per 4 KiB
// and, freed, an unmapping whose cache flushes interrupt every core the program runs on: with a
// cel or a frame per core that serialised a save, an open and an export. A few buffers are kept
// (never more than kMaxPooledScratch, none above kMaxPooledScratchBytes, together at most
// kMaxPooledScratchTotal: enough for every core's encodes of 1080p cels, and a bound for 4K ones);
// the rest go back.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace velmo {

inline constexpr std::size_t kMaxPooledScratch = 48;
inline constexpr std::size_t kMaxPooledScratchBytes = std::size_t(64) << 20;
inline constexpr std::size_t kMaxPooledScratchTotal = std::size_t(512) << 20;

// A buffer of at least `size` bytes, its contents undefined, back to the pool when it goes.
class Scratch {
 public:
  explicit Scratch(std::size_t size);
  ~Scratch();
  Scratch(Scratch&&) noexcept = default;  // the moved-from one gives nothing back
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  std::uint8_t* get() const { return data_.get(); }

 private:
  std::unique_ptr<std::uint8_t[]> data_;
  std::size_t capacity_ = 0;
};

// The bytes the pool keeps for later scratches.
std::size_t PooledScratchBytes();

// Gives the kept buffers back to the system, once a whole film's work is done: an editor idling
// with an opened film should not hold a 1080p cel's rows for every core that read it. Buffers in
// use at the time are kept when they come back, as ever.
void ReleasePooledScratch();

}  // namespace velmo
