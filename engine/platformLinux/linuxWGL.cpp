// The window-system names of the GL binding over SDL's GL context calls.
#include <SDL.h>

#include <cstring>
#include <type_traits>

#include "platformLinux/linuxGL.h"
#include "platformLinux/linuxLibrary.h"

namespace {

// Answers the engine's wgl calls with SDL's GL functions and resolves GL entry points by name. The
// own_ functions turn SDL's results into GLboolean values and handles, and a table built from
// qgl/wglFunctions.h maps their public names to them. getProcAddress searches that table first,
// then asks SDL when a context is current, or the loaded GL library when none is. Pixel format
// attributes are SDL's global state and shape windows created afterwards, so they have to be set
// before the window is made. Swap control is advertised only after a probe that needs a current
// context.
SDL_Window* asWindow(GLWindowHandle w) { return static_cast<SDL_Window*>(w); }

bool hasCurrentContext() { return SDL_GL_GetCurrentContext() != nullptr; }

// A null format leaves SDL's current attributes as they are.
void applyPixelFormat(const GLPixelFormat* f) {
  if (!f) return;
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, f->redBits);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, f->greenBits);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, f->blueBits);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, f->alphaBits);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, f->depthBits);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, f->stencilBits);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, f->doubleBuffer ? 1 : 0);
}

// Fits an SDL attribute into a byte: -1 becomes 0 and 300 becomes 255. The zero start value stands
// if SDL writes nothing.
U8 attribute(SDL_GLattr attr) {
  int value = 0;
  SDL_GL_GetAttribute(attr, &value);
  return value < 0 ? 0 : U8(value > 255 ? 255 : value);
}

// ---- context functions

GLboolean own_wglCopyContext(GLContextHandle, GLContextHandle, GLuint) { return GL_FALSE; }
// SDL also makes the new context current. The drivers call runs even when creation failed and c is
// null.
GLContextHandle own_wglCreateContext(GLWindowHandle w) {
  if (!w) return nullptr;
  GLContextHandle c = SDL_GL_CreateContext(asWindow(w));
  Platform::keepGraphicsDriversResident();
  return c;
}
GLboolean own_wglDeleteContext(GLContextHandle c) {
  if (!c) return GL_FALSE;
  SDL_GL_DeleteContext(c);
  return GL_TRUE;
}
GLContextHandle own_wglGetCurrentContext() { return SDL_GL_GetCurrentContext(); }
GLWindowHandle own_wglGetCurrentDC() { return SDL_GL_GetCurrentWindow(); }
GLProc own_wglGetProcAddress(const char* name) { return GLWindowSystem::getProcAddress(name); }
// SDL returns 0 for success, hence the comparison. A null context releases the current one.
GLboolean own_wglMakeCurrent(GLWindowHandle w, GLContextHandle c) {
  return SDL_GL_MakeCurrent(asWindow(w), c) == 0 ? GL_TRUE : GL_FALSE;
}
GLboolean own_wglShareLists(GLContextHandle, GLContextHandle) { return GL_FALSE; }
GLboolean own_wglDescribeLayerPlane(GLWindowHandle, GLint, GLint, GLuint, void*) { return GL_FALSE; }

// ---- pixel formats: SDL picks the format from attributes set before the
// window exists, so there is one format, number 1.

GLint own_wglChoosePixelFormat(GLWindowHandle, const GLPixelFormat* f) {
  applyPixelFormat(f);
  return 1;
}
// Returns 1, the number of formats, whether or not anything is written, so a caller may pass a
// null out just to count. The description is filled in only for index 1 and a size that holds the
// whole struct.
GLint own_wglDescribePixelFormat(GLWindowHandle, GLint index, GLuint size, GLPixelFormat* out) {
  if (out && index == 1 && size >= sizeof(GLPixelFormat)) {
    GLPixelFormat f;
    f.redBits = attribute(SDL_GL_RED_SIZE);
    f.greenBits = attribute(SDL_GL_GREEN_SIZE);
    f.blueBits = attribute(SDL_GL_BLUE_SIZE);
    f.alphaBits = attribute(SDL_GL_ALPHA_SIZE);
    // Alpha is part of the sum: 8+8+8+8 gives 32, not 24.
    f.colorBits = U8(f.redBits + f.greenBits + f.blueBits + f.alphaBits);
    f.depthBits = attribute(SDL_GL_DEPTH_SIZE);
    f.stencilBits = attribute(SDL_GL_STENCIL_SIZE);
    f.doubleBuffer = attribute(SDL_GL_DOUBLEBUFFER) != 0;
    *out = f;
  }
  return 1;
}
GLint own_wglGetPixelFormat(GLWindowHandle) { return 1; }
// Choosing and setting both push the attributes to SDL, so either call is enough before the window
// is created.
GLboolean own_wglSetPixelFormat(GLWindowHandle, GLint index, const GLPixelFormat* f) {
  if (index != 1) return GL_FALSE;
  applyPixelFormat(f);
  return GL_TRUE;
}
GLboolean own_wglSwapBuffers(GLWindowHandle w) {
  if (!w) return GL_FALSE;
  SDL_GL_SwapWindow(asWindow(w));
  return GL_TRUE;
}

