/*
 * Draws a textured quad, given as four clip-space corners, over an opaque white one of the same
 * shape, so transparent parts of the texture show white. Create builds the shader program, the
 * vertex buffer and a one-pixel white texture; Draw refills the buffer and draws from it; Release
 * deletes them all. All three need the OpenGL context current. A program name of 0 marks a
 * pipeline that is not created, and Draw then does nothing.
 */
#include "platform/posix/gui/gl_canvas_pipeline.h"

#include <cstddef>
#include <cstdint>

namespace velmo {
namespace {

// Position in clip space, then texture coordinates: 16 bytes a vertex.
struct CanvasVertex {
  float x, y, u, v;
};
constexpr int kQuadVertices = 6;  // two triangles
// The white quad comes first, the canvas quad after it.
constexpr int kVertices = 2 * kQuadVertices;

constexpr const char* kVertexSource = R"(#version 330 core
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 texcoord;
out vec2 uv;
void main() {
  uv = texcoord;
  gl_Position = vec4(position, 0.0, 1.0);
}
)";

// The texture already holds premultiplied colour: pass it through, the blend does the rest.
constexpr const char* kFragmentSource = R"(#version 330 core
uniform sampler2D canvas;
in vec2 uv;
out vec4 colour;
void main() {
  colour = texture(canvas, uv);
}
)";

// The length GL reports counts the closing NUL: 1 means an empty log, and 12 means 11 characters
// of text.
std::string ShaderLog(GLuint shader) {
  GLint length = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  if (length <= 1) return "(no log)";
  std::string log(std::size_t(length), '\0');
  glGetShaderInfoLog(shader, length, nullptr, log.data());
  log.resize(std::size_t(length - 1));
  return log;
}

