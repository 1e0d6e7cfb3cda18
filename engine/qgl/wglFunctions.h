// The window-system entry points, in binding order. The platform layer binds
// them to its own context functions, found by name.
// WGL_CONTEXT_FUNCTION(ret, name, params): the nine context functions, whose
//   looked-up name is a prefix ("wgl" or "wd3d") followed by `name`;
// WGL_FUNCTION(ret, name, params): the five looked up under their own name;
// WGL_EXT_FUNCTION(group bit, ret, name, params): the five extension names,
//   resolved through wglGetProcAddress, with one pointer each.
// Define the macros you need; the others expand to nothing.
#ifndef WGL_CONTEXT_FUNCTION
#define WGL_CONTEXT_FUNCTION(ret, name, params)
#define WGL_CONTEXT_FUNCTION_DEFAULTED
#endif
#ifndef WGL_FUNCTION
#define WGL_FUNCTION(ret, name, params)
#define WGL_FUNCTION_DEFAULTED
#endif
#ifndef WGL_EXT_FUNCTION
#define WGL_EXT_FUNCTION(bit, ret, name, params)
#define WGL_EXT_FUNCTION_DEFAULTED
#endif
WGL_CONTEXT_FUNCTION(GLboolean, CopyContext, (GLContextHandle, GLContextHandle, GLuint))
WGL_CONTEXT_FUNCTION(GLContextHandle, CreateContext, (GLWindowHandle))
WGL_CONTEXT_FUNCTION(GLboolean, DeleteContext, (GLContextHandle))
WGL_CONTEXT_FUNCTION(GLContextHandle, GetCurrentContext, ())
WGL_CONTEXT_FUNCTION(GLWindowHandle, GetCurrentDC, ())
WGL_CONTEXT_FUNCTION(GLProc, GetProcAddress, (const char*))
WGL_CONTEXT_FUNCTION(GLboolean, MakeCurrent, (GLWindowHandle, GLContextHandle))
WGL_CONTEXT_FUNCTION(GLboolean, ShareLists, (GLContextHandle, GLContextHandle))
WGL_CONTEXT_FUNCTION(GLboolean, DescribeLayerPlane, (GLWindowHandle, GLint, GLint, GLuint, void*))
WGL_FUNCTION(GLint, wglChoosePixelFormat, (GLWindowHandle, const GLPixelFormat*))
WGL_FUNCTION(GLint, wglDescribePixelFormat, (GLWindowHandle, GLint, GLuint, GLPixelFormat*))
WGL_FUNCTION(GLint, wglGetPixelFormat, (GLWindowHandle))
WGL_FUNCTION(GLboolean, wglSetPixelFormat, (GLWindowHandle, GLint, const GLPixelFormat*))
WGL_FUNCTION(GLboolean, wglSwapBuffers, (GLWindowHandle))
WGL_EXT_FUNCTION(1, const char*, wglGetExtensionsStringARB, (GLWindowHandle))
WGL_EXT_FUNCTION(2, GLboolean, wglSwapIntervalEXT, (GLint))
WGL_EXT_FUNCTION(2, GLint, wglGetSwapIntervalEXT, ())
WGL_EXT_FUNCTION(4, GLboolean, wglGetDeviceGammaRamp3DFX, (GLWindowHandle, void*))
WGL_EXT_FUNCTION(4, GLboolean, wglSetDeviceGammaRamp3DFX, (GLWindowHandle, const void*))
#ifdef WGL_CONTEXT_FUNCTION_DEFAULTED
#undef WGL_CONTEXT_FUNCTION
#undef WGL_CONTEXT_FUNCTION_DEFAULTED
#endif
#ifdef WGL_FUNCTION_DEFAULTED
#undef WGL_FUNCTION
#undef WGL_FUNCTION_DEFAULTED
#endif
#ifdef WGL_EXT_FUNCTION_DEFAULTED
#undef WGL_EXT_FUNCTION
#undef WGL_EXT_FUNCTION_DEFAULTED
#endif
