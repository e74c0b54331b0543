/*
 * Checks where CanvasQuadClip puts the four canvas corners in clip space, where x runs from -1 at
 * the left to 1 at the right and y from 1 at the top to -1 at the bottom. Unmoved, corner (100,
 * 50) in a 400 x 200 back buffer gives x = 2 * 100 / 400 - 1 = -0.5 and y = 1 - 2 * 50 / 200 =
 * 0.5.
 */
#include "platform/canvas_quad.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

constexpr float kEps = 1e-5f;

TEST(CanvasQuad, MapsCanvasCornersToClipSpace) {
  struct Case {
    const char* name;
    CanvasView view;
    float scale;
    ViewPoint corners[4];  // canvas (0,0), (w,0), (w,h), (0,h) of a 100 x 50 canvas
  };
  // Back buffer 400 x 200 physical pixels throughout.
  CanvasView identity;
  CanvasView moved;
  moved.panX = -100.0f;  // canvas origin at logical (100, 50)
  moved.panY = -50.0f;
  CanvasView zoomed;
  zoomed.zoom = 2.0f;
  CanvasView flipped;
  flipped.flip = true;
  // The axis is the middle of the 100-wide canvas, so x = 0 and x = 100 trade places: the quad
  // covers the same area with its corners swapped.
  flipped.mirrorAxis = 50.0f;
  const Case kCases[] = {
      {"identity: top-left corner of the back buffer", identity, 1.0f,
       {{-1.0f, 1.0f}, {-0.5f, 1.0f}, {-0.5f, 0.5f}, {-1.0f, 0.5f}}},
      {"pan", moved, 1.0f, {{-0.5f, 0.5f}, {0.0f, 0.5f}, {0.0f, 0.0f}, {-0.5f, 0.0f}}},
      {"scale 2 doubles the footprint", identity, 2.0f,
       {{-1.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, 0.0f}, {-1.0f, 0.0f}}},
      {"zoom 2 likewise", zoomed, 1.0f, {{-1.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, 0.0f}, {-1.0f, 0.0f}}},
      {"flip swaps left and right", flipped, 1.0f,
       {{-0.5f, 1.0f}, {-1.0f, 1.0f}, {-1.0f, 0.5f}, {-0.5f, 0.5f}}},
      {"a bad scale counts as 1", identity, 0.0f,
       {{-1.0f, 1.0f}, {-0.5f, 1.0f}, {-0.5f, 0.5f}, {-1.0f, 0.5f}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto clip = CanvasQuadClip(c.view, 100, 50, 400, 200, c.scale);
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(clip[i].x, c.corners[i].x, kEps) << "corner " << i;
      EXPECT_NEAR(clip[i].y, c.corners[i].y, kEps) << "corner " << i;
    }
  }
}

}  // namespace
}  // namespace velmo
