#include "platform/posix/gui/gl_texture.h"

namespace velmo {

GLuint MakeImageTexture(std::int32_t width, std::int32_t height, const std::uint8_t* pixels) {
  ClearGlErrors();
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);  // no mipmaps: complete without them
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);  // rows are width x 4 bytes, always 4-aligned
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  glBindTexture(GL_TEXTURE_2D, 0);
  if (glGetError() != GL_NO_ERROR) {
    glDeleteTextures(1, &texture);
    return 0;
  }
  return texture;
}

void UploadImageBox(GLuint texture, const Image& image, const PixelRect& box) {
  if (box.Empty()) return;
  glBindTexture(GL_TEXTURE_2D, texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  // The source rows are the image's full rows; the box starts inside the first of them.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, image.width);
  const std::uint8_t* first = image.Row(box.y0) + std::size_t(box.x0) * 4;
  glTexSubImage2D(GL_TEXTURE_2D, 0, box.x0, box.y0, box.x1 - box.x0 + 1, box.y1 - box.y0 + 1,
                  GL_RGBA, GL_UNSIGNED_BYTE, first);
  // Other code (the interface library's back end) assumes tightly packed rows.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace velmo
