#pragma once
// Shows parts of an SDL window's OpenGL back buffer, where the X server's GLX offers
// GLX_MESA_copy_sub_buffer (Mesa's drivers do, the software one included): a partial frame then
// sends only its rectangles to the server instead of the whole window. Kept free of our own
// headers: Xlib's macros (Status, Window) would clash with our names.

struct SDL_Window;

namespace velmo {

class GlxSubBuffer {
 public:
  // False when the window is not on X11 or its GLX lacks the extension: whole frames are swapped.
  bool Init(SDL_Window* window);
  bool Available() const { return copy_ != nullptr; }
  // After the server refused a copy: whole frames from now on.
  void Disable() { copy_ = nullptr; }
  // The window's drawable as the X server has it; false when it would not say.
  bool DrawableSize(int& width, int& height) const;
  // Copies a rectangle of the back buffer (OpenGL's coordinates: origin at the bottom left) to
  // the window. The back buffer keeps its pixels.
  void Copy(int x, int y, int width, int height) const;

 private:
  void* copy_ = nullptr;  // glXCopySubBufferMESA
  SDL_Window* window_ = nullptr;
  void* display_ = nullptr;
  unsigned long drawable_ = 0;
};

}  // namespace velmo
