/*
 * Draws each frame into an offscreen target and then shows it in the SDL window. BeginFrame or
 * BeginPartialFrame clears and sets the mode, DrawCanvas and DrawInterface draw over that in call
 * order, and Present copies the result out and returns to whole-frame mode. In partial mode the
 * list of damage rectangles steers the clear, both draws and the copy, so pixels outside it keep
 * the last frame. Entry points that touch OpenGL first make the context current and give up
 * quietly or with a status when they can't.
 */
#include "platform/posix/gui/gl_renderer.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>

#include <cstdio>

#include "platform/canvas_quad.h"
#include "platform/canvas_upload.h"
#include "platform/posix/gui/gl_texture.h"
#include "platform/posix/gui/x11_guard.h"

namespace velmo {

GlRenderer::~GlRenderer() {
  // The OpenGL objects must go while the context still exists. Release also zeroes the target's
  // names, so the member destructor that runs after this body makes no OpenGL call without a
  // context.
  if (context_ == nullptr) return;
  if (MakeCurrent()) {
    if (canvasTexture_ != 0) glDeleteTextures(1, &canvasTexture_);
    pipeline_.Release();
    target_.Release();
  }
  SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
}

Status GlRenderer::Fail(const std::string& what) {
  lastError_ = what;
  std::fprintf(stderr, "[GLRenderer] %s\n", what.c_str());
  return kStatusDevice;
}

bool GlRenderer::MakeCurrent() const {
  // SDL returns at once when the context is already current, so every entry point may call it.
  return context_ != nullptr &&
         SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_)) == 0;
}

Status GlRenderer::Init(void* nativeWindow, std::int32_t width, std::int32_t height) {
  if (nativeWindow == nullptr || width < 1 || height < 1) {
    lastError_ = "no window, or an empty back buffer";
    return kStatusInvalid;
  }
  if (context_ != nullptr) {
    lastError_ = "already initialised";
    return kStatusInvalid;
  }
  window_ = static_cast<SDL_Window*>(nativeWindow);
  // SDL reads these attributes when it creates the context, so they have to be set before
  // SDL_GL_CreateContext.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  context_ = SDL_GL_CreateContext(window_);
  if (context_ == nullptr) {
    return Fail(std::string("OpenGL 3.3 core context failed: ") + SDL_GetError());
  }
  if (!MakeCurrent()) return Fail(std::string("OpenGL context not current: ") + SDL_GetError());
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const auto* device = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  std::printf("[GLRenderer] %s, OpenGL %s\n", device ? device : "unknown device",
              version ? version : "?");
  std::string error;
  if (pipeline_.Create(error) != kOk) return Fail(error);
  if (target_.Create(width, height, error) != kOk) return Fail(error);
  // A false result is no failure: partial frames are then drawn as usual but shown by a whole blit
  // and swap.
  if (subBuffer_.Init(window_)) std::printf("[GLRenderer] partial frames shown through GLX_MESA_copy_sub_buffer\n");
  return kOk;
}

void GlRenderer::Resize(std::int32_t width, std::int32_t height) {
  if (width < 1 || height < 1 || !MakeCurrent()) return;
  if (width == target_.Width() && height == target_.Height()) return;
  // Built beside the old target so that a failure costs nothing. After the Swap below, the old
  // framebuffer belongs to this local and is deleted when the function returns.
  GlOffscreenTarget fresh;
  std::string error;
  if (fresh.Create(width, height, error) != kOk) {
    // The old target and its size stay; a later Resize may succeed.
    std::fprintf(stderr, "[GLRenderer] resize failed: %s\n", error.c_str());
    return;
  }
  target_.Swap(fresh);
  // Counted down by Present: the next two frames are shown whole, and the third is the first that
  // may be shown by damage alone.
  wholePresents_ = 2;
}

void GlRenderer::ScissorTo(const PixelRect& rect) const {
  glEnable(GL_SCISSOR_TEST);
  // glScissor counts from the bottom left and takes sizes: in a target 600 high, (10,20)-(19,29)
  // becomes x 10, y 570, 10 by 10.
  glScissor(rect.x0, target_.Height() - 1 - rect.y1, rect.x1 - rect.x0 + 1, rect.y1 - rect.y0 + 1);
}

