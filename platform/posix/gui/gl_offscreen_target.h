#pragma once
// The framebuffer every frame is drawn into. Drawing off screen and blitting at Present keeps
// ReadBackbuffer independent of the window system: a hidden window, a window under another one
// and one on a virtual display all read back exactly what was drawn.

#include <cstdint>
#include <string>

#include "model/image.h"
#include "model/pixel_rect.h"
#include "model/status.h"
#include "platform/posix/gui/gl_api.h"

namespace velmo {

class GlOffscreenTarget {
 public:
  GlOffscreenTarget() = default;
  GlOffscreenTarget(const GlOffscreenTarget&) = delete;
  GlOffscreenTarget& operator=(const GlOffscreenTarget&) = delete;
  ~GlOffscreenTarget() { Release(); }

  // An RGBA8 colour target of the size (old one released first). kStatusDevice with `error` set
  // when the framebuffer is incomplete; nothing is left bound to it then.
  Status Create(std::int32_t width, std::int32_t height, std::string& error);
  // Needs the context current; safe to call twice.
  void Release();
  // Draws go to the target from here on, with one viewport over all of it.
  void Bind() const;
  // Copies the target onto the window's default framebuffer, pixel for pixel.
  void BlitToWindow() const;
  // The same for one rectangle (origin top left, inclusive).
  void BlitToWindow(const PixelRect& rect) const;
  // The target top row first, alpha forced to 255 (the window shows no transparency).
  Status Read(Image& out) const;

  // Exchanges contents, so a replacement can be made before the old target is given up.
  void Swap(GlOffscreenTarget& other);

  bool Valid() const { return framebuffer_ != 0; }
  std::int32_t Width() const { return width_; }
  std::int32_t Height() const { return height_; }

 private:
  GLuint framebuffer_ = 0;
  GLuint colour_ = 0;  // renderbuffer
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
};

}  // namespace velmo
