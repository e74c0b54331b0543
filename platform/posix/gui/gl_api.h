#pragma once
// The OpenGL entry points the renderer uses. libGL (GLVND) exports every core function up to
// 4.5, so prototypes are enough and no loader runs; the context must be 3.3 core or newer.

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

namespace velmo {

// Drops the errors earlier calls left, so the next glGetError speaks of what follows. A lost
// context repeats its error for ever, hence the bound.
inline void ClearGlErrors() {
  for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
  }
}

}  // namespace velmo
