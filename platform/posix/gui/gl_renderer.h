#pragma once
// The Linux renderer: an OpenGL 3.3 core context on the SDL window. Everything is drawn into an
// offscreen framebuffer the size of the drawable, which Present copies to the window. That
// framebuffer keeps the last frame, so a partial frame clears and draws only its rectangles and,
// where GLX can show part of a window, sends only those to the server.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/posix/gui/gl_canvas_pipeline.h"
#include "platform/posix/gui/gl_interface_pass.h"
#include "platform/posix/gui/gl_offscreen_target.h"
#include "platform/posix/gui/glx_sub_buffer.h"
#include "platform/partial_present.h"
#include "platform/renderer.h"

struct SDL_Window;

namespace velmo {

class GlRenderer final : public Renderer {
 public:
  GlRenderer() = default;
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;
  // Must run before the window is destroyed: the context belongs to it.
  ~GlRenderer() override;

  Status Init(void* nativeWindow, std::int32_t width, std::int32_t height) override;
  void Resize(std::int32_t width, std::int32_t height) override;
  void BeginFrame(float r, float g, float b, float a) override;
  bool KeepsFrames() const override { return true; }
  void BeginPartialFrame(float r, float g, float b, float a, const std::vector<PixelRect>& rects) override;
  Status DrawCanvas(const Image& canvas, const CanvasView& view, const PixelRect* dirty) override;
  void DrawInterface() override;
  void Present(bool vsync) override;
  TextureHandle CreateTexture(const Image& image) override;
  void UpdateTexture(TextureHandle texture, const Image& image) override;
  void ReleaseTexture(TextureHandle texture) override;
  const char* Name() const override { return "OpenGL"; }
  Status ReadBackbuffer(Image& out) override;
  void SetScale(float scale) override { scale_ = scale > 0.0f ? scale : 1.0f; }
  std::size_t UploadedBytes() const override { return uploadedBytes_; }
  const char* LastError() const override { return lastError_.c_str(); }

 private:
  Status Fail(const std::string& what);
  // Makes this renderer's context current; false without one.
  bool MakeCurrent() const;
  // Shows this frame's damage alone; false when it must be shown whole instead (the drawable
  // is not the target's size, or the server refused a copy, which ends partial presents).
  bool PresentDamage();
  // Enables the scissor test on a rectangle of the target (origin top left).
  void ScissorTo(const PixelRect& rect) const;

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;  // SDL_GLContext
  GlOffscreenTarget target_;
  GlCanvasPipeline pipeline_;
  GLuint canvasTexture_ = 0;
  std::int32_t canvasWidth_ = 0;
  std::int32_t canvasHeight_ = 0;
  float scale_ = 1.0f;
  int swapInterval_ = -1;  // what was last asked of SDL; -1 before the first Present
  std::size_t uploadedBytes_ = 0;
  bool partial_ = false;             // this frame draws only its damage
  // Frames still to be shown whole after a size change: a software driver may keep the window's
  // old size until a swap, so the first whole frame after it can land in a buffer of the old
  // size, and the copies of damage that follow would leave the rest of the window stale.
  int wholePresents_ = 0;
  std::vector<PixelRect> damage_;    // within the target
  InterfacePass pass_;
  GlxSubBuffer subBuffer_;           // unavailable: partial frames are swapped whole
  std::vector<PresentCopy> copies_;  // reused between frames
  std::string lastError_;
};

}  // namespace velmo
