#pragma once
// One pen, touch or mouse sample as the window delivers it. Every source becomes this record, so
// gestures and stroke input never see which system or device produced it.

#include <cstdint>

namespace velmo {

enum class PointerKind : std::uint8_t { kDown = 0, kMove = 1, kUp = 2, kCancel = 3 };
enum class PointerSource : std::uint8_t { kMouse = 0, kPen = 1, kTouch = 2 };

struct PointerEvent {
  PointerKind kind = PointerKind::kMove;
  PointerSource source = PointerSource::kMouse;
  std::uint32_t id = 0;    // the system's pointer id for pens and touches; 0 for the mouse
  float x = 0.0f;          // client area, logical pixels (physical pixels / the window's scale)
  float y = 0.0f;
  float pressure = 1.0f;   // 0..1; 1 when the device reports none, 0 for a pen out of contact
  float tiltX = 0.0f;      // radians; 0 when the device reports none
  float tiltY = 0.0f;
  bool eraser = false;     // the pen's eraser end or inverted tip
  double time = 0.0;       // seconds on NowSeconds()'s clock
};

// Seconds on the program's monotonic clock; the epoch is arbitrary but fixed for the process.
double NowSeconds();

}  // namespace velmo
