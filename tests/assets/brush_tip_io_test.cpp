/*
 * Checks how PNG pixels turn into brush tip texels by writing small images to a temporary folder
 * and opening them again. Opaque images are read by brightness, others by alpha.
 */
#include "assets/brush_tip_io.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "io/png_io.h"

namespace velmo {
namespace {

namespace fs = std::filesystem;

// The clock ticks in the name keep repeated runs from meeting in one folder.
fs::path ScratchDir(const char* name) {
  const fs::path dir = fs::temp_directory_path() /
                       (std::string("velmo_tip_") + name + "_" +
                        std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  fs::create_directories(dir);
  return dir;
}

TEST(BrushTipPng, OpaqueTipsReadByBrightnessOthersByAlpha) {
  const fs::path dir = ScratchDir("tip");
  BrushTip tip{3, 2, {0, 128, 255, 1, 2, 3}};
  ASSERT_EQ(SaveBrushTipPng(tip, (dir / "t.png").string()), kOk);
  BrushTip back;
  ASSERT_EQ(OpenBrushTipPng((dir / "t.png").string(), back), kOk);
  EXPECT_EQ(back.width, 3);
  EXPECT_EQ(back.height, 2);
  EXPECT_EQ(back.texels, tip.texels);  // grey luminance of (t, t, t) is t
  EXPECT_EQ(SaveBrushTipPng(BrushTip{}, (dir / "e.png").string()), kStatusInvalid);

  Image withAlpha(2, 1);
  withAlpha.SetPixel(0, 0, PackRgba(0, 0, 0, 255));
  // One pixel below full alpha switches the whole image to alpha: the opaque black pixel reads as
  // 255, where brightness would give 0, and this one as 40.
  withAlpha.SetPixel(1, 0, PackRgba(10, 10, 10, 40));
  ASSERT_EQ(SavePng((dir / "a.png").string(), withAlpha), kOk);
  ASSERT_EQ(OpenBrushTipPng((dir / "a.png").string(), back), kOk);
  EXPECT_EQ(back.texels, (std::vector<std::uint8_t>{255, 40}));
  // A failed open must leave the caller's tip as it was.
  BrushTip keep = back;
  EXPECT_NE(OpenBrushTipPng((dir / "none.png").string(), back), kOk);
  EXPECT_EQ(back.texels, keep.texels);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace velmo
