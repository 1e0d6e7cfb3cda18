/*
 * Swaps the program's table of GL function pointers for functions that write each call down as
 * text, so tests can check what was drawn without a GL context. The function lists are expanded
 * with different macros to name the functions, to store the old pointers, and to replace and
 * restore them. The calls land in one list shared by the whole process, which GLRecorder reads and
 * clears. Nested recorders must therefore end in the reverse order of their start, or the wrong
 * table would come back.
 */
#include "qgl/glRecorder.h"

#include <cstdio>
#include <cstring>
#include <type_traits>

#include "qgl/dgl.h"
#include "qgl/glBinding.h"

namespace corvex::test {
namespace {

std::vector<std::string> gCalls;
GLuint gNextTexture = 1;

template <class T>
std::string formatArg(T v) {
  if constexpr (std::is_pointer_v<T>) {
    // An address changes from run to run, so the text says only whether there was one.
    return v ? "ptr" : "null";
  } else if constexpr (std::is_floating_point_v<T>) {
    char buf[32];
    std::snprintf(buf, sizeof(buf), "%g", double(v));
    return buf;
  } else {
    return std::to_string(v + 0);
  }
}

template <class R>
R neutral() {
  if constexpr (std::is_void_v<R>)
    return;
  else
    return R{};
}

template <const char* Name, class F>
struct Recorder;
// Splitting the pointer type gives the parameter list, so one template fits the different
// signatures. The name as a template argument gives each entry its own function.
template <const char* Name, class R, class... A>
struct Recorder<Name, R (*)(A...)> {
  static R call(A... args) {
    std::string line = Name;
    line += '(';
    bool first = true;
    ((line += (first ? "" : ", ") + formatArg(args), first = false), ...);
    line += ')';
    gCalls.push_back(line);
    return neutral<R>();
  }
};

// A string literal cannot be a template argument, but a constexpr array at namespace scope can.
#define GL_EACH_FUNCTION(ret, name, params) constexpr char kName_##name[] = #name;
#include "qgl/glEachFunction.h"
#undef GL_EACH_FUNCTION

// The recorder stands in for a current context; asking for it is not a
// drawing call, so it is not recorded.
GLContextHandle recorderContext() {
  static int context;
  return &context;
}

void recordGenTextures(GLsizei n, GLuint* out) {
  Recorder<kName_glGenTextures, glGenTextures_t>::call(n, out);
  // Numbers rise until the next recorder starts again at 1, so a first call for 2 names gives 1
  // and 2.
  for (GLsizei i = 0; out && i < n; ++i) out[i] = gNextTexture++;
}

}  // namespace

struct GLRecorder::Saved {
#define GL_FUNCTION(ret, name, params) name##_t name, dll##name;
#define GLU_FUNCTION GL_FUNCTION
#define GL_EXT_FUNCTION(bit, ret, name, params) GL_FUNCTION(ret, name, params)
#define WGL_CONTEXT_FUNCTION(ret, name, params) GL_FUNCTION(ret, wgl##name, params)
#define WGL_FUNCTION GL_FUNCTION
#define WGL_EXT_FUNCTION(bit, ret, name, params) name##_t name;
#include "qgl/glFunctions.h"
#include "qgl/gluFunctions.h"
#include "qgl/glExtFunctions.h"
#include "qgl/wglFunctions.h"
#undef WGL_EXT_FUNCTION
#undef WGL_FUNCTION
#undef WGL_CONTEXT_FUNCTION
#undef GL_EXT_FUNCTION
#undef GLU_FUNCTION
#undef GL_FUNCTION
  bool outline, metrics;
};

GLRecorder::GLRecorder() : mSaved(new Saved) {
  // Bitmaps still waiting belong to the table being replaced.
  qglFlushBitmaps();
  Saved& s = *mSaved;
// Both pointers are saved before they are overwritten. With dll##name replaced too, code that
// calls the library past the table's first entry is recorded as well.
#define GL_FUNCTION(ret, name, params) \
  s.name = ::name;                     \
  s.dll##name = ::dll##name;           \
  ::name = ::dll##name = &Recorder<kName_##name, name##_t>::call;
#define GLU_FUNCTION GL_FUNCTION
#define GL_EXT_FUNCTION(bit, ret, name, params) GL_FUNCTION(ret, name, params)
#define WGL_CONTEXT_FUNCTION(ret, name, params) GL_FUNCTION(ret, wgl##name, params)
#define WGL_FUNCTION GL_FUNCTION
#define WGL_EXT_FUNCTION(bit, ret, name, params) \
  s.name = ::name;                               \
  ::name = &Recorder<kName_##name, name##_t>::call;
#include "qgl/glFunctions.h"
#include "qgl/gluFunctions.h"
#include "qgl/glExtFunctions.h"
#include "qgl/wglFunctions.h"
#undef WGL_EXT_FUNCTION
#undef WGL_FUNCTION
#undef WGL_CONTEXT_FUNCTION
#undef GL_EXT_FUNCTION
#undef GLU_FUNCTION
#undef GL_FUNCTION
  ::glGenTextures = ::dllglGenTextures = recordGenTextures;
  ::wglGetCurrentContext = ::dllwglGetCurrentContext = recorderContext;
  // The new table has no outline or metrics functions in it, so both flags must be off to match.
  s.outline = gOutlineEnabled;
  s.metrics = gMetricsEnabled;
  gOutlineEnabled = gMetricsEnabled = false;
  gCalls.clear();
  gNextTexture = 1;
}

GLRecorder::~GLRecorder() {
  // Waiting bitmaps are sent while the recorders are still in place, so none queued under them
  // reaches the restored table.
  qglFlushBitmaps();
  Saved& s = *mSaved;
#define GL_FUNCTION(ret, name, params) \
  ::name = s.name;                     \
  ::dll##name = s.dll##name;
#define GLU_FUNCTION GL_FUNCTION
#define GL_EXT_FUNCTION(bit, ret, name, params) GL_FUNCTION(ret, name, params)
#define WGL_CONTEXT_FUNCTION(ret, name, params) GL_FUNCTION(ret, wgl##name, params)
#define WGL_FUNCTION GL_FUNCTION
#define WGL_EXT_FUNCTION(bit, ret, name, params) ::name = s.name;
#include "qgl/glFunctions.h"
#include "qgl/gluFunctions.h"
#include "qgl/glExtFunctions.h"
#include "qgl/wglFunctions.h"
#undef WGL_EXT_FUNCTION
#undef WGL_FUNCTION
#undef WGL_CONTEXT_FUNCTION
#undef GL_EXT_FUNCTION
#undef GLU_FUNCTION
#undef GL_FUNCTION
  gOutlineEnabled = s.outline;
  gMetricsEnabled = s.metrics;
  gCalls.clear();
  delete mSaved;
}

const std::vector<std::string>& GLRecorder::calls() const { return gCalls; }

std::vector<std::string> GLRecorder::callsTo(const char* name) const {
  std::vector<std::string> out;
  // The name must be followed by '(', so "glVertex2" does not match "glVertex2f(1, 2.5)".
  size_t n = std::strlen(name);
  for (const std::string& c : gCalls)
    if (c.compare(0, n, name) == 0 && c.size() > n && c[n] == '(') out.push_back(c);
  return out;
}

void GLRecorder::clear() { gCalls.clear(); }

}  // namespace corvex::test
