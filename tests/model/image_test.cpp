/*
 * Pins how an Image changes size, guards pixel access, fills, mirrors and premultiplies. Each test
 * builds small images of its own, so no state passes between them. A refused resize is checked for
 * its status and, for the smaller cases, for the old image staying in place.
 */
#include "model/image.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

TEST(Image, ResizeClearsAndRefusesBadSizes) {
  Image img(4, 4);
  img.Fill(PackRgba(1, 2, 3, 4));
  EXPECT_EQ(img.Resize(-1, 10), kStatusInvalid);
  EXPECT_EQ(img.width, 4);
  EXPECT_EQ(img.GetPixel(3, 3), PackRgba(1, 2, 3, 4));  // untouched, content included

  // The same size still clears: 4 x 4 pixels x 4 bytes gives the 64 zeros, so matching dimensions
  // are no reason to skip the work.
  EXPECT_EQ(img.Resize(4, 4), kOk);
  EXPECT_EQ(img.pixels, PixelBytes(64, 0));

  // Zero is a legal side. The 0 x 5 size is kept as given, and Fill has to cope with an empty
  // buffer.
  EXPECT_EQ(img.Resize(0, 5), kOk);
  EXPECT_EQ(img.width, 0);
  EXPECT_EQ(img.height, 5);
  EXPECT_TRUE(img.pixels.empty());
  img.Fill(0xFFFFFFFFu);
  EXPECT_TRUE(img.pixels.empty());
}

TEST(Image, ResizeRefusesBuffersPast32BitsInsteadOfWrapping) {
  // 65536 x 65536 x 4 wraps to 0 in 32 bits; it must be refused, not allocated small.
  Image img(2, 2);
  EXPECT_EQ(img.Resize(65536, 65536), kStatusBadFormat);
  EXPECT_EQ(img.width, 2);
  EXPECT_EQ(img.pixels.size(), 16u);
  // (2^31 - 1)^2 x 4 is just under 2^64, which overflows a signed 64-bit product.
  EXPECT_EQ(img.Resize(INT32_MAX, INT32_MAX), kStatusBadFormat);
  EXPECT_EQ(img.Resize(16384, 0), kOk);
}

TEST(Image, OutOfRangeAccessIsHarmless) {
  Image img(2, 2);
  img.SetPixel(-1, 0, 0xFFFFFFFFu);
  // x must be checked by itself: flat index 0 * 2 + 2 is inside the buffer and would hit (0, 1).
  img.SetPixel(2, 0, 0xFFFFFFFFu);
  img.SetPixel(0, 2, 0xFFFFFFFFu);
  EXPECT_EQ(img.pixels, PixelBytes(16, 0));
  img.Fill(0xFFFFFFFFu);
  EXPECT_EQ(img.GetPixel(-1, 0), 0u);
  EXPECT_EQ(img.GetPixel(2, 0), 0u);
  EXPECT_EQ(img.GetPixel(0, -1), 0u);
}

TEST(Image, FillStoresTheFourBytesEverywhere) {
  for (std::uint32_t v : {PackRgba(7, 7, 7, 7), PackRgba(255, 0, 0, 255)}) {
    Image img(3, 2);
    img.Fill(v);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) EXPECT_EQ(img.GetPixel(x, y), v);
  }
}

TEST(Image, FlipHorizontalReversesRowsAndIsItsOwnInverse) {
  // The odd width leaves a middle column, which has to stay where it is.
  Image img(3, 2);
  const std::uint32_t a = PackRgba(1, 0, 0, 255), b = PackRgba(0, 2, 0, 255), c = PackRgba(0, 0, 3, 255);
  for (int y = 0; y < 2; ++y) {
    img.SetPixel(0, y, a);
    img.SetPixel(1, y, b);
    img.SetPixel(2, y, c);
  }
  const Image before = img;
  img.FlipHorizontal();
  EXPECT_EQ(img.GetPixel(0, 1), c);
  EXPECT_EQ(img.GetPixel(1, 1), b);
  EXPECT_EQ(img.GetPixel(2, 1), a);
  img.FlipHorizontal();
  EXPECT_EQ(img.pixels, before.pixels);
}

TEST(Image, SetFromStraightRgbaPremultipliesRoundingHalfUp) {
  struct Case {
    std::uint8_t in[4];
    std::uint32_t out;
  } cases[] = {
      {{255, 128, 0, 128}, PackRgba(128, 64, 0, 128)},
      {{200, 100, 50, 0}, 0u},
      {{12, 34, 56, 255}, PackRgba(12, 34, 56, 255)},
  };
  // At alpha 128, 255 becomes 128 and 128 becomes 128 * 128 / 255 = 64.25, stored as 64. Alpha 0
  // drops the colour and alpha 255 keeps it.
  for (const Case& c : cases) {
    Image img;
    ASSERT_EQ(img.SetFromStraightRgba(c.in, 1, 1), kOk);
    EXPECT_EQ(img.GetPixel(0, 0), c.out);
  }
  Image img;
  const std::uint8_t px[16] = {};
  EXPECT_EQ(img.SetFromStraightRgba(nullptr, 2, 2), kStatusInvalid);
  EXPECT_EQ(img.SetFromStraightRgba(px, -1, 2), kStatusInvalid);
}

}  // namespace
}  // namespace velmo
