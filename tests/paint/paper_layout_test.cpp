/*
 * Checks, with sample sheet sizes, how ComputePaperLayout fits a camera frame of a given aspect
 * inside a sheet's usable area, including empty sheets and unknown aspect values.
 */
#include "paint/paper_layout.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

TEST(PaperLayout, PlacesTheCameraFrameOnTheSheet) {
  const PaperLayout wide = ComputePaperLayout(1920, 1080, 0);
  EXPECT_NEAR(wide.usableWidth, 1708.8f, 0.01f);
  // Filling the usable width would need a height of 1708.8 * 9 / 16 = 961.2, more than the frame
  // gets.
  EXPECT_NEAR(wide.cameraH, 826.15f, 0.05f);  // the height, not the width, limits the frame
  EXPECT_NEAR(wide.cameraW, 826.15f * 16.0f / 9.0f, 0.1f);
  EXPECT_NEAR(wide.cameraX, 225.6f, 0.1f);
  EXPECT_NEAR(wide.cameraY, 189.05f, 0.05f);

  const PaperLayout tall = ComputePaperLayout(1080, 1920, 0);
  EXPECT_NEAR(tall.cameraW / tall.cameraH, 9.0f / 16.0f, 0.001f) << "a portrait sheet turns the frame upright";

  const PaperLayout none = ComputePaperLayout(0, 1080, 0);
  EXPECT_EQ(none.cameraW, 0.0f);
  EXPECT_EQ(none.leftMargin, 0.0f);
  const PaperLayout odd = ComputePaperLayout(1920, 1080, 42);
  EXPECT_EQ(odd.cameraW, wide.cameraW) << "an unknown aspect counts as 16:9";
  const PaperLayout free = ComputePaperLayout(1920, 1080, 3);
  EXPECT_FLOAT_EQ(free.cameraW, free.usableWidth);
}

}  // namespace
}  // namespace velmo
