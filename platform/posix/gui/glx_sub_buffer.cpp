/*
 * Finds out whether GLX can copy part of a window's back buffer to the front, and does so. Init
 * looks for the extension and keeps the function with its display and window; the other calls rest
 * on that. A null function pointer means unavailable, and Copy then does nothing.
 */
#include "platform/posix/gui/glx_sub_buffer.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstring>

#include "platform/posix/gui/x11_guard.h"

namespace velmo {
namespace {

using CopySubBuffer = void (*)(Display*, XID drawable, int x, int y, int width, int height);

}  // namespace

bool GlxSubBuffer::Init(SDL_Window* window) {
  // Cleared first, so every early return below leaves the object unavailable.
  copy_ = nullptr;
  SDL_SysWMinfo info;
  // SDL checks this version before it fills the structure, so it must be set before the call.
  SDL_VERSION(&info.version);
  if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  // Looked up through SDL's loader, which asks GLX itself: nothing more to link.
  using QueryExtensions = const char* (*)(Display*, int);
  const auto query = reinterpret_cast<QueryExtensions>(SDL_GL_GetProcAddress("glXQueryExtensionsString"));
  if (query == nullptr) return false;
  const char* extensions = query(info.info.x11.display, XDefaultScreen(info.info.x11.display));
  if (extensions == nullptr) return false;
  // A whole word of the list: another extension's name may begin with this one's.
  const char* name = "GLX_MESA_copy_sub_buffer";
  const std::size_t length = std::strlen(name);
  bool listed = false;
  for (const char* at = std::strstr(extensions, name); at != nullptr && !listed; at = std::strstr(at + 1, name))
    listed = (at == extensions || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0');
  if (!listed) return false;
  // Asked for only after the list check, because a GLX loader may return a non-null pointer even
  // for functions that are not supported.
  copy_ = SDL_GL_GetProcAddress("glXCopySubBufferMESA");
  window_ = window;
  display_ = info.info.x11.display;
  drawable_ = info.info.x11.window;
  return copy_ != nullptr;
}

bool GlxSubBuffer::DrawableSize(int& width, int& height) const {
  return copy_ != nullptr && X11WindowSize(window_, width, height);
}

// x and y count from the window's bottom left, as in OpenGL.
void GlxSubBuffer::Copy(int x, int y, int width, int height) const {
  if (copy_ == nullptr || width < 1 || height < 1) return;
  reinterpret_cast<CopySubBuffer>(copy_)(static_cast<Display*>(display_), XID(drawable_), x, y, width, height);
}

}  // namespace velmo