// Returns 0, which is never a real shader's name, with the reason in error; otherwise the caller
// must delete the shader.
GLuint CompileShader(GLenum kind, const char* source, const char* label, std::string& error) {
  const GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    error = std::string(label) + " compile failed: " + ShaderLog(shader);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

// Can be called again, since it first releases what it held. On failure nothing it made is kept,
// and error says why.
Status GlCanvasPipeline::Create(std::string& error) {
  Release();
  ClearGlErrors();
  const GLuint vertex = CompileShader(GL_VERTEX_SHADER, kVertexSource, "VS", error);
  if (vertex == 0) return kStatusDevice;
  const GLuint fragment = CompileShader(GL_FRAGMENT_SHADER, kFragmentSource, "PS", error);
  if (fragment == 0) {
    glDeleteShader(vertex);
    return kStatusDevice;
  }
  program_ = glCreateProgram();
  glAttachShader(program_, vertex);
  glAttachShader(program_, fragment);
  glLinkProgram(program_);
  glDeleteShader(vertex);  // the program keeps them alive while attached
  glDeleteShader(fragment);
  GLint linked = GL_FALSE;
  glGetProgramiv(program_, GL_LINK_STATUS, &linked);
  if (linked != GL_TRUE) {
    GLint length = 0;
    glGetProgramiv(program_, GL_INFO_LOG_LENGTH, &length);
    std::string log(std::size_t(length > 1 ? length : 1), '\0');
    if (length > 1) glGetProgramInfoLog(program_, length, nullptr, log.data());
    error = "shader link failed: " + (length > 1 ? log.substr(0, std::size_t(length - 1)) : "(no log)");
    Release();
    return kStatusDevice;
  }
  samplerSlot_ = glGetUniformLocation(program_, "canvas");

  glGenVertexArrays(1, &vertexArray_);
  glBindVertexArray(vertexArray_);
  glGenBuffers(1, &vertexBuffer_);
  glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
  // Reserves 12 vertices of 16 bytes, 192 in all; Draw fills them.
  glBufferData(GL_ARRAY_BUFFER, sizeof(CanvasVertex) * kVertices, nullptr, GL_DYNAMIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(CanvasVertex),
                        reinterpret_cast<const void*>(offsetof(CanvasVertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(CanvasVertex),
                        reinterpret_cast<const void*>(offsetof(CanvasVertex, u)));
  glBindVertexArray(0);
  // The vertex array recorded this buffer at each glVertexAttribPointer, so unbinding it here
  // loses nothing.
  glBindBuffer(GL_ARRAY_BUFFER, 0);

  const std::uint32_t opaqueWhite = 0xFFFFFFFFu;
  glGenTextures(1, &white_);
  glBindTexture(GL_TEXTURE_2D, white_);
  // The default minifying filter expects mipmaps; with it this single-level texture would be
  // incomplete and would not sample as white.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &opaqueWhite);
  glBindTexture(GL_TEXTURE_2D, 0);
  // GL keeps an error until it is read, so this one check covers the calls since ClearGlErrors.
  if (glGetError() != GL_NO_ERROR) {
    error = "pipeline state creation failed";
    Release();
    return kStatusDevice;
  }
  return kOk;
}

// Zeroing the names lets this run twice, or after a half-finished Create, without deleting
// anything again.
void GlCanvasPipeline::Release() {
  if (white_ != 0) glDeleteTextures(1, &white_);
  if (vertexBuffer_ != 0) glDeleteBuffers(1, &vertexBuffer_);
  if (vertexArray_ != 0) glDeleteVertexArrays(1, &vertexArray_);
  if (program_ != 0) glDeleteProgram(program_);
  white_ = vertexBuffer_ = vertexArray_ = program_ = 0;
  samplerSlot_ = -1;
}

// The corners must come in the order of texture coordinates (0,0), (1,0), (1,1), (0,1). The blend,
// depth, culling and colour mask settings made here stay in force afterwards; the bindings return
// to 0.
void GlCanvasPipeline::Draw(const std::array<ViewPoint, 4>& clip, GLuint canvasTexture) {
  if (program_ == 0) return;
  // Corner order 0,1,2 and 0,2,3 with the texture's (0,0) at canvas (0,0): image row 0 (the
  // top) is texture row 0, so no flip is needed on upload.
  static constexpr int kCorner[kQuadVertices] = {0, 1, 2, 0, 2, 3};
  static constexpr float kU[4] = {0.0f, 1.0f, 1.0f, 0.0f};
  static constexpr float kV[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  CanvasVertex vertices[kVertices];
  // Both quads get the same corners: quad 1 with i = 4 fills vertex 10 from corner 2, at texture
  // coordinates (1,1).
  for (int quad = 0; quad < 2; ++quad) {
    for (int i = 0; i < kQuadVertices; ++i) {
      const int c = kCorner[i];
      vertices[quad * kQuadVertices + i] = {clip[c].x, clip[c].y, kU[c], kV[c]};
    }
  }
  glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
  glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof vertices, vertices);
  glBindBuffer(GL_ARRAY_BUFFER, 0);

  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);  // a flipped view turns the quad's winding round
  // The scissor stays as the caller left it: a partial frame draws inside its rectangle alone.
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  // For premultiplied colour: half-transparent red, stored as (0.5, 0, 0, 0.5), over white gives
  // (1, 0.5, 0.5).
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glUseProgram(program_);
  // Sets a uniform of the program in use, so it must follow glUseProgram; 0 is the texture unit
  // made active next.
  glUniform1i(samplerSlot_, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(vertexArray_);
  glBindTexture(GL_TEXTURE_2D, white_);
  glDrawArrays(GL_TRIANGLES, 0, kQuadVertices);
  // Without a canvas texture the white quad alone is drawn.
  if (canvasTexture != 0) {
    glBindTexture(GL_TEXTURE_2D, canvasTexture);
    glDrawArrays(GL_TRIANGLES, kQuadVertices, kQuadVertices);
  }
  glBindVertexArray(0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glUseProgram(0);
}

}  // namespace velmo
