/*
 * Drives canvas zoom, fit, rotation and pan one frame at a time. Each test passes a made-up mouse
 * state to HandleCanvasNavigation, then reads the view and the request state kept in AppState.
 * Until viewManual is set, a call fits the canvas into canvasRect again; after that, zoom and pan
 * stay as they were left.
 */
#include "editor/canvas_navigation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace velmo {
namespace {

constexpr float kPi = 3.14159265f;

std::unique_ptr<AppState> ViewApp(std::int32_t w = 400, std::int32_t h = 200) {
  auto app = std::make_unique<AppState>();
  app->editor.AdoptDoc(Document(w, h));
  // The rectangle does not start at 0, 0, so its centre is 100 + 400 = 500 and 50 + 300 = 350,
  // which the fit test expects.
  app->requests.view.canvasRect = {100.0f, 50.0f, 800.0f, 600.0f};
  return app;
}

NavigationMouse At(float x, float y) {
  NavigationMouse m;
  m.x = x;
  m.y = y;
  return m;
}

TEST(CanvasNavigation, WheelZoomKeepsThePointUnderTheCursorWithinBounds) {
  auto app = ViewApp();
  // The first fit has to happen before zoom is set by hand, or it would overwrite the value.
  static_cast<void>(HandleCanvasNavigation(*app, At(0, 0)));  // fitted once
  CanvasView& view = app->View();
  view.zoom = 1.0f;
  app->requests.view.viewManual = true;
  NavigationMouse m = At(300, 200);
  const ViewPoint before = view.ScreenToCanvas({300, 200});
  m.wheel = 3.0f;
  static_cast<void>(HandleCanvasNavigation(*app, m));
  // Each wheel notch multiplies the zoom by 1.15, and 1.15 cubed is 1.520875.
  EXPECT_NEAR(view.zoom, 1.520875f, 1e-5f);
  const ViewPoint after = view.ScreenToCanvas({300, 200});
  EXPECT_NEAR(after.x, before.x, 1e-3f);
  EXPECT_NEAR(after.y, before.y, 1e-3f);

  // Zoom requests stop at the limits: a step up from 30 ends at 32 and a step down from 0.021 ends
  // at 0.02.
  view.zoom = 30.0f;
  app->requests.view.viewRequest = ViewRequest::kZoomIn;
  static_cast<void>(HandleCanvasNavigation(*app, At(0, 0)));
  EXPECT_FLOAT_EQ(view.zoom, 32.0f);
  view.zoom = 0.021f;
  app->requests.view.viewRequest = ViewRequest::kZoomOut;
  static_cast<void>(HandleCanvasNavigation(*app, At(0, 0)));
  EXPECT_FLOAT_EQ(view.zoom, 0.02f);

  const float zoom = view.zoom;
  // `m` still carries the wheel value 3, so this flag alone keeps the zoom from changing.
  m.interfaceWantsMouse = true;  // over a panel
  static_cast<void>(HandleCanvasNavigation(*app, m));
  EXPECT_FLOAT_EQ(view.zoom, zoom);
}

TEST(CanvasNavigation, TheFitSwapsWidthAndHeightWhenTheCanvasIsTurnedAQuarter) {
  auto app = ViewApp(400, 200);
  static_cast<void>(HandleCanvasNavigation(*app, At(0, 0)));
  CanvasView& view = app->View();
  EXPECT_FLOAT_EQ(view.zoom, 2.0f);  // 800 / 400 wide, 600 / 200 = 3 high
  ViewPoint centre = view.CanvasToScreen({200, 100});
  EXPECT_NEAR(centre.x, 500.0f, 1e-3f);
  EXPECT_NEAR(centre.y, 350.0f, 1e-3f);

  view.rotation = kPi / 2.0f;
  static_cast<void>(HandleCanvasNavigation(*app, At(0, 0)));
  // The smaller ratio wins: 600 / 400 = 1.5 against 800 / 200 = 4.
  EXPECT_NEAR(view.zoom, 1.5f, 1e-4f);  // turned, the 400-pixel side stands in the 600-pixel height
  centre = view.CanvasToScreen({200, 100});
  EXPECT_NEAR(centre.x, 500.0f, 1e-2f);
  EXPECT_NEAR(centre.y, 350.0f, 1e-2f);
}

TEST(CanvasNavigation, RotationStepsWrapAndTheMiddleButtonPansWithAnyTool) {
  auto app = ViewApp();
  app->requests.view.rotateSteps = 17;
  static_cast<void>(HandleCanvasNavigation(*app, At(0, 0)));
  // A step is pi / 16, so 17 steps make 17/16 pi, which wraps by a full turn to -15/16 pi.
  EXPECT_NEAR(app->View().rotation, -15.0f / 16.0f * kPi, 1e-5f);
  EXPECT_TRUE(app->requests.view.viewManual);

  NavigationMouse press = At(300, 300);
  // `clicked` marks the frame of the press and `down` each frame the button is held. The drag
  // below sets only `down`, the release neither.
  press.clicked[2] = press.down[2] = true;
  static_cast<void>(HandleCanvasNavigation(*app, press));
  ASSERT_TRUE(app->requests.view.panActive);
  const float panX = app->View().panX;
  NavigationMouse drag = At(2000, 300);  // far outside the canvas: the pan goes on
  drag.down[2] = true;
  drag.dx = 10.0f;
  static_cast<void>(HandleCanvasNavigation(*app, drag));
  EXPECT_NE(app->View().panX, panX);
  NavigationMouse release = At(2000, 300);
  static_cast<void>(HandleCanvasNavigation(*app, release));
  EXPECT_FALSE(app->requests.view.panActive) << "released outside the canvas, the pan ends";

  app->requests.view.viewRequest = ViewRequest::kFit;
  app->requests.view.resetRotationRequested = true;
  static_cast<void>(HandleCanvasNavigation(*app, At(0, 0)));
  EXPECT_FLOAT_EQ(app->View().rotation, 0.0f);
}

TEST(CanvasNavigation, ThePanToolPansWithTheLeftButtonAndShowsTheHand) {
  auto app = ViewApp();
  app->requests.tool.activeTool = Tool::kPan;
  NavigationMouse press = At(300, 300);
  press.clicked[0] = press.down[0] = true;
  EXPECT_TRUE(HandleCanvasNavigation(*app, press));
  EXPECT_TRUE(app->requests.view.panActive);
  EXPECT_EQ(app->requests.view.panButton, 0);
  app->requests.tool.activeTool = Tool::kBrush;
  // The result tells whether the hand is shown. With the brush active and no button down, it is
  // not.
  EXPECT_FALSE(HandleCanvasNavigation(*app, At(300, 300)));
}

}  // namespace
}  // namespace velmo
