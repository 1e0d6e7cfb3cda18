#pragma once
// The OpenGL entry-point table: the rendering layer's interface to GL. The
// program never links against GL: every GL, GLU and window-system entry point
// is a process-wide function pointer that starts on a default stub, is filled
// from the libraries loaded by name, and goes back to its stub on unload.
// Callers use the active pointer (glBegin); the library pointer (dllglBegin)
// keeps what the library gave, so the diagnostic modes can reroute the active
// one and restore it. The platform layer defines the pointers and does the
// loading. Include this instead of the system GL headers.
#include "qgl/glTypes.h"

// Never exported: a pointer named like a GL function must not stand in for
// that function inside the loaded driver.
#define GL_POINTER_LINKAGE __attribute__((visibility("hidden")))

#define GL_FUNCTION(ret, name, params)         \
  typedef ret(*name##_t) params;               \
  extern GL_POINTER_LINKAGE name##_t name;     \
  extern GL_POINTER_LINKAGE name##_t dll##name;
#define GLU_FUNCTION GL_FUNCTION
#define GL_EXT_FUNCTION(bit, ret, name, params) GL_FUNCTION(ret, name, params)
#define WGL_FUNCTION GL_FUNCTION
#define WGL_CONTEXT_FUNCTION(ret, name, params) GL_FUNCTION(ret, wgl##name, params)
#include "qgl/glFunctions.h"
#include "qgl/gluFunctions.h"
#include "qgl/glExtFunctions.h"
#include "qgl/wglFunctions.h"
#undef WGL_CONTEXT_FUNCTION
#undef WGL_FUNCTION
#undef GL_EXT_FUNCTION
#undef GLU_FUNCTION
#undef GL_FUNCTION

// The WGL extension entry points have a single pointer.
#define WGL_EXT_FUNCTION(bit, ret, name, params) \
  typedef ret(*name##_t) params;                 \
  extern GL_POINTER_LINKAGE name##_t name;
#include "qgl/wglFunctions.h"
#undef WGL_EXT_FUNCTION

// What the driver supports. Zero at start.
struct OpenGLCapabilities {
  bool multitexture;
  bool blendColor;
  bool blendMinMax;
  bool packedPixels;
  bool textureEnvAdd;
  bool compiledVertexArrays;
  bool textureEnvCombine;
  bool vertexArrayRange;
  bool fogCoord;
  bool edgeClamp;
  bool textureCompression;
  bool s3tc;
  bool fxt1;
  bool anisotropicFilter;
  bool palettedTexture;
  bool swapInterval;
  U32 triangleCount[4];
  U32 primitiveCount[4];
  U32 counterClass;
  F32 maxAnisotropy;
  S32 maxTextureUnits;
};
extern OpenGLCapabilities gGLState;

// Whether the diagnostic modes own the draw pointers.
extern bool gOutlineEnabled;
extern bool gMetricsEnabled;

// Extension groups selectable by bindGLExtensions / bindWGLExtensions.
enum GLExtensionGroup : U32 {
  GLExt_Multitexture = 1,
  GLExt_TextureCompression = 2,
  GLExt_CompiledVertexArray = 4,
  GLExt_FogCoord = 8,
  GLExt_PalettedTexture = 16,
  GLExt_VertexArrayRange = 32,
  GLExt_BlendColor = 64,
  GLExt_BlendEquation = 128,
};
enum WGLExtensionGroup : U32 {
  WGLExt_ExtensionsString = 1,
  WGLExt_SwapControl = 2,
  WGLExt_GammaRamp3DFX = 4,
};

bool loadOpenGLLibrary(const char* glName, const char* gluName);
bool initOpenGLExtensions();
void unloadOpenGLLibrary();
bool isOpenGLLibraryLoaded();
// Whether GL may be called now: the window-system table is bound and says a
// rendering context is current. False before the first window, with no
// display (a headless run) and between a context's loss and its rebuild.
bool isGLContextCurrent();

bool bindGLFunctions();
bool bindGLUFunctions();
bool bindWGLFunctions(const char* prefix);
bool bindGLExtensions(U32 groups);
bool bindWGLExtensions(U32 groups);
void resetGLFunctions();
void resetWGLFunctions();
void resetWGLExtFunctions();

// The diagnostic modes behind GLEnableOutline / GLEnableMetrics.
void setOutlineMode(bool enable);
void setMetricsMode(bool enable);
