#pragma once
// The graphics device behind the window, seen by the shell only through this interface
// (OpenGL 3.3 on Linux, Direct3D 11 on Windows). Each frame it clears the back buffer, draws the
// composited canvas as one textured quad placed by the CanvasView over a white quad of the same
// shape, lets the interface library draw on top, and presents. It also makes textures for the
// interface and reads the back buffer back for screenshots. Pixels handed to it are RGBA,
// 8 bits a channel, premultiplied, rows top to bottom.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "model/image.h"
#include "model/pixel_rect.h"
#include "model/status.h"
#include "paint/canvas_view.h"

namespace velmo {

// What the interface library draws a texture by (ImTextureID); 0 is none.
using TextureHandle = std::uintptr_t;

class Renderer {
 public:
  virtual ~Renderer() = default;
  // kStatusInvalid for a missing window or a size below 1; kStatusDevice when the device
  // cannot be made (LastError() then says why).
  virtual Status Init(void* nativeWindow, std::int32_t width, std::int32_t height) = 0;
  // Ignored for a size below 1 or the current size.
  virtual void Resize(std::int32_t width, std::int32_t height) = 0;
  // Binds the back buffer, covers it with one viewport and clears it to the colour.
  virtual void BeginFrame(float r, float g, float b, float a) = 0;
  // Whether the last frame's pixels stay in the renderer's own target, so that a frame may
  // redraw only what changed (BeginPartialFrame).
  virtual bool KeepsFrames() const { return false; }
  // Like BeginFrame, for a frame that changes only `rects` (physical pixels, origin top left,
  // not overlapping): its clearing, drawing and presenting stay inside them, and every other
  // pixel keeps the last frame's. A renderer that does not keep its frames draws all of it.
  virtual void BeginPartialFrame(float r, float g, float b, float a, const std::vector<PixelRect>& rects) {
    static_cast<void>(rects);
    BeginFrame(r, g, b, a);
  }
  // Draws the canvas placed by `view` (logical pixels; the renderer applies its scale). Only the
  // `dirty` rectangle of the image is uploaded when one is given and the texture already holds
  // the rest; null means nothing changed since the last call. kStatusInvalid for an empty
  // image, kStatusDevice without a device.
  virtual Status DrawCanvas(const Image& canvas, const CanvasView& view, const PixelRect* dirty) = 0;
  // Draws the interface library's draw data for this frame over everything else.
  virtual void DrawInterface() = 0;
  virtual void Present(bool vsync) = 0;
  virtual TextureHandle CreateTexture(const Image& image) = 0;
  // The image must have the texture's size.
  virtual void UpdateTexture(TextureHandle texture, const Image& image) = 0;
  virtual void ReleaseTexture(TextureHandle texture) = 0;
  virtual const char* Name() const = 0;
  // The back buffer as drawn so far this frame, alpha forced to 255; kStatusDevice on failure.
  virtual Status ReadBackbuffer(Image& out) = 0;
  // Physical pixels per logical pixel used to place the canvas.
  virtual void SetScale(float scale) = 0;
  // Bytes the last DrawCanvas uploaded into the canvas texture.
  virtual std::size_t UploadedBytes() const = 0;
  // What made Init fail, for the start-up failure report.
  virtual const char* LastError() const = 0;
};

// The platform's renderer, not yet initialised.
std::unique_ptr<Renderer> CreatePlatformRenderer();

}  // namespace velmo