void GlRenderer::BeginFrame(float r, float g, float b, float a) {
  // Reset before the checks, so a frame that stops early is not left in partial mode with the last
  // frame's rectangles.
  partial_ = false;
  if (!target_.Valid() || !MakeCurrent()) return;
  target_.Bind();
  glDisable(GL_SCISSOR_TEST);  // a scissor left set would clip the clear
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearColor(r, g, b, a);
  glClear(GL_COLOR_BUFFER_BIT);
}

void GlRenderer::BeginPartialFrame(float r, float g, float b, float a, const std::vector<PixelRect>& rects) {
  partial_ = false;
  if (!target_.Valid() || !MakeCurrent()) return;
  damage_.clear();
  const PixelRect frame{0, 0, target_.Width() - 1, target_.Height() - 1};
  // Clipping to the target keeps later sizes and row flips in range. When nothing is left, the
  // frame is still partial and simply draws nothing.
  for (const PixelRect& rect : rects)
    if (const PixelRect inside = Intersection(rect, frame); !inside.Empty()) damage_.push_back(inside);
  partial_ = true;
  target_.Bind();
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearColor(r, g, b, a);
  for (const PixelRect& rect : damage_) {
    ScissorTo(rect);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  glDisable(GL_SCISSOR_TEST);
}

Status GlRenderer::DrawCanvas(const Image& canvas, const CanvasView& view, const PixelRect* dirty) {
  uploadedBytes_ = 0;
  if (!target_.Valid() || !MakeCurrent()) return kStatusDevice;
  if (canvas.width <= 0 || canvas.height <= 0 ||
      canvas.pixels.size() != std::size_t(canvas.width) * std::size_t(canvas.height) * 4) {
    return kStatusInvalid;
  }
  // The recorded texture size, not the caller, tells whether the texture can be reused; dirty
  // narrows the upload only when it can.
  const CanvasUpload plan =
      PlanCanvasUpload(canvasWidth_, canvasHeight_, canvas.width, canvas.height, dirty);
  if (plan.recreate) {
    if (canvasTexture_ != 0) glDeleteTextures(1, &canvasTexture_);
    // Zeroed before the attempt: if it fails, the recorded size matches no canvas accepted above,
    // and the texture name is 0.
    canvasWidth_ = canvasHeight_ = 0;
    canvasTexture_ = MakeImageTexture(canvas.width, canvas.height, canvas.pixels.data());
    if (canvasTexture_ == 0) {
      lastError_ = "canvas texture create failed";
      std::fprintf(stderr, "[GLRenderer] canvas texture create failed (%dx%d)\n", canvas.width,
                   canvas.height);
      return kStatusDevice;
    }
    canvasWidth_ = canvas.width;
    canvasHeight_ = canvas.height;
  } else {
    UploadImageBox(canvasTexture_, canvas, plan.box);
  }
  uploadedBytes_ = plan.Bytes();
  target_.Bind();
  // The corners are those of the whole canvas even in a partial frame; the scissor box alone
  // limits what is drawn, so the sampling is the same as in a whole frame.
  const auto corners = CanvasQuadClip(view, canvas.width, canvas.height, target_.Width(), target_.Height(), scale_);
  if (!partial_) {
    pipeline_.Draw(corners, canvasTexture_);
    return kOk;
  }
  for (const PixelRect& rect : damage_) {
    ScissorTo(rect);
    pipeline_.Draw(corners, canvasTexture_);
  }
  glDisable(GL_SCISSOR_TEST);
  return kOk;
}

void GlRenderer::DrawInterface() {
  if (!target_.Valid() || ImGui::GetCurrentContext() == nullptr) return;
  // Without the OpenGL back end attached there is nobody to draw the lists.
  if (ImGui::GetIO().BackendRendererUserData == nullptr || !MakeCurrent()) return;
  ImDrawData* data = ImGui::GetDrawData();
  if (data == nullptr) return;
  target_.Bind();
  if (!partial_) {
    ImGui_ImplOpenGL3_RenderDrawData(data);
    return;
  }
  // Build cuts the lists to one rectangle through their clip rectangles, so no ScissorTo is
  // needed. It reuses one result, so each must be rendered before the next Build.
  for (const PixelRect& rect : damage_) ImGui_ImplOpenGL3_RenderDrawData(&pass_.Build(*data, rect));
}

void GlRenderer::Present(bool vsync) {
  if (!target_.Valid() || !MakeCurrent()) return;
  const int interval = vsync ? 1 : 0;
  if (interval != swapInterval_) {
    // Some drivers refuse a swap interval; the frame is shown either way.
    (void)SDL_GL_SetSwapInterval(interval);
    // Recorded even when SDL refused, so the request is not repeated every frame but only when
    // vsync changes.
    swapInterval_ = interval;
  }
  const bool whole = wholePresents_ > 0;
  if (whole) --wholePresents_;
  // The order of the tests matters: PresentDamage already writes to the window, so it runs only
  // when a partial show is allowed. If it returns false, the whole target is blitted and swapped
  // in the same call, and no frame is lost.
  if (whole || !(partial_ && subBuffer_.Available() && PresentDamage())) {
    target_.BlitToWindow();
    SDL_GL_SwapWindow(window_);
  }
  partial_ = false;
}

bool GlRenderer::PresentDamage() {
  // Asked of the server each time: the size SDL reports is the one it asked for, which the
  // window manager (or the want of one, as on a bare X server) may never have granted.
  int drawableWidth = 0, drawableHeight = 0;
  if (!subBuffer_.DrawableSize(drawableWidth, drawableHeight)) return false;
  if (!PlanPartialPresent(target_.Width(), target_.Height(), drawableWidth, drawableHeight, damage_, copies_))
    return false;
  // The blits fill the window's back buffer, and the copies below then move those areas to the
  // front, so all blits come first.
  for (const PixelRect& rect : damage_) target_.BlitToWindow(rect);
  X11ErrorWatch watch;
  watch.Begin(window_);
  for (const PresentCopy& copy : copies_) subBuffer_.Copy(copy.x, copy.y, copy.width, copy.height);
  // Pushes the queued commands out before the watch ends, so that a refusal can be seen while it
  // still listens.
  glFlush();
  if (watch.End() == 0) return true;
  subBuffer_.Disable();
  std::fprintf(stderr, "[GLRenderer] the X server refused a partial copy (error %d, request %d): whole frames from now on\n",
               watch.LastCode(), watch.LastRequest());
  return false;
}

TextureHandle GlRenderer::CreateTexture(const Image& image) {
  if (image.width <= 0 || image.height <= 0 || image.Empty() || !MakeCurrent()) return 0;
  return MakeImageTexture(image.width, image.height, image.pixels.data());
}

void GlRenderer::UpdateTexture(TextureHandle texture, const Image& image) {
  if (texture == 0 || image.width <= 0 || image.height <= 0 || image.Empty() || !MakeCurrent()) {
    return;
  }
  // The box is inclusive, so a 64 by 48 image gives (0,0)-(63,47). The image must have the size
  // the texture was made with.
  UploadImageBox(static_cast<GLuint>(texture), image, {0, 0, image.width - 1, image.height - 1});
}

void GlRenderer::ReleaseTexture(TextureHandle texture) {
  if (texture == 0 || !MakeCurrent()) return;
  const auto name = static_cast<GLuint>(texture);
  glDeleteTextures(1, &name);
}

Status GlRenderer::ReadBackbuffer(Image& out) {
  if (!target_.Valid() || !MakeCurrent()) return kStatusDevice;
  // Reads the offscreen target, so the result does not depend on Present having run.
  return target_.Read(out);
}

std::unique_ptr<Renderer> CreatePlatformRenderer() { return std::make_unique<GlRenderer>(); }

}  // namespace velmo
