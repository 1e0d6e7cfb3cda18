#pragma once
// A GL table that draws nothing, for readers whose objects need a current
// context: image maps size their pages by the context's largest texture and
// are refused without one. Every entry point of the engine's table is a
// no-op giving a neutral value, except that a context is current, the
// largest texture is 2048 texels wide and textures get names. Nothing is
// printed or kept per call: a fuzzing run makes millions of them.
#include <type_traits>

#include "qgl/glBinding.h"

namespace corvex::fuzz {
namespace quietGL {

template <class F>
struct Nothing;
template <class R, class... A>
struct Nothing<R (*)(A...)> {
  static R call(A...) {
    if constexpr (std::is_void_v<R>)
      return;
    else
      return R{};
  }
};

inline GLContextHandle currentContext() {
  static int context;
  return &context;
}

inline void getIntegers(GLenum name, GLint* out) {
  if (out) *out = name == GL_MAX_TEXTURE_SIZE ? 2048 : 0;
}

inline void genTextures(GLsizei n, GLuint* out) {
  static GLuint next = 0;
  for (GLsizei i = 0; out && i < n; ++i) {
    if (++next == 0) ++next;
    out[i] = next;
  }
}

}  // namespace quietGL

// Points every active entry point at the quiet table, for the rest of the
// process.
inline void installQuietGL() {
#define GL_EACH_FUNCTION(ret, name, params) ::name = &quietGL::Nothing<name##_t>::call;
#include "qgl/glEachFunction.h"
#undef GL_EACH_FUNCTION
  ::wglGetCurrentContext = quietGL::currentContext;
  ::glGetIntegerv = quietGL::getIntegers;
  ::glGenTextures = quietGL::genTextures;
}

}  // namespace corvex::fuzz
