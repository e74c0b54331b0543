/*
 * Checks how a colour is blended into an image through a byte mask: the mask byte, the opacity and
 * the colour's alpha combine into one coverage per pixel, and the resulting pixels are
 * premultiplied. A table runs paint, erase and recolour on a single pixel, comparing both the
 * stored bytes and the returned flag. Further tests cover arguments that must be refused and an
 * optional selection that narrows the mask when its size equals the image's.
 */
#include "paint/paint_through_mask.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

// The corners are inclusive, so x from 0 to 1 and y from 0 to 0 covers both pixels of a 2x1 image.
const PixelRect kAll{0, 0, 1, 0};

TEST(PaintThroughMask, PaintPremultipliesATranslucentColour) {
  Image img(2, 1);
  const std::uint8_t mask[2] = {255, 0};
  // Colour is scaled by alpha before it is stored: 100 * 128 / 255 is 50.2, stored as 50.
  ASSERT_TRUE(PaintThroughMask(img, mask, kAll, PackRgba(255, 100, 0, 128), 1.0f, kMaskPaint));
  EXPECT_EQ(img.GetPixel(0, 0), PackRgba(128, 50, 0, 128));  // no channel above its alpha
  EXPECT_EQ(img.GetPixel(1, 0), 0u);
}

TEST(PaintThroughMask, ModesBlendAsSpecifiedPerCoverage) {
  struct Case {
    std::int32_t mode;
    std::uint32_t before, colour;
    std::uint8_t mask;
    float opacity;
    std::uint32_t after;
    bool changed;
  } cases[] = {
      {kMaskPaint, PackRgba(0, 0, 200, 200), PackRgba(255, 0, 0, 255), 255, 0.5f, PackRgba(128, 0, 100, 228), true},
      {kMaskPaint, 0, PackRgba(255, 0, 0, 255), 51, 1.0f, PackRgba(51, 0, 0, 51), true},
      {kMaskPaint, 0, PackRgba(255, 0, 0, 255), 255, 7.0f, PackRgba(255, 0, 0, 255), true},  // opacity caps at 1
      {kMaskErase, PackRgba(100, 50, 20, 200), 0, 255, 0.5f, PackRgba(50, 25, 10, 100), true},
      {kMaskRecolor, PackRgba(10, 20, 30, 102), PackRgba(255, 0, 0, 255), 255, 1.0f, PackRgba(102, 0, 0, 102), true},
      {kMaskRecolor, 0, PackRgba(255, 0, 0, 255), 255, 1.0f, 0, false},  // transparent stays untouched
      {kMaskPaint, PackRgba(1, 2, 3, 4), PackRgba(255, 0, 0, 255), 0, 1.0f, PackRgba(1, 2, 3, 4), false},
      {9, PackRgba(1, 2, 3, 4), PackRgba(255, 0, 0, 255), 255, 1.0f, PackRgba(1, 2, 3, 4), false},
  };
  // In the first case half coverage turns red into 127.5 and keeps 100 of the 200 blue; alpha is
  // 127.5 + 100, rounded to 228.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " mask " << int(c.mask));
    Image img(1, 1);
    img.SetPixel(0, 0, c.before);
    EXPECT_EQ(PaintThroughMask(img, &c.mask, PixelRect{0, 0, 0, 0}, c.colour, c.opacity, c.mode), c.changed);
    EXPECT_EQ(img.GetPixel(0, 0), c.after);
  }
}

TEST(PaintThroughMask, RefusesBadArgumentsWithoutTouchingPixels) {
  Image img(2, 1);
  img.Fill(PackRgba(9, 9, 9, 9));
  const std::uint8_t mask[2] = {255, 255};
  EXPECT_FALSE(PaintThroughMask(img, nullptr, kAll, 0xFF0000FFu, 1.0f, kMaskPaint));
  EXPECT_FALSE(PaintThroughMask(img, mask, kAll, 0xFF0000FFu, 0.0f, kMaskPaint));
  EXPECT_FALSE(PaintThroughMask(img, mask, kAll, 0xFF0000FFu, -1.0f, kMaskPaint));
  // The rect starts at x 5 in an image two pixels wide, so clipping leaves nothing to paint.
  EXPECT_FALSE(PaintThroughMask(img, mask, PixelRect{5, 0, 9, 0}, 0xFF0000FFu, 1.0f, kMaskPaint));
  Image empty;
  EXPECT_FALSE(PaintThroughMask(empty, mask, kAll, 0xFF0000FFu, 1.0f, kMaskPaint));
  EXPECT_EQ(img.GetPixel(0, 0), PackRgba(9, 9, 9, 9));
}

TEST(PaintThroughMask, SelectionLimitsOnlyWhenInUseAndOfTheTargetSize) {
  const std::uint8_t mask[2] = {255, 255};
  SelectionMask sel;
  sel.Resize(2, 1);
  const std::uint8_t half[2] = {0, 255};
  sel.Combine(half, 2, 1, kCombineReplace);
  Image img(2, 1);
  ASSERT_TRUE(PaintThroughMask(img, mask, kAll, 0xFFFFFFFFu, 1.0f, kMaskPaint, &sel));
  EXPECT_EQ(img.GetPixel(0, 0), 0u);
  EXPECT_EQ(img.GetPixel(1, 0), 0xFFFFFFFFu);

  SelectionMask other;
  other.Resize(3, 1);
  other.SelectAll();
  Image img2(2, 1);
  ASSERT_TRUE(PaintThroughMask(img2, mask, kAll, 0xFFFFFFFFu, 1.0f, kMaskPaint, &other));
  EXPECT_EQ(img2.GetPixel(0, 0), 0xFFFFFFFFu);  // a mis-sized selection is not used
}

}  // namespace
}  // namespace velmo
