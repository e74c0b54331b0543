#pragma once
// CanvasView: where the canvas sits in the window (pan, zoom, rotation, horizontal mirror).
// Canvas points are canvas pixels; screen points are the window's logical pixels.

namespace velmo {

struct ViewPoint {
  float x = 0.0f;
  float y = 0.0f;
};

inline constexpr float kMinViewZoom = 0.01f;

struct CanvasView {
  float panX = 0.0f;  // canvas point (after mirroring) at the window's logical origin
  float panY = 0.0f;
  float zoom = 1.0f;  // screen pixels per canvas pixel
  float rotation = 0.0f;  // radians; positive turns the canvas clockwise on screen (y grows down)
  bool flip = false;      // mirror horizontally about mirrorAxis
  float mirrorAxis = 0.0f;

  ViewPoint CanvasToScreen(ViewPoint canvas) const;
  ViewPoint ScreenToCanvas(ViewPoint screen) const;
  // Moves the view so the canvas follows a screen delta.
  void Pan(ViewPoint screenDelta);
  // zoom = max(0.01, zoom * factor), keeping the canvas point under `screen` fixed.
  void ZoomAround(ViewPoint screen, float factor);
  // rotation += angle (not wrapped), keeping the canvas point under `screen` fixed.
  void RotateAround(ViewPoint screen, float angle);
};

// Brings an angle into (-pi, pi].
float WrapAngle(float angle);

}  // namespace velmo
