// The video plug-in's own conversion of RGB frames to the encoder's BT.709 limited-range 4:2:0
// planes: flat colours against the formula, the chroma of a block of four, sizes it refuses, and
// a drawing on paper against the conversion ffmpeg's scale filter made of the same RGBA rows.
#include "plugins/moviq/yuv420_frame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/io/external_tools.h"
#include "tests/io/scratch_dir.h"

namespace velmo {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Flat(std::int32_t w, std::int32_t h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  Bytes rgba(std::size_t(w) * std::size_t(h) * 4);
  for (std::size_t i = 0; i < rgba.size(); i += 4) rgba[i] = r, rgba[i + 1] = g, rgba[i + 2] = b, rgba[i + 3] = 255;
  return rgba;
}

struct Yuv {
  int y, u, v;
};

// BT.709 in limited range, worked out in doubles.
Yuv Formula(int r, int g, int b) {
  const double kr = 0.2126, kb = 0.0722, luma = kr * r + (1 - kr - kb) * g + kb * b;
  return {int(std::lround(16 + 219.0 * luma / 255)), int(std::lround(128 + 224.0 * (b - luma) / (2 * (1 - kb)) / 255)),
          int(std::lround(128 + 224.0 * (r - luma) / (2 * (1 - kr)) / 255))};
}

TEST(MoviqYuv, FlatColoursFollowTheBt709LimitedRangeFormula) {
  struct Case {
    std::uint8_t r, g, b;
    bool exact;  // the ends of the range and grey come out exactly
  };
  const Case cases[] = {{0, 0, 0, true},       {255, 255, 255, true}, {128, 128, 128, true}, {255, 0, 0, false},
                        {0, 255, 0, false},    {0, 0, 255, false},    {251, 251, 249, false}, {40, 32, 24, false},
                        {17, 200, 90, false}};
  for (const Case& c : cases) {
    Bytes planes;
    ASSERT_TRUE(moviq::RgbaToYuv420Bt709(Flat(6, 4, c.r, c.g, c.b).data(), 6, 4, 24, planes));
    ASSERT_EQ(planes.size(), moviq::Yuv420Bytes(6, 4));
    const Yuv want = Formula(c.r, c.g, c.b);
    for (std::size_t i = 0; i < 24; ++i) EXPECT_NEAR(planes[i], want.y, c.exact ? 0 : 1) << int(c.r) << "," << int(c.g);
    for (std::size_t i = 24; i < 30; ++i) EXPECT_NEAR(planes[i], want.u, c.exact ? 0 : 1) << int(c.r) << "," << int(c.g);
    for (std::size_t i = 30; i < 36; ++i) EXPECT_NEAR(planes[i], want.v, c.exact ? 0 : 1) << int(c.r) << "," << int(c.g);
  }
}

TEST(MoviqYuv, ChromaIsOfTheAverageOfEachBlockOfFourAndAlphaPlaysNoPart) {
  // A 2 x 2 frame: red, blue / blue, red, with alphas that must not count; then the same
  // colours in one pixel each of their average.
  Bytes rgba = {255, 0, 0, 7, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0, 0, 90};
  Bytes planes, averaged;
  ASSERT_TRUE(moviq::RgbaToYuv420Bt709(rgba.data(), 2, 2, 8, planes));
  ASSERT_TRUE(moviq::RgbaToYuv420Bt709(Flat(2, 2, 128, 0, 128).data(), 2, 2, 8, averaged));
  EXPECT_NEAR(planes[4], averaged[4], 1);
  EXPECT_NEAR(planes[5], averaged[5], 1);
  const Yuv red = Formula(255, 0, 0), blue = Formula(0, 0, 255);
  EXPECT_NEAR(planes[0], red.y, 1);
  EXPECT_NEAR(planes[1], blue.y, 1);
  EXPECT_NEAR(planes[2], blue.y, 1);
  EXPECT_NEAR(planes[3], red.y, 1);
}

TEST(MoviqYuv, RefusesOddEmptyAndShortRows) {
  Bytes planes;
  const Bytes rgba = Flat(4, 4, 1, 2, 3);
  EXPECT_FALSE(moviq::RgbaToYuv420Bt709(rgba.data(), 3, 4, 16, planes));
  EXPECT_FALSE(moviq::RgbaToYuv420Bt709(rgba.data(), 4, 3, 16, planes));
  EXPECT_FALSE(moviq::RgbaToYuv420Bt709(rgba.data(), 0, 0, 16, planes));
  EXPECT_FALSE(moviq::RgbaToYuv420Bt709(rgba.data(), 4, 4, 12, planes));
  EXPECT_FALSE(moviq::RgbaToYuv420Bt709(nullptr, 4, 4, 16, planes));
}

// A frame as the exporter sends one: paper with a few dark strokes and a coloured patch. The
// encoder used to convert such rows itself with its scale filter; the plug-in's planes must give
// the same luma and, wherever the picture is flat around a chroma sample, the same chroma, each
// within one step of rounding (the two round their fixed-point weights apart). The filter weighs
// chroma over a few rows at an edge, the plug-in over its block of four: there they may differ more.
TEST(MoviqYuv, MatchesTheEncodersOwnConversionOfAFrameOnPaper) {
  if (!testing::ToolAvailable("ffmpeg")) GTEST_SKIP() << "ffmpeg not installed";
  const std::int32_t w = 96, h = 64;
  Bytes rgba = Flat(w, h, 251, 251, 249);
  for (std::int32_t y = 0; y < h; ++y)
    for (std::int32_t x = 0; x < w; ++x) {
      std::uint8_t* p = rgba.data() + (std::size_t(y) * w + std::size_t(x)) * 4;
      if (std::abs(x - 10 - y / 2) < 2 || (y > 40 && y < 44))
        p[0] = 40, p[1] = 32, p[2] = 24;
      else if (x > 60 && x < 80 && y > 10 && y < 30)
        p[0] = 200, p[1] = 90, p[2] = 60;
    }
  testing::ScratchFolder dir("velmo-moviq-yuv");
  const std::string in = dir.File("frame.rgba"), out = dir.File("frame.yuv");
  std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(rgba.data()), std::streamsize(rgba.size()));
  ASSERT_TRUE(testing::RunQuiet("ffmpeg -v error -y -f rawvideo -pix_fmt rgba -s 96x64 -i '" + in +
                                "' -vf 'scale=trunc(iw/2)*2:trunc(ih/2)*2:out_color_matrix=bt709:out_range=tv,"
                                "format=yuv420p' -f rawvideo -pix_fmt yuv420p '" + out + "'"));
  std::ifstream file(out, std::ios::binary);
  const Bytes theirs((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  Bytes ours;
  ASSERT_TRUE(moviq::RgbaToYuv420Bt709(rgba.data(), w, h, w * 4, ours));
  ASSERT_EQ(theirs.size(), ours.size());
  const std::size_t lumaSize = std::size_t(w) * h, chromaSize = lumaSize / 4;
  for (std::size_t i = 0; i < lumaSize; ++i) ASSERT_NEAR(ours[i], theirs[i], 1) << "luma " << i;
  // A chroma sample is compared where the 6 x 6 pixels around its block are of one colour.
  const auto flatAround = [&](std::int32_t cx, std::int32_t cy) {
    const std::uint8_t* first = rgba.data() + (std::size_t(std::max(2 * cy - 2, 0)) * w + std::size_t(std::max(2 * cx - 2, 0))) * 4;
    for (std::int32_t y = std::max(2 * cy - 2, 0); y < std::min(2 * cy + 4, h); ++y)
      for (std::int32_t x = std::max(2 * cx - 2, 0); x < std::min(2 * cx + 4, w); ++x)
        for (int k = 0; k < 3; ++k)
          if (rgba[(std::size_t(y) * w + std::size_t(x)) * 4 + std::size_t(k)] != first[k]) return false;
    return true;
  };
  int compared = 0;
  for (std::int32_t cy = 0; cy < h / 2; ++cy)
    for (std::int32_t cx = 0; cx < w / 2; ++cx) {
      if (!flatAround(cx, cy)) continue;
      ++compared;
      const std::size_t at = std::size_t(cy) * std::size_t(w / 2) + std::size_t(cx);
      ASSERT_NEAR(ours[lumaSize + at], theirs[lumaSize + at], 1) << "U at " << cx << "," << cy;
      ASSERT_NEAR(ours[lumaSize + chromaSize + at], theirs[lumaSize + chromaSize + at], 1) << "V at " << cx << "," << cy;
    }
  EXPECT_GT(compared, int(chromaSize / 2));
}

}  // namespace
}  // namespace velmo
