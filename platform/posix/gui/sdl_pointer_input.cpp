#include "platform/posix/gui/sdl_pointer_input.h"

namespace velmo {
namespace {

// Seconds since the event was queued, from SDL's millisecond ticks (never negative).
double AgeOf(Uint32 timestamp) {
  const Uint32 ticks = SDL_GetTicks();
  return SDL_TICKS_PASSED(ticks, timestamp) ? double(ticks - timestamp) * 0.001 : 0.0;
}

PointerEvent MouseEvent(PointerKind kind, Sint32 x, Sint32 y, const PointerMapping& mapping,
                        double time) {
  PointerEvent e;
  e.kind = kind;
  e.source = PointerSource::kMouse;
  e.id = 0;
  e.x = float(x) * mapping.windowToLogical;
  e.y = float(y) * mapping.windowToLogical;
  e.pressure = 1.0f;  // a mouse reports none
  e.time = time;
  return e;
}

}  // namespace

bool PointerFromSdlEvent(const SDL_Event& event, const PointerMapping& mapping, double now,
                         PointerEvent& out) {
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const SDL_MouseButtonEvent& b = event.button;
      if (b.which == SDL_TOUCH_MOUSEID || b.button != SDL_BUTTON_LEFT) return false;
      const PointerKind kind = event.type == SDL_MOUSEBUTTONDOWN ? PointerKind::kDown : PointerKind::kUp;
      out = MouseEvent(kind, b.x, b.y, mapping, now - AgeOf(b.timestamp));
      return true;
    }
    case SDL_MOUSEMOTION: {
      const SDL_MouseMotionEvent& m = event.motion;
      if (m.which == SDL_TOUCH_MOUSEID) return false;
      out = MouseEvent(PointerKind::kMove, m.x, m.y, mapping, now - AgeOf(m.timestamp));
      return true;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      const SDL_TouchFingerEvent& f = event.tfinger;
      if (f.touchId == SDL_MOUSE_TOUCHID) return false;  // the mouse pretending to be a finger
      PointerEvent e;
      e.kind = event.type == SDL_FINGERDOWN   ? PointerKind::kDown
               : event.type == SDL_FINGERUP ? PointerKind::kUp
                                            : PointerKind::kMove;
      e.source = PointerSource::kTouch;
      // Finger ids are unique among the fingers down at one time, which is all gestures need.
      e.id = static_cast<std::uint32_t>(f.fingerId);
      // Fingers come normalised to the window, 0..1 on each axis.
      e.x = f.x * mapping.logicalWidth;
      e.y = f.y * mapping.logicalHeight;
      // Screens that measure no pressure report 0 or 1; 0 would read as a lifted pen.
      e.pressure = f.pressure > 0.0f ? (f.pressure < 1.0f ? f.pressure : 1.0f) : 1.0f;
      e.time = now - AgeOf(f.timestamp);
      out = e;
      return true;
    }
    default:
      return false;
  }
}

}  // namespace velmo
