/*
 * Fetches a window's contents from the X server as an XImage and converts each pixel, through the
 * image's colour masks, to 8-bit RGBA.
 */
#include "tests/platform/posix/gui/window_pixels.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xutil.h>

namespace velmo {
namespace {

std::uint8_t Channel(unsigned long pixel, unsigned long mask) {
  // An empty mask has no set bit to end the loop below.
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1ul) == 0) ++shift;
  const unsigned long max = mask >> shift;
  // With mask 0xF800, shift is 11 and max 31, so a field of 16 gives 16 * 255 / 31 = 131.
  return std::uint8_t(((pixel & mask) >> shift) * 255ul / max);
}

}  // namespace

bool ReadWindowFromServer(SDL_Window* window, Image& out) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  Display* display = info.info.x11.display;
  // Waits until the server has handled requests already issued on this connection; False keeps
  // queued events for SDL.
  XSync(display, False);
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, info.info.x11.window, &attributes) == 0) return false;
  XImage* image = XGetImage(display, info.info.x11.window, 0, 0, unsigned(attributes.width), unsigned(attributes.height),
                            AllPlanes, ZPixmap);
  if (image == nullptr) return false;
  // A failed resize skips the copy but still reaches XDestroyImage.
  bool ok = out.Resize(attributes.width, attributes.height) == kOk;
  for (int y = 0; ok && y < attributes.height; ++y)
    for (int x = 0; x < attributes.width; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      out.SetPixel(x, y, PackRgba(Channel(p, image->red_mask), Channel(p, image->green_mask), Channel(p, image->blue_mask), 255));
    }
  XDestroyImage(image);
  return ok;
}

}  // namespace velmo
