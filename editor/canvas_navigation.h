#pragma once
// Moving the canvas view once a frame: wheel zoom about the cursor, panning with the middle
// button or the pan tool, the view requests of the toolbar, menus and shortcuts, and, until the
// user places the view, a fit of the (possibly rotated) canvas into the canvas area.
// The mouse arrives as plain numbers, so the rules are tested without a window.

#include "editor/app_state.h"

namespace velmo {

inline constexpr float kWheelZoomStep = 1.15f;
inline constexpr float kZoomOutStep = 0.86956525f;  // 1 / 1.15
inline constexpr float kMinNavigationZoom = 0.02f;
inline constexpr float kMaxNavigationZoom = 32.0f;
inline constexpr float kRotationStep = 0.19634955f;  // pi / 16

// The interface library's mouse this frame, in logical window pixels.
struct NavigationMouse {
  float x = 0.0f, y = 0.0f;
  float dx = 0.0f, dy = 0.0f;  // movement since the last frame
  float wheel = 0.0f;          // notches, fractional allowed
  bool down[3] = {false, false, false};     // left, right, middle held
  bool clicked[3] = {false, false, false};  // pressed this frame
  bool interfaceWantsMouse = false;
};

// Returns whether the pan tool's hand cursor should show.
bool HandleCanvasNavigation(AppState& app, const NavigationMouse& mouse);

}  // namespace velmo
