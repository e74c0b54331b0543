/*
 * Checks the mapping between canvas and screen: the two directions undo each other, and zooming or
 * rotating holds the cursor's point still. Zoom and angle must also stay within their limits.
 * Rotated and flipped views matter here, since a plain one would hide steps applied in the wrong
 * order.
 */
#include "paint/canvas_view.h"

#include <gtest/gtest.h>

#include <limits>

namespace velmo {
namespace {

struct ViewCase {
  float panX, panY, zoom, rotation;
  bool flip;
  float axis;
};

TEST(CanvasView, ScreenToCanvasInvertsCanvasToScreen) {
  const ViewCase cases[] = {
      {0, 0, 1, 0, false, 0},        {40, -20, 2.5f, 0.7f, false, 0},
      {-300, 80, 0.3f, -2.9f, true, 768}, {12, 34, 31, 3.1f, true, 0},
  };
  const ViewPoint points[] = {{0, 0}, {1535, 863}, {-40.5f, 700.25f}};
  for (const ViewCase& c : cases) {
    CanvasView view{c.panX, c.panY, c.zoom, c.rotation, c.flip, c.axis};
    for (ViewPoint p : points) {
      const ViewPoint back = view.ScreenToCanvas(view.CanvasToScreen(p));
      EXPECT_NEAR(back.x, p.x, 0.01f);
      EXPECT_NEAR(back.y, p.y, 0.01f);
    }
  }
}

TEST(CanvasView, ZoomAndRotateKeepThePointUnderTheCursor) {
  for (bool flip : {false, true}) {
    CanvasView view{10, 20, 1.5f, 0.4f, flip, 300};
    const ViewPoint cursor{250, 130};
    const ViewPoint before = view.ScreenToCanvas(cursor);
    // Rotation starts from the pan that the zoom left behind, so an error in either step shows in
    // the final comparison.
    view.ZoomAround(cursor, 1.7f);
    view.RotateAround(cursor, -1.1f);
    const ViewPoint after = view.ScreenToCanvas(cursor);
    EXPECT_NEAR(after.x, before.x, 0.01f) << "flip " << flip;
    EXPECT_NEAR(after.y, before.y, 0.01f) << "flip " << flip;
  }
}

TEST(CanvasView, ZoomNeverDropsBelowTheFloor) {
  CanvasView view;
  view.ZoomAround({0, 0}, 0.001f);
  EXPECT_FLOAT_EQ(view.zoom, 0.01f);
}

TEST(CanvasView, PanMovesTheCanvasWithTheDelta) {
  CanvasView view{0, 0, 2, 0.9f, false, 0};
  const ViewPoint p{100, 50};
  const ViewPoint s = view.CanvasToScreen(p);
  // The delta is in screen units: zoom 2 and the rotation must neither scale nor turn it.
  view.Pan({15, -7});
  const ViewPoint moved = view.CanvasToScreen(p);
  EXPECT_NEAR(moved.x, s.x + 15, 0.001f);
  EXPECT_NEAR(moved.y, s.y - 7, 0.001f);
}

TEST(CanvasView, WrapAngleKeepsTheHalfOpenRange) {
  // Positive pi belongs to the range and negative pi does not; 4.0 loses one turn and becomes
  // about -2.283.
  EXPECT_EQ(WrapAngle(3.1415927f), 3.1415927f);
  EXPECT_EQ(WrapAngle(4.0f), 4.0f - 6.2831855f);
  EXPECT_GT(WrapAngle(-3.1415927f), 0.0f);
  // Near 1e30 neighbouring floats lie much further apart than one turn, so subtracting turns one
  // by one would never get there.
  const float far = WrapAngle(1e30f);
  EXPECT_LE(far, 3.1415927f);
  EXPECT_GT(far, -3.1415927f);
  EXPECT_EQ(WrapAngle(std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

}  // namespace
}  // namespace velmo
