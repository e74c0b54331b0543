/*
 * Derives a window's interface scale from its drawable-to-window width ratio when that is clearly
 * above 1, otherwise from the display's snapped horizontal DPI.
 */
#include "platform/posix/gui/sdl_display_scale.h"

#include <SDL.h>

#include <cmath>

#include "platform/ui_scale.h"
#include "platform/window.h"

namespace velmo {

float SnapMeasuredDpi(float dpi) {
  // Negating the range test sends NaN to the base as well.
  if (!(dpi >= 48.0f && dpi <= 960.0f)) return kBaseDpi;
  // 110 / 24 is about 4.58, rounds to 5 and gives 120.
  const float snapped = std::round(dpi / 24.0f) * 24.0f;
  return snapped < kBaseDpi ? kBaseDpi : snapped;
}

float PixelDensity(SDL_Window* window) {
  int windowWidth = 0, windowHeight = 0, drawableWidth = 0, drawableHeight = 0;
  SDL_GetWindowSize(window, &windowWidth, &windowHeight);
  SDL_GL_GetDrawableSize(window, &drawableWidth, &drawableHeight);
  if (windowWidth <= 0 || drawableWidth <= 0) return 1.0f;
  return float(drawableWidth) / float(windowWidth);
}

float WindowUiScale(SDL_Window* window) {
  const float density = PixelDensity(window);
  if (density > 1.01f) return UiScaleOverride(kBaseDpi * density);
  float dpi = 0.0f;
  const int display = SDL_GetWindowDisplayIndex(window);
  // Zero is below SnapMeasuredDpi's range, so a failed query ends as kBaseDpi.
  if (display < 0 || SDL_GetDisplayDPI(display, nullptr, &dpi, nullptr) != 0) dpi = 0.0f;
  return UiScaleOverride(SnapMeasuredDpi(dpi));
}

}  // namespace velmo
