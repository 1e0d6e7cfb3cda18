/*
 * Keeps a table of GL, GLU and window-system function pointers that start on stubs, which print
 * the missing name and return a neutral value. The qgl headers are lists of rows, included
 * repeatedly with the row macros redefined, so the same lists yield stubs, pointers, binders and
 * resets. loadOpenGLLibrary opens the libraries and binds the core names. initOpenGLExtensions
 * comes after it and needs a current context, because it reads the extension string and looks
 * functions up through that context. unloadOpenGLLibrary puts the pointers back on their stubs.
 * What the driver offers is recorded in gGLState.
 */
#include "platformLinux/linuxGL.h"

#include <malloc.h>

#include <cstdio>
#include <cstring>
#include <type_traits>

#include "console/console.h"
#include "platform/platformVideo.h"
#include "platformLinux/linuxLibrary.h"

namespace {

// Null while unloaded. Bound pointers lead into these libraries, so closing a handle must go
// together with resetting the pointers.
Platform::LibraryHandle gGLLibrary = nullptr;
Platform::LibraryHandle gGLULibrary = nullptr;

// Lets one stub macro serve void and value functions alike: returning a void expression is legal
// in a void function, and other types come back value-initialised, so a number is 0 and a pointer
// is null.
template <class R>
R neutralResult() {
  if constexpr (std::is_void_v<R>)
    return;
  else
    return R{};
}

}  // namespace

// ---- default stubs: one per entry point, each says which name is missing

#define GL_FUNCTION(ret, name, params)                        \
  static ret stub_##name params {                             \
    Con::printf("Could not load this GL function: %s", #name); \
    return neutralResult<ret>();                              \
  }
// GLU and extension rows reuse the GL stub; the extension's group bit matters only when binding
// and is dropped here.
#define GLU_FUNCTION GL_FUNCTION
#define GL_EXT_FUNCTION(bit, ret, name, params) GL_FUNCTION(ret, name, params)
// These rows carry the name without its wgl prefix, because the binder may look it up under
// another prefix. The C++ identifier is still wgl plus the row's name.
#define WGL_CONTEXT_FUNCTION(ret, name, params)                        \
  static ret stub_wgl##name params {                                   \
    Con::printf("Could not load this WGLD3D function: wgl%s", #name); \
    return neutralResult<ret>();                                       \
  }
#define WGL_FUNCTION(ret, name, params)                        \
  static ret stub_##name params {                              \
    Con::printf("Could not load this WGL function: %s", #name); \
    return neutralResult<ret>();                               \
  }
#define WGL_EXT_FUNCTION(bit, ret, name, params)                  \
  static ret stub_##name params {                                 \
    Con::printf("Could not load this WGLEXT function: %s", #name); \
    return neutralResult<ret>();                                  \
  }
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

// ---- the pointers, all on their stubs at start

#define GL_FUNCTION(ret, name, params) \
  name##_t name = stub_##name;         \
  name##_t dll##name = stub_##name;
// Each GL_FUNCTION row makes a pair: callers go through the plain name, while the dll twin keeps
// the library's address. The plain pointer can thus be replaced and later restored from its twin.
#define GLU_FUNCTION GL_FUNCTION
#define GL_EXT_FUNCTION(bit, ret, name, params) GL_FUNCTION(ret, name, params)
#define WGL_CONTEXT_FUNCTION(ret, name, params) GL_FUNCTION(ret, wgl##name, params)
#define WGL_FUNCTION GL_FUNCTION
// WGL extensions have no dll twin; they are bound straight into the pointer that callers use.
#define WGL_EXT_FUNCTION(bit, ret, name, params) name##_t name = stub_##name;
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

namespace GLWindowSystem {
void* glLibrary() { return gGLLibrary; }
}  // namespace GLWindowSystem

// ---- binders

namespace {

// Looks `name` up in `lib`; reports it with `missingFmt` when absent (a null
// format means the name is optional). False only for a missing required name.
template <class F>
bool bindFromLibrary(Platform::LibraryHandle lib, const char* name, F& libraryPtr, F& activePtr,
                     const char* missingFmt) {
  // A missing name leaves libraryPtr as it was, and activePtr is still copied from it. After a
  // first load both therefore rest on the stub, and a call prints the name instead of jumping
  // through null.
  bool ok = true;
  if (void* p = Platform::getLibraryProc(lib, name)) {
    libraryPtr = asFunction<F>(p);
  } else if (missingFmt) {
    Con::errorf(missingFmt, name);
    ok = false;
  }
  activePtr = libraryPtr;
  return ok;
}

// For names that have to be asked of the current context. It writes a single pointer, and a miss
// leaves that pointer unchanged, so a stub stays in place.
template <class F>
bool bindThroughContext(const char* name, F& libraryPtr, const char* missingFmt) {
  GLProc p = wglGetProcAddress(name);
  if (p) {
    libraryPtr = reinterpret_cast<F>(p);
    return true;
  }
  Con::errorf(missingFmt, name);
  return false;
}

}  // namespace

