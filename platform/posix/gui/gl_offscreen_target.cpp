/*
 * Keeps an RGBA8 renderbuffer behind a framebuffer object, takes draws into it, and copies its
 * pixels to the window or back to memory. Create leaves the new framebuffer bound, Bind sets it
 * again with a matching viewport, and the blits and Read bind it again after their copy, so
 * drawing can go on. Rectangles and images count rows from the top while OpenGL counts from the
 * bottom, hence the flips here. The OpenGL calls need the context current.
 */
#include "platform/posix/gui/gl_offscreen_target.h"

#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace velmo {

Status GlOffscreenTarget::Create(std::int32_t width, std::int32_t height, std::string& error) {
  // The old target goes first, so a failure leaves this object empty; to keep the old one, create
  // into a second object and Swap, as GlRenderer::Resize does.
  Release();
  glGenRenderbuffers(1, &colour_);
  glBindRenderbuffer(GL_RENDERBUFFER, colour_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glGenFramebuffers(1, &framebuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
  const GLenum state = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  if (state != GL_FRAMEBUFFER_COMPLETE) {
    char text[96];
    std::snprintf(text, sizeof text, "offscreen framebuffer %dx%d incomplete (0x%04x)", width,
                  height, unsigned(state));
    error = text;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    Release();
    return kStatusDevice;
  }
  width_ = width;
  height_ = height;
  return kOk;
}

void GlOffscreenTarget::Release() {
  if (framebuffer_ != 0) glDeleteFramebuffers(1, &framebuffer_);
  if (colour_ != 0) glDeleteRenderbuffers(1, &colour_);
  framebuffer_ = 0;
  colour_ = 0;
  width_ = 0;
  height_ = 0;
}

void GlOffscreenTarget::Swap(GlOffscreenTarget& other) {
  std::swap(framebuffer_, other.framebuffer_);
  std::swap(colour_, other.colour_);
  std::swap(width_, other.width_);
  std::swap(height_, other.height_);
}

void GlOffscreenTarget::Bind() const {
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glViewport(0, 0, width_, height_);
}

void GlOffscreenTarget::BlitToWindow() const {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glDisable(GL_SCISSOR_TEST);  // the one fragment test a blit obeys
  glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
}

void GlOffscreenTarget::BlitToWindow(const PixelRect& rect) const {
  if (rect.Empty()) return;
  // Inclusive top-left edges become half-open bottom-left ones: with height_ 600, the rectangle
  // (10,20)-(19,29) gives x 10 to 20 and y 570 to 580, ten pixels each way.
  const GLint x0 = rect.x0, x1 = rect.x1 + 1, y0 = height_ - 1 - rect.y1, y1 = height_ - rect.y0;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glDisable(GL_SCISSOR_TEST);
  glBlitFramebuffer(x0, y0, x1, y1, x0, y0, x1, y1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
}

Status GlOffscreenTarget::Read(Image& out) const {
  if (framebuffer_ == 0) return kStatusDevice;
  Image image;
  if (image.Resize(width_, height_) != kOk) return kStatusDevice;
  // An error left by an earlier call would otherwise be taken for a failure of this read by the
  // glGetError below.
  ClearGlErrors();
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  if (glGetError() != GL_NO_ERROR) return kStatusDevice;
  // OpenGL's row 0 is the bottom one: swap rows so the image reads top to bottom.
  const std::size_t rowBytes = std::size_t(width_) * 4;
  std::vector<std::uint8_t> spare(rowBytes);
  for (std::int32_t top = 0, bottom = height_ - 1; top < bottom; ++top, --bottom) {
    std::memcpy(spare.data(), image.Row(top), rowBytes);
    std::memcpy(image.Row(top), image.Row(bottom), rowBytes);
    std::memcpy(image.Row(bottom), spare.data(), rowBytes);
  }
  for (std::size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;
  // Assigned last, so a failed read leaves the caller's image as it was.
  out = std::move(image);
  return kOk;
}

}  // namespace velmo