// ---- extension functions

const char* own_wglGetExtensionsStringARB(GLWindowHandle) {
  // Asked anew on each call, so the answer can change once a context becomes current.
  return GLWindowSystem::probeSwapControl() ? "WGL_EXT_swap_control" : "";
}
GLboolean own_wglSwapIntervalEXT(GLint interval) { return SDL_GL_SetSwapInterval(interval) == 0 ? GL_TRUE : GL_FALSE; }
GLint own_wglGetSwapIntervalEXT() { return SDL_GL_GetSwapInterval(); }
// Ramps are 3 x 256 16-bit entries: red, green, blue.
GLboolean own_wglGetDeviceGammaRamp3DFX(GLWindowHandle w, void* ramp) {
  if (!w || !ramp) return GL_FALSE;
  Uint16* r = static_cast<Uint16*>(ramp);
  // The offsets count 16-bit entries, so green starts at byte 512 and blue at byte 1024. The
  // caller's buffer must hold 1536 bytes.
  return SDL_GetWindowGammaRamp(asWindow(w), r, r + 256, r + 512) == 0 ? GL_TRUE : GL_FALSE;
}
GLboolean own_wglSetDeviceGammaRamp3DFX(GLWindowHandle w, const void* ramp) {
  if (!w || !ramp) return GL_FALSE;
  const Uint16* r = static_cast<const Uint16*>(ramp);
  return SDL_SetWindowGammaRamp(asWindow(w), r, r + 256, r + 512) == 0 ? GL_TRUE : GL_FALSE;
}

// The signature is checked against the entry point's own type.
template <class F>
GLProc asProc(F f) {
  return reinterpret_cast<GLProc>(f);
}

struct OwnFunction {
  const char* name;
  GLProc proc;
};
// The header is expanded with these three macros, so each function it lists needs an own_ function
// of the same signature above, or the build fails. The context macro adds the prefix itself:
// CreateContext becomes "wglCreateContext" and own_wglCreateContext.
const OwnFunction kOwnFunctions[] = {
#define WGL_CONTEXT_FUNCTION(ret, name, params) {"wgl" #name, asProc<wgl##name##_t>(own_wgl##name)},
#define WGL_FUNCTION(ret, name, params) {#name, asProc<name##_t>(own_##name)},
#define WGL_EXT_FUNCTION(bit, ret, name, params) {#name, asProc<name##_t>(own_##name)},
#include "qgl/wglFunctions.h"
#undef WGL_EXT_FUNCTION
#undef WGL_FUNCTION
#undef WGL_CONTEXT_FUNCTION
};

bool sdlSwapControlProbe() {
  if (!hasCurrentContext()) return false;
  // Setting the interval to its present value tests the driver without changing the swap
  // behaviour.
  return SDL_GL_SetSwapInterval(SDL_GL_GetSwapInterval()) == 0;
}

}  // namespace

namespace GLWindowSystem {

// A replaceable hook; when it is null, probeSwapControl reports no swap control.
SwapControlProbe gSwapControlProbe = sdlSwapControlProbe;

bool probeSwapControl() { return gSwapControlProbe && gSwapControlProbe(); }

// The match is exact and case-sensitive, and null means the name is not one of ours.
GLProc findFunction(const char* name) {
  if (!name) return nullptr;
  for (const OwnFunction& f : kOwnFunctions)
    if (std::strcmp(f.name, name) == 0) return f.proc;
  return nullptr;
}

GLProc getProcAddress(const char* name) {
  if (!name) return nullptr;
  // Own functions come first, so the wgl names resolve here and do not go to the driver.
  if (GLProc own = findFunction(name)) return own;
  if (hasCurrentContext()) return reinterpret_cast<GLProc>(SDL_GL_GetProcAddress(name));
  // No context yet: ask the loaded GL library, through its own lookup when it
  // has one.
  void* lib = glLibrary();
  typedef GLProc (*LookupFn)(const GLubyte*);
  // glXGetProcAddressARB may return a non-null pointer for a name the driver does not support, so
  // a result does not prove that the function exists.
  if (void* lookup = Platform::getLibraryProc(lib, "glXGetProcAddressARB"))
    return reinterpret_cast<LookupFn>(lookup)(reinterpret_cast<const GLubyte*>(name));
  return reinterpret_cast<GLProc>(Platform::getLibraryProc(lib, name));
}

}  // namespace GLWindowSystem
