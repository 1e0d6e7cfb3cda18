// Expands GL_EACH_FUNCTION(ret, name, params) once for every pointer of the
// GL, GLU and window-system tables, under the pointer's own name (context
// functions as "wgl" + name). Define GL_EACH_FUNCTION, include, undefine it.
// No include guard: every inclusion expands the lists again.
#define GL_FUNCTION(ret, name, params) GL_EACH_FUNCTION(ret, name, params)
#define GLU_FUNCTION GL_FUNCTION
#define GL_EXT_FUNCTION(bit, ret, name, params) GL_FUNCTION(ret, name, params)
#define WGL_CONTEXT_FUNCTION(ret, name, params) GL_FUNCTION(ret, wgl##name, params)
#define WGL_FUNCTION GL_FUNCTION
#define WGL_EXT_FUNCTION(bit, ret, name, params) GL_FUNCTION(ret, name, params)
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
