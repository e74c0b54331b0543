/*
 * Applies a frame's mouse input and pending requests to the CanvasView in a fixed order: wheel,
 * pan, view request, rotation, explicit pan, flip, and last the fit. Placing the view sets
 * viewManual and kFit clears it; while it is clear the fit is worked out anew each frame, so it
 * follows the area and the canvas size. Requests are reset as they are served, and the result is
 * copied to the shown fields at the end.
 */
#include "editor/canvas_navigation.h"

#include <numbers>
#include <algorithm>
#include <cmath>

namespace velmo {
namespace {


float ClampZoom(float z) { return std::clamp(z, kMinNavigationZoom, kMaxNavigationZoom); }

// ZoomAround takes a factor, so the wanted zoom is divided by the current one; a zoom of zero is
// left alone to avoid that division.
void ZoomTo(CanvasView& view, ViewPoint about, float zoom) {
  if (view.zoom > 0.0f) view.ZoomAround(about, zoom / view.zoom);
}

}  // namespace

bool HandleCanvasNavigation(AppState& app, const NavigationMouse& mouse) {
  ViewState& v = app.requests.view;
  CanvasView& view = v.canvasView;
  const FloatRect& rect = v.canvasRect;
  const float w = float(app.editor.document.width), h = float(app.editor.document.height);
  const bool hovered = !mouse.interfaceWantsMouse && mouse.x >= rect.x && mouse.x < rect.x + rect.width &&
                       mouse.y >= rect.y && mouse.y < rect.y + rect.height;
  const bool panTool = app.requests.tool.activeTool == Tool::kPan;

  if (hovered && mouse.wheel != 0.0f) {
    // Two notches up from 1.0 give 1.15 * 1.15 = 1.3225; negative notches shrink by the same
    // ratio.
    ZoomTo(view, {mouse.x, mouse.y}, ClampZoom(std::pow(kWheelZoomStep, mouse.wheel) * view.zoom));
    v.viewManual = true;
  }

  // A running pan ignores hovered, so it goes on outside the canvas area until its own button is
  // released.
  if (v.panActive) {
    const int button = std::clamp(v.panButton, 0, 2);
    if (!mouse.down[button]) v.panActive = false;
    else if (mouse.dx != 0.0f || mouse.dy != 0.0f) view.Pan({mouse.dx, mouse.dy});
  } else if (hovered && (mouse.clicked[2] || (panTool && mouse.clicked[0]))) {
    v.panActive = true;
    // The button is remembered because either may start a pan; the middle one wins when both go
    // down together.
    v.panButton = mouse.clicked[2] ? 2 : 0;
    v.viewManual = true;
  }

  const ViewPoint centre{rect.x + rect.width / 2.0f, rect.y + rect.height / 2.0f};
  switch (v.viewRequest) {
    case ViewRequest::kNone: break;
    case ViewRequest::kFit: v.viewManual = false; break;
    case ViewRequest::kActualSize:
      ZoomTo(view, centre, 1.0f);
      v.viewManual = true;
      break;
    case ViewRequest::kZoomIn:
      ZoomTo(view, centre, ClampZoom(view.zoom * kWheelZoomStep));
      v.viewManual = true;
      break;
    case ViewRequest::kZoomOut:
    default:  // any later request zooms out too
      ZoomTo(view, centre, ClampZoom(view.zoom * kZoomOutStep));
      v.viewManual = true;
      break;
  }
  v.viewRequest = ViewRequest::kNone;

  if (v.resetRotationRequested || v.rotateSteps != 0) {
    if (v.resetRotationRequested) {
      view.RotateAround(centre, -view.rotation);
    } else {
      view.RotateAround(centre, float(v.rotateSteps) * kRotationStep);
      // Steps past half a turn wrap round: 17 pi / 16 becomes -15 pi / 16.
      if (view.rotation > std::numbers::pi_v<float>) view.rotation -= 2.0f * std::numbers::pi_v<float>;
      if (view.rotation <= -std::numbers::pi_v<float>) view.rotation += 2.0f * std::numbers::pi_v<float>;
    }
    v.resetRotationRequested = false;
    v.rotateSteps = 0;
    v.viewManual = true;
  }
  if (v.setPanRequested) {
    v.setPanRequested = false;
    view.panX = v.setPanX;
    view.panY = v.setPanY;
    v.viewManual = true;
  }
  if (v.flipRequested) {
    v.flipRequested = false;
    view.flip = !view.flip;
  }

  if (!v.viewManual && rect.width > 0.0f && rect.height > 0.0f && w > 0.0f && h > 0.0f) {
    // The rotated canvas's bounding box fitted into the area, its centre on the area's centre.
    const float r = view.rotation;
    const float ac = std::fabs(std::cos(r)), as = std::fabs(std::sin(r));
    // A 1920 x 1080 canvas in an 800 x 600 area gets min(0.556, 0.417) = 0.417 upright, and
    // min(0.3125, 0.741) = 0.3125 after a quarter turn.
    view.zoom = std::max(kMinViewZoom, std::min(rect.height / (ac * h + as * w), rect.width / (as * h + ac * w)));
    const float c = std::cos(-r), s = std::sin(-r);
    // Turning the area's centre back by the rotation and dividing by the zoom gives its offset in
    // canvas units; the pan is what is left to reach the canvas centre.
    view.panX = w / 2.0f - (c * centre.x - s * centre.y) / view.zoom;
    view.panY = h / 2.0f - (c * centre.y + s * centre.x) / view.zoom;
  }

  view.mirrorAxis = w / 2.0f;
  v.shownFlip = view.flip;
  v.shownZoom = view.zoom;
  v.shownRotation = view.rotation;
  v.shownPanX = view.panX;
  v.shownPanY = view.panY;
  return panTool && (hovered || v.panActive);
}

}  // namespace velmo
