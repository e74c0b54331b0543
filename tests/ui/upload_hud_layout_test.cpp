// The F10 upload readout against the chrome around it: at the window sizes and interface scales
// people use, it stays inside the canvas hole and clear of the transport's frame counter.
#include <gtest/gtest.h>

#include "app/upload_hud.h"
#include "ui/chrome_layout.h"

namespace velmo {
namespace {

bool Overlap(const FloatRect& a, const FloatRect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

TEST(UploadHud, StaysInTheHoleClearOfTheFrameCounter) {
  // 1280 x 800 and 1600 x 1000, at scale 1 and 1.5 (the layout is in logical pixels).
  const float sizes[][2] = {{1280, 800}, {1600, 1000}, {853, 533}, {1067, 667}};
  for (const auto& size : sizes) {
    ChromeInputs in;
    in.width = size[0];
    in.height = size[1];
    in.menuHeight = 21.0f;
    in.leftDock = in.rightDock = kDockOpenWidth;
    const ChromeLayout layout = ComputeChromeLayout(in);
    const FloatRect& hole = layout.rects[kRectHole];
    const FloatRect& transport = layout.rects[kRectTransport];
    const FloatRect counter{transport.x, transport.y, 140.0f, transport.height};  // "frame 001 / 024"
    const FloatRect hud = UploadHudBox(hole, 120.0f, 17.0f);
    EXPECT_FALSE(Overlap(hud, counter)) << size[0] << " x " << size[1];
    EXPECT_GE(hud.x, hole.x);
    EXPECT_GE(hud.y, hole.y);
    EXPECT_LE(hud.y + hud.height, hole.y + hole.height) << size[0] << " x " << size[1];
  }
}

TEST(UploadHud, Text) {
  EXPECT_EQ(UploadHudText(512), "upload 512 B");
  EXPECT_EQ(UploadHudText(2048), "upload 2.0 KB");
  EXPECT_EQ(UploadHudText(1572864), "upload 1.50 MB");
}

}  // namespace
}  // namespace velmo
