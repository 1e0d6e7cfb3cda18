#pragma once
// GL scalar types, constants and the window-system handles of the binding.
#include "platform/types.h"
#include "qgl/glConstants.h"

typedef unsigned int GLenum;
typedef unsigned char GLboolean;
typedef unsigned int GLbitfield;
typedef void GLvoid;
typedef signed char GLbyte;
typedef short GLshort;
typedef int GLint;
typedef int GLsizei;
typedef unsigned char GLubyte;
typedef unsigned short GLushort;
typedef unsigned int GLuint;
typedef float GLfloat;
typedef float GLclampf;
typedef double GLdouble;
typedef double GLclampd;

// Window-system handles, opaque here: the platform layer says what a context
// and a window are.
typedef void* GLContextHandle;
typedef void* GLWindowHandle;
typedef void (*GLProc)();

// What wglChoosePixelFormat asks for and wglDescribePixelFormat reports.
struct GLPixelFormat {
  U32 size = sizeof(GLPixelFormat);
  bool doubleBuffer = true;
  U8 colorBits = 32;
  U8 redBits = 8;
  U8 greenBits = 8;
  U8 blueBits = 8;
  U8 alphaBits = 8;
  U8 depthBits = 24;
  U8 stencilBits = 8;
};
