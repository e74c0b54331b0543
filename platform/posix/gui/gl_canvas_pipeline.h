#pragma once
// The GPU side of drawing the canvas: one shader program that samples a premultiplied texture,
// one vertex buffer holding a white quad and the canvas quad (the same four corners), and the
// 1 x 1 white texture that makes transparent canvas pixels show paper.

#include <array>
#include <string>

#include "model/status.h"
#include "paint/canvas_view.h"
#include "platform/posix/gui/gl_api.h"

namespace velmo {

class GlCanvasPipeline {
 public:
  GlCanvasPipeline() = default;
  GlCanvasPipeline(const GlCanvasPipeline&) = delete;
  GlCanvasPipeline& operator=(const GlCanvasPipeline&) = delete;
  ~GlCanvasPipeline() { Release(); }

  // kStatusDevice with `error` set (the compiler's or linker's log) when a shader fails.
  Status Create(std::string& error);
  void Release();
  // Draws the white quad, then `canvasTexture` over it, both on the clip-space corners (canvas
  // (0,0), (w,0), (w,h), (0,h)), blended as premultiplied colour, into whatever is bound and
  // inside the scissor box when the caller enabled one.
  void Draw(const std::array<ViewPoint, 4>& clip, GLuint canvasTexture);

 private:
  GLuint program_ = 0;
  GLuint vertexArray_ = 0;
  GLuint vertexBuffer_ = 0;
  GLuint white_ = 0;
  GLint samplerSlot_ = -1;
};

}  // namespace velmo
