/*
 * Checks a plane that keeps one swatch id per pixel, together with StampSwatchIndex, which writes
 * an id through a mask, and ChangedPixelMask, which builds a mask from two images. Stamping a real
 * id gives a bare plane its storage, and a stamp that erases the last id releases it, so whether
 * storage exists is itself a result here. Masks hold one byte per pixel, row by row: in a 4-wide
 * plane (x, y) is at y * 4 + x. Rectangles are two corners, both included.
 */
#include "model/swatch_index_plane.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace velmo {
namespace {

TEST(SwatchIndexPlane, EmptyUntilColouredAndReleasedWhenErasedAgain) {
  SwatchIndexPlane plane;
  // A plane without storage answers no swatch for a pixel instead of reading a buffer it does not
  // have.
  EXPECT_EQ(plane.Get(0, 0), kNoSwatch);
  EXPECT_TRUE(plane.IsEmpty());
  EXPECT_EQ(plane.Allocate(-1, 4), kStatusInvalid);
  EXPECT_EQ(plane.Allocate(4, 4), kOk);
  EXPECT_EQ(plane.stored.size(), 16u);
  EXPECT_TRUE(plane.IsEmpty());
  plane.Set(1, 1, -1);
  // (9, 9) lies outside the 4 x 4 plane, so the write is dropped.
  plane.Set(9, 9, 3);
  EXPECT_TRUE(plane.IsEmpty());
  plane.Release();

  std::vector<std::uint8_t> mask(16, 0);
  mask[5] = 255;  // (1, 1)
  // Erasing on a bare plane has nothing to erase and must not allocate storage for it.
  StampSwatchIndex(plane, 4, 4, mask, PixelRect{0, 0, 3, 3}, nullptr, -1);
  EXPECT_FALSE(plane.HasStorage());
  StampSwatchIndex(plane, 4, 4, mask, PixelRect{0, 0, 3, 3}, nullptr, 3);
  ASSERT_TRUE(plane.HasStorage());
  EXPECT_EQ(plane.Get(1, 1), 3);
  EXPECT_EQ(plane.Get(0, 0), kNoSwatch);
  // This takes out the last id, so the storage goes and the size returns to 0.
  StampSwatchIndex(plane, 4, 4, mask, PixelRect{0, 0, 3, 3}, nullptr, -1);
  EXPECT_FALSE(plane.HasStorage());
  EXPECT_EQ(plane.width, 0);
}

TEST(SwatchIndexPlane, OnlyAStampThatErasesTheLastIdReleasesThePlane) {
  // A plane a canvas change left with no id is still the cel's: stamping no swatch keeps it.
  std::vector<std::uint8_t> mask(16, 0);
  mask[5] = 255;  // (1, 1)
  SwatchIndexPlane plane;
  ASSERT_EQ(plane.Allocate(4, 4), kOk);
  StampSwatchIndex(plane, 4, 4, mask, PixelRect{0, 0, 3, 3}, nullptr, -1);
  EXPECT_TRUE(plane.HasStorage());
  plane.Set(1, 1, 2);
  // The same stamp as before, but now it removes an id: the release depends on having erased
  // something, not on the plane being empty afterwards.
  StampSwatchIndex(plane, 4, 4, mask, PixelRect{0, 0, 3, 3}, nullptr, -1);
  EXPECT_FALSE(plane.HasStorage());
}

// Allocate writes nothing: every entry is the zero the memory arrived with, which reads as no
// swatch, also when the plane held ids before and comes back smaller, larger or the same size.
TEST(SwatchIndexPlane, AllocateLeavesEveryStoredEntryZero) {
  const auto expectBare = [](const SwatchIndexPlane& plane, std::int32_t w, std::int32_t h, const char* when) {
    ASSERT_EQ(plane.stored.size(), std::size_t(w) * std::size_t(h)) << when;
    EXPECT_TRUE(std::all_of(plane.stored.begin(), plane.stored.end(), [](std::uint16_t v) { return v == 0; })) << when;
    EXPECT_TRUE(plane.IsEmpty()) << when;
    for (std::int32_t y = 0; y < h; ++y)
      for (std::int32_t x = 0; x < w; ++x) ASSERT_EQ(plane.Get(x, y), kNoSwatch) << when << " " << x << ", " << y;
  };
  // Gives the pixels the lowest or the highest id a plane can hold. Both are stored as non-zero
  // values, so any entry left over from before would show up in expectBare.
  const auto colourAll = [](SwatchIndexPlane& plane) {
    for (std::int32_t y = 0; y < plane.height; ++y)
      for (std::int32_t x = 0; x < plane.width; ++x) plane.Set(x, y, (x + y) % 3 == 0 ? 0 : kNoSwatch - 1);
  };
  SwatchIndexPlane plane;
  ASSERT_EQ(plane.Allocate(33, 17), kOk);
  expectBare(plane, 33, 17, "fresh");
  colourAll(plane);
  ASSERT_EQ(plane.Get(0, 0), 0);
  ASSERT_EQ(plane.Get(1, 0), kNoSwatch - 1);
  ASSERT_FALSE(plane.IsEmpty());
  // 33 x 17 is 561 entries and 8 x 4 is 32, so the old ids may still lie in the block and must not
  // come back when it grows again.
  ASSERT_EQ(plane.Allocate(8, 4), kOk);
  expectBare(plane, 8, 4, "shrunk");
  colourAll(plane);
  ASSERT_EQ(plane.Allocate(33, 17), kOk);  // within the capacity it had before
  expectBare(plane, 33, 17, "grown back");
  colourAll(plane);
  ASSERT_EQ(plane.Allocate(33, 17), kOk);
  expectBare(plane, 33, 17, "same size");

  // The stored form: 0 is no swatch, id k is k + 1, and Set clamps what a plane cannot hold.
  ASSERT_EQ(plane.Allocate(4, 1), kOk);
  plane.Set(0, 0, 0);
  plane.Set(1, 0, kNoSwatch - 1);
  plane.Set(2, 0, kNoSwatch);
  plane.Set(3, 0, 70000);
  EXPECT_EQ(plane.stored, (SwatchIds{1, kNoSwatch, 0, 0}));
  EXPECT_EQ(plane.Get(0, 0), 0);
  EXPECT_EQ(plane.Get(1, 0), kNoSwatch - 1);
  EXPECT_EQ(plane.Get(2, 0), kNoSwatch);
  EXPECT_EQ(plane.Get(3, 0), kNoSwatch);
}

TEST(SwatchIndexPlane, StampHonoursRectangleAndSelection) {
  std::vector<std::uint8_t> mask(16, 255);
  SwatchIndexPlane plane;
  // The right edge 10000 is clamped to 3, so the stamp covers (2, 0) and (3, 0) and no other row.
  StampSwatchIndex(plane, 4, 4, mask, PixelRect{2, 0, 10000, 0}, nullptr, 5);
  EXPECT_EQ(plane.Get(1, 0), kNoSwatch);
  EXPECT_EQ(plane.Get(3, 0), 5);
  EXPECT_EQ(plane.Get(3, 1), kNoSwatch);
  StampSwatchIndex(plane, 4, 4, mask, PixelRect{3, 0, 2, 3}, nullptr, 6);  // x0 > x1: nothing
  EXPECT_EQ(plane.Get(3, 0), 5);

  std::vector<std::uint8_t> cover(16, 0);
  // Index 9 is (1, 2). The mask lets the whole plane through, so the selection alone decides what
  // changes.
  cover[4 * 2 + 1] = 1;  // any coverage lets the write through
  SelectionCoverage sel{cover.data(), 4, 4, false};
  StampSwatchIndex(plane, 4, 4, mask, PixelRect{0, 0, 3, 3}, &sel, 7);
  EXPECT_EQ(plane.Get(1, 2), 7);
  EXPECT_EQ(plane.Get(2, 2), kNoSwatch);
  // 2 x 8 is 16 bytes as well, so the width and height have to be compared, not the byte count.
  SelectionCoverage other{cover.data(), 2, 8, false};  // another size: ignored
  StampSwatchIndex(plane, 4, 4, mask, PixelRect{0, 3, 3, 3}, &other, 8);
  EXPECT_EQ(plane.Get(0, 3), 8);
  // Everything is selected, so the null pointer and the zero size must not be looked at.
  SelectionCoverage all{nullptr, 0, 0, true};
  StampSwatchIndex(plane, 4, 4, mask, PixelRect{0, 1, 0, 1}, &all, 9);
  EXPECT_EQ(plane.Get(0, 1), 9);
}

TEST(SwatchIndexPlane, StampRefusesPlanesAndMasksOfAnotherShape) {
  std::vector<std::uint8_t> small(4, 255);
  SwatchIndexPlane plane;
  // 4 bytes cannot cover 16 pixels. The check has to come before the plane is allocated, as it is
  // left without storage.
  StampSwatchIndex(plane, 4, 4, small, PixelRect{0, 0, 3, 3}, nullptr, 1);  // mask too short
  EXPECT_FALSE(plane.HasStorage());

  std::vector<std::uint8_t> mask(64, 255);
  EXPECT_EQ(plane.Allocate(2, 2), kOk);
  // The mask fits 8 x 8 but the plane does not. It is neither written nor resized.
  StampSwatchIndex(plane, 8, 8, mask, PixelRect{0, 0, 7, 7}, nullptr, 1);  // plane is 2 x 2
  EXPECT_TRUE(plane.IsEmpty());
  EXPECT_EQ(plane.stored.size(), 4u);
}

TEST(ChangedPixelMask, MarksDifferencesOrInkInsideTheClampedRectangle) {
  Image before(4, 4), after(4, 4);
  // Only (1, 1) differs: (3, 3) has the same ink in both images, so it is no change, though it
  // does count as ink.
  after.SetPixel(1, 1, 0xFF0000FFu);
  after.SetPixel(3, 3, 0xFF0000FFu);
  before.SetPixel(3, 3, 0xFF0000FFu);
  // Four bytes longer than needed and filled with 9, to show which entries are written.
  std::vector<std::uint8_t> mask(20, 9);
  ChangedPixelMask(&before, after, PixelRect{0, 0, 10000, 10000}, mask);
  ASSERT_EQ(mask.size(), 20u);
  EXPECT_EQ(mask[5], 255);
  EXPECT_EQ(mask[15], 0);
  EXPECT_EQ(mask[16], 9);  // past w x h: left as it was

  // 3 x 3 cannot be compared with 4 x 4. (3, 3) is marked now because it has ink, where the
  // comparison above left it at 0.
  Image odd(3, 3);
  ChangedPixelMask(&odd, after, PixelRect{0, 0, 3, 3}, mask);  // unusable before: ink counts
  EXPECT_EQ(mask[15], 255);
  // An image compared with itself has no changes, and the marks of the previous call must be
  // cleared.
  ChangedPixelMask(&after, after, PixelRect{0, 0, 3, 3}, mask);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(mask[std::size_t(i)], 0);
  std::vector<std::uint8_t> fresh;
  // The corners are crossed, so no pixel is visited, yet the empty mask still grows to 16 zeros.
  ChangedPixelMask(nullptr, after, PixelRect{2, 2, 1, 1}, fresh);
  EXPECT_EQ(fresh, std::vector<std::uint8_t>(16, 0));
}

}  // namespace
}  // namespace velmo
