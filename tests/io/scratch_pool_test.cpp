#include "io/scratch_pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace velmo {
namespace {

// A request takes the smallest kept buffer that holds it, so a large buffer is not spent on a
// small request while a fitting one waits. (Odd sizes: no buffer an earlier test left in the pool
// has them.)
TEST(ScratchPool, ARequestTakesTheSmallestKeptBufferThatHoldsIt) {
  const std::size_t smallSize = (std::size_t(1) << 20) + 17, largeSize = (std::size_t(4) << 20) + 29;
  const std::uint8_t* small = nullptr;
  const std::uint8_t* large = nullptr;
  {
    const Scratch a(smallSize), b(largeSize);
    small = a.get();
    large = b.get();
  }
  const Scratch first(smallSize);  // both fit
  EXPECT_EQ(first.get(), small);
  const Scratch second(largeSize);
  EXPECT_EQ(second.get(), large);
}

// Buffers above the size limit are not kept, and what is kept stays within the total, however
// many large buffers come back at once.
TEST(ScratchPool, KeepsNoBufferAboveItsLimitAndNoMoreThanItsTotal) {
  const std::size_t before = PooledScratchBytes();
  { const Scratch huge(kMaxPooledScratchBytes + 1); }
  EXPECT_EQ(PooledScratchBytes(), before);

  {
    std::vector<Scratch> many;
    for (std::size_t kept = 0; kept <= kMaxPooledScratchTotal; kept += kMaxPooledScratchBytes)
      many.emplace_back(kMaxPooledScratchBytes);  // not written: address space only
  }
  EXPECT_LE(PooledScratchBytes(), kMaxPooledScratchTotal);
  EXPECT_GT(PooledScratchBytes(), before);
}

}  // namespace
}  // namespace velmo
