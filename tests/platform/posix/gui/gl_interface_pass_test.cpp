// The clip rectangles a partial frame hands the OpenGL back end: for every scale, the scissor
// box the back end computes from them is exactly the box asked for, not a pixel more or less.
#include "platform/posix/gui/gl_interface_pass.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

TEST(GlInterfacePass, EveryBoxComesBackExactlyAtEveryScale) {
  constexpr std::int32_t kHeight = 1200;
  const PixelRect boxes[] = {{0, 0, 0, 0}, {0, 0, 1599, 1199}, {17, 3, 18, 1199}, {1598, 1198, 1599, 1199},
                             {333, 777, 1001, 779}, {5, 600, 1500, 600}};
  for (const float scale : {1.0f, 1.25f, 1.5f, 1.75f, 2.0f, 2.5f, 3.0f}) {
    for (const ImVec2 origin : {ImVec2(0, 0), ImVec2(-37.5f, 12.25f)}) {
      for (const PixelRect& box : boxes) {
        const PixelRect back =
            GlScissorBox(GlClipRectFor(box, origin, ImVec2(scale, scale), kHeight), origin, ImVec2(scale, scale), kHeight);
        EXPECT_TRUE(back.x0 == box.x0 && back.y0 == box.y0 && back.x1 == box.x1 && back.y1 == box.y1)
            << "scale " << scale << " box " << box.x0 << "," << box.y0 << "-" << box.x1 << "," << box.y1 << " came back "
            << back.x0 << "," << back.y0 << "-" << back.x1 << "," << back.y1;
      }
    }
  }
}

TEST(GlInterfacePass, TheScissorBoxIsTheBackEndsTruncatedOne) {
  // Logical (10.6, 20) to (110.2, 220.9) at scale 1 in a 600-high framebuffer: the back end sets
  // x 10, width int(99.6) = 99, from the bottom int(600 - 220.9) = 379, height int(200.9) = 200.
  const PixelRect box = GlScissorBox(ImVec4(10.6f, 20.0f, 110.2f, 220.9f), ImVec2(0, 0), ImVec2(1, 1), 600);
  EXPECT_EQ(box.x0, 10);
  EXPECT_EQ(box.x1, 108);
  EXPECT_EQ(box.y1, 600 - 379 - 1);
  EXPECT_EQ(box.y0, 600 - 379 - 200);
  EXPECT_TRUE(GlScissorBox(ImVec4(50, 50, 50, 80), ImVec2(0, 0), ImVec2(1, 1), 600).Empty());
}

}  // namespace
}  // namespace velmo
