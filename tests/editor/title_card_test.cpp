/*
 * Checks how long the title card lasts, on which side its frames go, where the logo lands in the
 * rendered image, and the filtered resize. The tests call free functions and keep no state between
 * them.
 */
#include <gtest/gtest.h>

#include "editor/title_card.h"

namespace velmo {
namespace {

struct LengthCase {
  double fps;
  std::int32_t frames;
};
class TitleCardLengthTest : public ::testing::TestWithParam<LengthCase> {};
TEST_P(TitleCardLengthTest, TwoSecondsRoundedOr48) { EXPECT_EQ(TitleCardLength(GetParam().fps), GetParam().frames); }
// Two seconds at 12.5 fps is 25 frames; rates of 1, 0 and 1000 give 48 instead of 2, 0 and 2000.
INSTANTIATE_TEST_SUITE_P(Rates, TitleCardLengthTest,
                         ::testing::Values(LengthCase{24, 48}, LengthCase{30, 60}, LengthCase{12.5, 25},
                                           LengthCase{1, 48}, LengthCase{0, 48}, LengthCase{1000, 48}));

TEST(TitleCard, SidesFollowTheSettings) {
  EXPECT_EQ(TitleCardFramesBefore({true, true}, 24), 0);
  EXPECT_EQ(TitleCardFramesAfter({true, true}, 24), 48);
  EXPECT_EQ(TitleCardFramesBefore({true, false}, 24), 48);
  EXPECT_EQ(TitleCardFramesBefore({false, false}, 24) + TitleCardFramesAfter({false, true}, 24), 0);
}

TEST(TitleCard, FullHdFitsTheLogoToTheBoxHeight) {
  // At 670 high the logo is 1055 * 670 / 1113, about 635 wide; centred, x = (1920 - 635) / 2 = 642
  // and y = (1080 - 670) / 2 = 205.
  ASSERT_EQ(LogoImage().width, 1055);
  ASSERT_EQ(LogoImage().height, 1113);
  Image card;
  ASSERT_EQ(RenderTitleCard(1920, 1080, card), kOk);
  const std::uint32_t paper = PackRgba(251, 251, 249, 255);
  // The logo box is 635 x 670 at (642, 205): outside it the card is paper, everywhere opaque.
  std::int32_t x0 = 1920, y0 = 1080, x1 = -1, y1 = -1;
  for (std::int32_t y = 0; y < card.height; ++y)
    for (std::int32_t x = 0; x < card.width; ++x) {
      const std::uint32_t p = card.GetPixel(x, y);
      ASSERT_EQ(p >> 24, 255u);
      if (p != paper) x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
  EXPECT_GE(x0, 642);
  EXPECT_GE(y0, 205);
  EXPECT_LE(x1, 642 + 635 - 1);
  EXPECT_LE(y1, 205 + 670 - 1);
  // A blank card would pass the four bounds above, with x0 still 1920 and x1 still -1, but fails
  // here.
  EXPECT_GT(x1, x0);
}

TEST(TitleCard, TinyCardAndBadSizes) {
  Image card;
  EXPECT_EQ(RenderTitleCard(2, 2, card), kOk);
  EXPECT_EQ(card.width, 2);
  EXPECT_EQ(RenderTitleCard(0, 5, card), kStatusInvalid);
}

TEST(ResizeImageFiltered, OwnSizeKeepsEveryPixel) {
  Image src(7, 5);
  // 37 is odd, so byte values do not repeat within 256 bytes and a shifted pixel would show.
  for (std::size_t i = 0; i < src.pixels.size(); ++i) src.pixels[i] = std::uint8_t(i * 37);
  Image out;
  ResizeImageFiltered(src, 7, 5, out);
  EXPECT_EQ(out.pixels, src.pixels);
  Image untouched(1, 1);
  ResizeImageFiltered(src, 0, 5, untouched);
  EXPECT_EQ(untouched.width, 1);
}

}  // namespace
}  // namespace velmo