// Needs gGLLibrary to be open. The result is gathered with &= rather than returned at the first
// miss, so one run reports every missing name.
bool bindGLFunctions() {
  bool ok = true;
#define GL_FUNCTION(ret, name, params) \
  ok &= bindFromLibrary(gGLLibrary, #name, dll##name, name, " Missing OpenGL function '%s'");
// Optional rows pass a null format and ignore the result: their absence is neither printed nor
// counted as a failure.
#define GL_VB_FUNCTION(ret, name, params) bindFromLibrary(gGLLibrary, #name, dll##name, name, nullptr);
#include "qgl/glFunctions.h"
#undef GL_VB_FUNCTION
#undef GL_FUNCTION
  // The active draw pointers are the library's again.
  gOutlineEnabled = false;
  gMetricsEnabled = false;
  return ok;
}

bool bindGLUFunctions() {
  bool ok = true;
#define GLU_FUNCTION(ret, name, params) \
  ok &= bindFromLibrary(gGLULibrary, #name, dll##name, name, " Missing GLU function '%s'");
#include "qgl/gluFunctions.h"
#undef GLU_FUNCTION
  return ok;
}

// The prefix goes in front of the context rows only: a row X is looked up as wglX or wd3dX, while
// the pointer it fills is wglX in both cases. A null prefix counts as an empty one.
bool bindWGLFunctions(const char* prefix) {
  bool ok = true;
  char buffer[200];
  // Generic because each row has its own pointer type; F recovers that type from the reference so
  // that the untyped address can be cast to it.
  auto bindOne = [&](const char* name, auto& libraryPtr, auto& activePtr) {
    using F = std::remove_reference_t<decltype(libraryPtr)>;
    // Our own function wins even when the GL library exports the same name.
    if (GLProc own = GLWindowSystem::findFunction(name)) {
      libraryPtr = reinterpret_cast<F>(own);
    } else if (void* p = Platform::getLibraryProc(gGLLibrary, name)) {
      libraryPtr = asFunction<F>(p);
    } else {
      Con::errorf(" Missing WGL function '%s'", name);
      ok = false;
    }
    activePtr = libraryPtr;
  };
#define WGL_CONTEXT_FUNCTION(ret, name, params)                           \
  std::snprintf(buffer, sizeof(buffer), "%s%s", prefix ? prefix : "", #name); \
  bindOne(buffer, dllwgl##name, wgl##name);
#define WGL_FUNCTION(ret, name, params) bindOne(#name, dll##name, name);
#include "qgl/wglFunctions.h"
#undef WGL_FUNCTION
#undef WGL_CONTEXT_FUNCTION
  return ok;
}

// Rows outside the requested groups are not looked up, but their active pointer is still set to
// the dll twin, which drops any replacement installed earlier.
bool bindGLExtensions(U32 groups) {
  bool ok = true;
#define GL_EXT_FUNCTION(bit, ret, name, params)                                         \
  if (groups & (bit)) ok &= bindThroughContext(#name, dll##name, " Missing OpenGL extension '%s'"); \
  name = dll##name;
#include "qgl/glExtFunctions.h"
#undef GL_EXT_FUNCTION
  return ok;
}

// Unlike the GL extensions, rows outside the requested groups are left untouched, since there is
// no twin to copy from.
bool bindWGLExtensions(U32 groups) {
  bool ok = true;
#define WGL_EXT_FUNCTION(bit, ret, name, params) \
  if (groups & (bit)) ok &= bindThroughContext(#name, name, " Missing WGLEXT function '%s'");
#include "qgl/wglFunctions.h"
#undef WGL_EXT_FUNCTION
  return ok;
}

// Puts both pointers of every pair back on the stub. The flags at the end go with the active draw
// pointers, so they are cleared along with them.
void resetGLFunctions() {
#define GL_FUNCTION(ret, name, params) dll##name = name = stub_##name;
#define GLU_FUNCTION GL_FUNCTION
#define GL_EXT_FUNCTION(bit, ret, name, params) GL_FUNCTION(ret, name, params)
#include "qgl/glFunctions.h"
#include "qgl/gluFunctions.h"
#include "qgl/glExtFunctions.h"
#undef GL_EXT_FUNCTION
#undef GLU_FUNCTION
#undef GL_FUNCTION
  gOutlineEnabled = false;
  gMetricsEnabled = false;
}

void resetWGLFunctions() {
#define WGL_CONTEXT_FUNCTION(ret, name, params) dllwgl##name = wgl##name = stub_wgl##name;
#define WGL_FUNCTION(ret, name, params) dll##name = name = stub_##name;
#include "qgl/wglFunctions.h"
#undef WGL_FUNCTION
#undef WGL_CONTEXT_FUNCTION
}

void resetWGLExtFunctions() {
#define WGL_EXT_FUNCTION(bit, ret, name, params) name = stub_##name;
#include "qgl/wglFunctions.h"
#undef WGL_EXT_FUNCTION
}

// ---- life cycle

bool isOpenGLLibraryLoaded() { return gGLLibrary != nullptr; }

// Asked through the active pointer, so a stand-in table answers for itself;
// the stub is never called, so asking prints nothing.
bool isGLContextCurrent() {
  return wglGetCurrentContext != stub_wglGetCurrentContext && wglGetCurrentContext() != nullptr;
}

// Gives 0 when no library is loaded or the query writes nothing, so callers must be ready for 0.
S32 Platform::getMaxTextureSize() {
  GLint size = 0;
  if (isOpenGLLibraryLoaded()) glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
  return S32(size);
}

// Once both libraries are open, a further call returns true without looking at the names or
// binding again; changing libraries takes an unload first.
bool loadOpenGLLibrary(const char* glName, const char* gluName) {
  if (gGLLibrary && gGLULibrary) return true;
  if (!glName || !gluName) return false;

  // Each handle is tested on its own, so a call after a partly failed one opens only what is still
  // lacking.
  if (!gGLLibrary) {
    gGLLibrary = Platform::loadLibrary(glName);
    if (!gGLLibrary) {
      Con::errorf("loadOpenGLLibrary - could not load the OpenGL library '%s'", glName);
      return false;
    }
  }
  if (!gGLULibrary) {
    gGLULibrary = Platform::loadLibrary(gluName);
    if (!gGLULibrary) {
      Con::errorf("loadOpenGLLibrary - could not load the GLU library '%s'", gluName);
      return false;
    }
  }

  // A software renderer allocates and frees megabytes of scene memory every
  // frame; handed back to the kernel at each free, it is faulted in again
  // page by page on the next frame (two thirds of the drawing thread's time
  // at 10,000 bitmaps). Keep up to 64 MB of freed memory in the process.
  mallopt(M_TRIM_THRESHOLD, 64 << 20);

  // Missing functions are logged but do not fail the load, as their stubs stand in for them.
  if (!bindGLFunctions()) Con::errorf("You are missing some OpenGL functions.  That's bad.");
  if (!bindGLUFunctions()) Con::errorf("You are missing some GLU functions.  That's bad.");
  // The choice is a substring test on the library name: one containing "d3d" is searched for wd3d
  // names, while "libGL.so.1" is searched for wgl names.
  const char* prefix = std::strstr(glName, "d3d") ? "wd3d" : "wgl";
  if (!bindWGLFunctions(prefix)) Con::errorf("You are missing some WGL Functions.  That's REALLY bad.");
  return true;
}

// Between freeing the handles and the resets the pointers still lead into closed libraries, so no
// GL call may come in between. With nothing loaded this only resets.
void unloadOpenGLLibrary() {
  if (gGLLibrary) {
    Platform::freeLibrary(gGLLibrary);
    gGLLibrary = nullptr;
  }
  if (gGLULibrary) {
    Platform::freeLibrary(gGLULibrary);
    gGLULibrary = nullptr;
  }
  resetGLFunctions();
  resetWGLFunctions();
  resetWGLExtFunctions();
  gGLState.swapInterval = false;
}

// Returns true in every case; what was found is read from gGLState. Without an extension string,
// has() answers false for every name.
bool initOpenGLExtensions() {
  OpenGLCapabilities& c = gGLState;
  c.counterClass = 0;
  const char* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  // A substring test, which is why names listed without their GL_ prefix still match:
  // "NV_vertex_array_range" is found inside "GL_NV_vertex_array_range".
  auto has = [ext](const char* name) { return ext && std::strstr(ext, name) != nullptr; };

  // Collects the group bits of the extensions found, so that one bindGLExtensions call covers them
  // all. Probes with group 0 set a flag but bind nothing.
  U32 groups = 0;
  auto probe = [&](bool& flag, const char* name, U32 group) {
    flag = has(name);
    if (flag) groups |= group;
  };
  probe(c.palettedTexture, "GL_EXT_paletted_texture", GLExt_PalettedTexture);
  probe(c.compiledVertexArrays, "GL_EXT_compiled_vertex_array", GLExt_CompiledVertexArray);
  probe(c.multitexture, "GL_ARB_multitexture", GLExt_Multitexture);
  probe(c.blendColor, "GL_EXT_blend_color", GLExt_BlendColor);
  probe(c.blendMinMax, "GL_EXT_blend_minmax", GLExt_BlendEquation);
  probe(c.fogCoord, "GL_EXT_fog_coord", GLExt_FogCoord);
  probe(c.s3tc, "GL_EXT_texture_compression_s3tc", 0);
  probe(c.textureCompression, "GL_ARB_texture_compression", GLExt_TextureCompression);
  probe(c.vertexArrayRange, "NV_vertex_array_range", GLExt_VertexArrayRange);
  probe(c.fxt1, "3DFX_texture_compression_FXT1", 0);

  if (!bindGLExtensions(groups)) Con::warnf("You are missing some OpenGL Extensions.  This is bad.");

  c.packedPixels = has("GL_EXT_packed_pixels");
  c.textureEnvCombine = has("GL_EXT_texture_env_combine");
  c.edgeClamp = has("GL_EXT_texture_edge_clamp") || has("GL_SGIS_texture_edge_clamp");
  c.textureEnvAdd = has("GL_ARB_texture_env_add") || has("GL_EXT_texture_env_add");
  c.anisotropicFilter = has("GL_EXT_texture_filter_anisotropic");
  // The query is valid only where the extension exists, hence the test.
  if (c.anisotropicFilter) glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &c.maxAnisotropy);
  // Likewise only asked when supported; plain GL has a single texture unit.
  if (c.multitexture)
    glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &c.maxTextureUnits);
  else
    c.maxTextureUnits = 1;

  // Linux drivers never list the Windows name: a context that accepts a swap
  // interval has swap control.
  c.swapInterval = has("WGL_EXT_swap_control") || GLWindowSystem::probeSwapControl();
  if (!bindWGLExtensions(c.swapInterval ? U32(WGLExt_SwapControl) : 0u))
    Con::warnf("You are missing some WGLEXT Functions.  That's possibly VERY bad.");

  // One list drives both reports, so an extension added here shows up as either enabled or
  // disabled.
  struct Report {
    bool present;
    const char* text;
  };
  // The table below holds pointers to these buffers, so they must be filled before it is printed
  // and live as long as it does.
  char multiText[64], anisoText[96];
  std::snprintf(multiText, sizeof(multiText), "  ARB_multitexture (Max Texture Units: %d)", c.maxTextureUnits);
  std::snprintf(anisoText, sizeof(anisoText), "  EXT_texture_filter_anisotropic (Max anisotropy: %g)",
                double(c.maxAnisotropy));
  const Report enabled[] = {
      {c.multitexture, multiText},
      {c.blendColor, "  EXT_blend_color"},
      {c.blendMinMax, "  EXT_blend_minmax"},
      {c.palettedTexture, "  EXT_paletted_texture"},
      {c.compiledVertexArrays, "  EXT_compiled_vertex_array"},
      {c.vertexArrayRange, "  NV_vertex_array_range"},
      {c.textureEnvCombine, "  EXT_texture_env_combine"},
      {c.packedPixels, "  EXT_packed_pixels"},
      {c.fogCoord, "  EXT_fog_coord"},
      {c.textureCompression, "  ARB_texture_compression"},
      {c.s3tc, "  EXT_texture_compression_s3tc"},
      {c.fxt1, "  3DFX_texture_compression_FXT1"},
      {c.textureEnvAdd, "  (ARB|EXT)_texture_env_add"},
      {c.anisotropicFilter, anisoText},
      {c.swapInterval, "  WGL_EXT_swap_control"},
  };
  Con::printf("OpenGL Init: Enabled Extensions");
  for (const Report& r : enabled)
    if (r.present) Con::printf("%s", r.text);
  Con::warnf("OpenGL Init: Disabled Extensions");
  for (const Report& r : enabled) {
    if (r.present) continue;
    // Compared by address, not by content: the two rows with a formatted number are printed
    // without it here, as the number means nothing for an absent extension.
    if (r.text == multiText)
      Con::warnf("  ARB_multitexture");
    else if (r.text == anisoText)
      Con::warnf("  EXT_texture_filter_anisotropic");
    else
      Con::warnf("%s", r.text);
  }
  Con::printf("%s", "");

  Con::setBoolVariable("$FogCoordSupported", c.fogCoord);
  Con::setBoolVariable("$TextureCompressionSupported", c.textureCompression);
  Con::setBoolVariable("$AnisotropySupported", c.anisotropicFilter);
  Con::setBoolVariable("$PalettedTextureSupported", c.palettedTexture);
  Con::setBoolVariable("$SwapIntervalSupported", c.swapInterval);

  // A preference for paletted textures cannot be met without the extension, so it is switched off
  // and 16-bit textures are forced in its place.
  if (!c.palettedTexture && Con::getBoolVariable("$pref::OpenGL::forcePalettedTexture")) {
    Con::setBoolVariable("$pref::OpenGL::forcePalettedTexture", false);
    Con::setBoolVariable("$pref::OpenGL::force16BitTexture", true);
  }
  return true;
}
