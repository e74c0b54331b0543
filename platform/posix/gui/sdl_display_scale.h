#pragma once
// The interface scale of an SDL window. Two cases: systems that scale windows themselves
// (Wayland, macOS) give the window more drawable pixels than window units, and that ratio is
// the scale; X11 gives one pixel per unit and a DPI measured from the monitor's millimetres,
// which is noisy, so it is snapped to the steps a desktop offers (100 %, 125 %, 150 % ...).

struct SDL_Window;

namespace velmo {

// A measured DPI as the nearest multiple of 24 (a quarter of 96), never below 96; implausible
// values (none, below 48, above 960) count as 96.
float SnapMeasuredDpi(float dpi);

// Drawable pixels per window unit (1 on X11).
float PixelDensity(SDL_Window* window);

// The window's interface scale: UiScaleOverride of its display's DPI.
float WindowUiScale(SDL_Window* window);

}  // namespace velmo
