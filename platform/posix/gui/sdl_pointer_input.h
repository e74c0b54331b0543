#pragma once
// SDL mouse and finger events as PointerEvents. SDL2 has no pen API: on X11 and Wayland a pen
// arrives as the mouse (no pressure) or, on touch screens with a stylus, as a finger.

#include <SDL.h>

#include "platform/pointer_event.h"

namespace velmo {

// How the window's coordinates become logical pixels at the moment of the event.
struct PointerMapping {
  float windowToLogical = 1.0f;  // SDL window units -> logical pixels (pixel density / scale)
  float logicalWidth = 0.0f;     // the client area in logical pixels, for normalised fingers
  float logicalHeight = 0.0f;
};

// Fills `out` from a mouse or finger event and answers true; false for anything that is no
// canvas input: buttons other than the left one, the wheel, and mouse events SDL made up from
// touches (the touches themselves arrive as fingers). `now` is NowSeconds() at delivery; the
// event's own millisecond stamp back-dates it, so queued samples keep their spacing.
bool PointerFromSdlEvent(const SDL_Event& event, const PointerMapping& mapping, double now,
                         PointerEvent& out);

}  // namespace velmo
