#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <utility>

#include "model/image.h"
#include "model/large_pages.h"
#include "model/swatch_index_plane.h"

namespace velmo {
namespace {

bool AllZero(const PixelBytes& bytes) {
  return bytes.empty() || (bytes[0] == 0 && std::memcmp(bytes.data(), bytes.data() + 1, bytes.size() - 1) == 0);
}

// Growing a pixel vector leaves the new bytes as the allocation made them, so every way an image
// gets a new size must hand back a transparent one, whatever its buffer held before.
TEST(PixelBuffer, AResizedImageIsTransparentWhateverItHeld) {
  struct Case {
    std::int32_t w, h, w2, h2;
  };
  // Small (heap) and large blocks, the same size again, smaller and larger.
  for (const Case c : {Case{1, 1, 1, 1}, Case{64, 64, 64, 64}, Case{1024, 1024, 1024, 1024},
                       Case{1920, 1080, 1920, 1080}, Case{1920, 1080, 640, 480}, Case{640, 480, 1920, 1080}}) {
    SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " to " << c.w2 << "x" << c.h2);
    Image image(c.w, c.h);
    ASSERT_TRUE(AllZero(image.pixels));
    image.Fill(0xFFFFFFFFu);
    ASSERT_EQ(image.Resize(c.w2, c.h2), kOk);
    EXPECT_EQ(image.pixels.size(), std::size_t(c.w2) * std::size_t(c.h2) * 4);
    EXPECT_TRUE(AllZero(image.pixels));

    image.Fill(0x80402010u);
    const Image copy = image;
    EXPECT_EQ(copy.pixels, image.pixels);
  }
  SwatchIndexPlane plane;
  ASSERT_EQ(plane.Allocate(1920, 1080), kOk);
  plane.Set(5, 5, 3);
  ASSERT_EQ(plane.Allocate(1920, 1080), kOk);
  EXPECT_TRUE(plane.IsEmpty());
}

// The buffer behaves as the vector it stands for: values kept through growth, copies and moves
// independent, assign and resize with a value writing every new element, and a buffer shrunk to
// nothing holding no memory.
TEST(PixelBuffer, BehavesAsAVectorOfItsValues) {
  SwatchIds ids = {1, 2, 3};
  ids.push_back(ids[0]);  // a value from the block that grows under it
  for (std::uint16_t v = 5; v <= 40; ++v) ids.push_back(v);
  ASSERT_EQ(ids.size(), 40u);
  EXPECT_EQ(ids[3], 1);
  EXPECT_EQ(ids.back(), 40);
  EXPECT_GE(ids.capacity(), ids.size());

  SwatchIds copy = ids;
  copy[0] = 99;
  EXPECT_EQ(ids[0], 1);
  EXPECT_FALSE(copy == ids);
  SwatchIds moved = std::move(copy);
  EXPECT_EQ(moved[0], 99);
  EXPECT_TRUE(copy.empty());  // NOLINT(bugprone-use-after-move): a moved-from buffer is empty

  ids.resize(2);
  ids.resize(5, 7);
  EXPECT_EQ(ids, (SwatchIds{1, 2, 7, 7, 7}));
  ids.assign(100, 9);  // beyond the capacity: every element written
  EXPECT_EQ(ids, SwatchIds(100, 9));
  const std::uint16_t raw[] = {4, 5};
  ids.assign(std::begin(raw), std::end(raw));
  EXPECT_EQ(ids, (SwatchIds{4, 5}));

  // A value from the buffer's own block, the block replaced under it.
  ids = {3, 4};
  ids.shrink_to_fit();
  ids.resize(64, ids[1]);
  EXPECT_EQ(ids[63], 4);
  ids.shrink_to_fit();
  ids.assign(128, ids[0]);
  EXPECT_EQ(ids, SwatchIds(128, 3));

  ids.clear();
  ids.shrink_to_fit();
  EXPECT_EQ(ids.capacity(), 0u);
  EXPECT_EQ(ids.data(), nullptr);
  EXPECT_EQ(ids, SwatchIds{});
  ids.swap(moved);
  EXPECT_EQ(ids.size(), 40u);
  EXPECT_TRUE(moved.empty());
}

// A large block goes back to the allocator it came from, so the choice is fixed by the first one.
TEST(PixelBuffer, TheLargeBlockAllocatorIsFixedByTheFirstLargeBlock) {
  const Image large(1024, 1024);  // 4 MiB: a large block
  ASSERT_GE(large.pixels.size(), kLargeBlockFrom);
  const auto never = [](std::size_t) -> void* { return nullptr; };
  const auto ignore = [](void*, std::size_t) {};
  EXPECT_FALSE(InstallLargeBlockAllocator({+never, +ignore}));
  EXPECT_FALSE(InstallLargeBlockAllocator({}));
  // The blocks still come from where the first did.
  Image next(1024, 1024);
  EXPECT_TRUE(AllZero(next.pixels));
}

}  // namespace
}  // namespace velmo
