#include "model/swatch_index_plane.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

TEST(SwatchIndexPlane, EmptyUntilColouredAndReleasedWhenErasedAgain) {
  SwatchIndexPlane plane;
  EXPECT_EQ(plane.Get(0, 0), kNoSwatch);
  EXPECT_TRUE(plane.IsEmpty());
  EXPECT_EQ(plane.Allocate(-1, 4), kStatusInvalid);
  EXPECT_EQ(plane.Allocate(4, 4), kOk);
  EXPECT_EQ(plane.ids.size(), 16u);
  EXPECT_TRUE(plane.IsEmpty());
  plane.Set(1, 1, -1);
  plane.Set(9, 9, 3);
  EXPECT_TRUE(plane.IsEmpty());
  plane.Release();

  std::vector<std::uint8_t> mask(16, 0);
  mask[5] = 255;  // (1, 1)
  StampSwatchIndex(plane, 4, 4, mask, PixelRect{0, 0, 3, 3}, nullptr, -1);
  EXPECT_FALSE(plane.HasStorage());
  StampSwatchIndex(plane, 4, 4, mask, PixelRect{0, 0, 3, 3}, nullptr, 3);
  ASSERT_TRUE(plane.HasStorage());
  EXPECT_EQ(plane.Get(1, 1), 3);
  EXPECT_EQ(plane.Get(0, 0), kNoSwatch);
  StampSwatchIndex(plane, 4, 4, mask, PixelRect{0, 0, 3, 3}, nullptr, -1);
  EXPECT_FALSE(plane.HasStorage());
  EXPECT_EQ(plane.width, 0);
}

TEST(SwatchIndexPlane, StampHonoursRectangleAndSelection) {
  std::vector<std::uint8_t> mask(16, 255);
  SwatchIndexPlane plane;
  StampSwatchIndex(plane, 4, 4, mask, PixelRect{2, 0, 10000, 0}, nullptr, 5);
  EXPECT_EQ(plane.Get(1, 0), kNoSwatch);
  EXPECT_EQ(plane.Get(3, 0), 5);
  EXPECT_EQ(plane.Get(3, 1), kNoSwatch);
  StampSwatchIndex(plane, 4, 4, mask, PixelRect{3, 0, 2, 3}, nullptr, 6);  // x0 > x1: nothing
  EXPECT_EQ(plane.Get(3, 0), 5);

  std::vector<std::uint8_t> cover(16, 0);
  cover[4 * 2 + 1] = 1;  // any coverage lets the write through
  SelectionCoverage sel{cover.data(), 4, 4, false};
  StampSwatchIndex(plane, 4, 4, mask, PixelRect{0, 0, 3, 3}, &sel, 7);
  EXPECT_EQ(plane.Get(1, 2), 7);
  EXPECT_EQ(plane.Get(2, 2), kNoSwatch);
  SelectionCoverage other{cover.data(), 2, 8, false};  // another size: ignored
  StampSwatchIndex(plane, 4, 4, mask, PixelRect{0, 3, 3, 3}, &other, 8);
  EXPECT_EQ(plane.Get(0, 3), 8);
  SelectionCoverage all{nullptr, 0, 0, true};
  StampSwatchIndex(plane, 4, 4, mask, PixelRect{0, 1, 0, 1}, &all, 9);
  EXPECT_EQ(plane.Get(0, 1), 9);
}

TEST(SwatchIndexPlane, StampRefusesPlanesAndMasksOfAnotherShape) {
  std::vector<std::uint8_t> small(4, 255);
  SwatchIndexPlane plane;
  StampSwatchIndex(plane, 4, 4, small, PixelRect{0, 0, 3, 3}, nullptr, 1);  // mask too short
  EXPECT_FALSE(plane.HasStorage());

  std::vector<std::uint8_t> mask(64, 255);
  EXPECT_EQ(plane.Allocate(2, 2), kOk);
  StampSwatchIndex(plane, 8, 8, mask, PixelRect{0, 0, 7, 7}, nullptr, 1);  // plane is 2 x 2
  EXPECT_TRUE(plane.IsEmpty());
  EXPECT_EQ(plane.ids.size(), 4u);
}

TEST(ChangedPixelMask, MarksDifferencesOrInkInsideTheClampedRectangle) {
  Image before(4, 4), after(4, 4);
  after.SetPixel(1, 1, 0xFF0000FFu);
  after.SetPixel(3, 3, 0xFF0000FFu);
  before.SetPixel(3, 3, 0xFF0000FFu);
  std::vector<std::uint8_t> mask(20, 9);
  ChangedPixelMask(&before, after, PixelRect{0, 0, 10000, 10000}, mask);
  ASSERT_EQ(mask.size(), 20u);
  EXPECT_EQ(mask[5], 255);
  EXPECT_EQ(mask[15], 0);
  EXPECT_EQ(mask[16], 9);  // past w x h: left as it was

  Image odd(3, 3);
  ChangedPixelMask(&odd, after, PixelRect{0, 0, 3, 3}, mask);  // unusable before: ink counts
  EXPECT_EQ(mask[15], 255);
  ChangedPixelMask(&after, after, PixelRect{0, 0, 3, 3}, mask);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(mask[std::size_t(i)], 0);
  std::vector<std::uint8_t> fresh;
  ChangedPixelMask(nullptr, after, PixelRect{2, 2, 1, 1}, fresh);
  EXPECT_EQ(fresh, std::vector<std::uint8_t>(16, 0));
}

}  // namespace
}  // namespace velmo
