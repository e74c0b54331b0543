/*
 * Asks the X server directly where a window stands, who manages the screen, and to move the
 * window. Each public function first gets the display and window handle through X11Of and gives up
 * with false when there is none. The move is wrapped in an X11ErrorWatch, so a refusal comes back
 * as false and is not printed.
 */
#include "platform/posix/gui/x11_placement.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include "platform/posix/gui/x11_guard.h"

namespace velmo {
namespace {

Display* X11Of(SDL_Window* window, ::Window& handle) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  handle = info.info.x11.window;
  return handle != 0 ? info.info.x11.display : nullptr;
}

}  // namespace

bool X11WithoutWindowManager(SDL_Window* window) {
  ::Window handle = 0;
  Display* display = X11Of(window, handle);
  if (display == nullptr) return false;
  XWindowAttributes root{};
  if (XGetWindowAttributes(display, DefaultRootWindow(display), &root) == 0) return false;
  // A window manager is the one client that takes the root's substructure redirect.
  return (root.all_event_masks & SubstructureRedirectMask) == 0;
}

bool X11WindowPlacement(SDL_Window* window, X11Placement& out) {
  ::Window handle = 0;
  Display* display = X11Of(window, handle);
  if (display == nullptr) return false;
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, handle, &attributes) == 0 || attributes.width < 1 || attributes.height < 1)
    return false;
  int x = 0, y = 0;
  ::Window child = 0;
  // The position in the attributes is relative to the parent, which may be a window manager's
  // frame, so the window's own corner (0, 0) is translated to root coordinates.
  if (!XTranslateCoordinates(display, handle, attributes.root, 0, 0, &x, &y, &child)) return false;
  out = X11Placement{x, y, attributes.width, attributes.height};
  return true;
}

bool X11PlaceWindow(SDL_Window* window, const X11Placement& place) {
  ::Window handle = 0;
  Display* display = X11Of(window, handle);
  // X rejects a zero size, and the unsigned casts below would turn a negative one into a huge
  // number.
  if (display == nullptr || place.width < 1 || place.height < 1) return false;
  X11ErrorWatch watch;
  watch.Begin(window);
  XMoveResizeWindow(display, handle, place.x, place.y, unsigned(place.width), unsigned(place.height));
  return watch.End() == 0;  // End waits for the server
}

}  // namespace velmo
