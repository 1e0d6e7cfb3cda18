// The window-system names over a real SDL GL context. Needs an X display; the
// test build also runs it under its own Xvfb (tests/Tests.cmake).
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "console/console.h"
#include "console/consoleTestUtil.h"
#include "qgl/glBinding.h"

namespace {

// Each stage needs the one before it: the binding is loaded first, then a window and context are
// made, then extensions are looked up, and only then is anything drawn. The ASSERT lines stop the
// test where a null window or context would reach later calls.
TEST(GLContext, DrawsThroughTheBindingOnARealContext) {
  if (!std::getenv("DISPLAY")) {
    // With CORVEX_REQUIRE_DISPLAY set, a missing display fails, so a run that must have one cannot
    // pass by skipping.
    if (std::getenv("CORVEX_REQUIRE_DISPLAY")) FAIL() << "no X display";
    GTEST_SKIP() << "needs an X display";
  }
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  corvex::test::ConsoleCapture cap;
  unloadOpenGLLibrary();
  ASSERT_TRUE(loadOpenGLLibrary("opengl32", "glu32"));

  GLPixelFormat wanted;
  EXPECT_EQ(wglChoosePixelFormat(nullptr, &wanted), 1);
  SDL_Window* window = SDL_CreateWindow("gl", 0, 0, 32, 32, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  GLContextHandle context = wglCreateContext(window);
  ASSERT_NE(context, nullptr) << SDL_GetError();
  EXPECT_EQ(wglMakeCurrent(window, context), GL_TRUE);
  EXPECT_EQ(wglGetCurrentContext(), context);
  EXPECT_EQ(wglGetCurrentDC(), window);

  GLPixelFormat got;
  EXPECT_EQ(wglDescribePixelFormat(window, 1, sizeof(got), &got), 1);
  EXPECT_GE(got.depthBits, 16);

  EXPECT_TRUE(initOpenGLExtensions());
  EXPECT_TRUE(gGLState.multitexture);
  EXPECT_GE(gGLState.maxTextureUnits, 2);
  // SDL returns 0 on success, so the flag has to agree with whether this driver accepts an
  // interval of 0.
  EXPECT_EQ(gGLState.swapInterval, SDL_GL_SetSwapInterval(0) == 0);
  if (gGLState.swapInterval) {
    EXPECT_EQ(wglSwapIntervalEXT(0), GL_TRUE);
  }
  glActiveTextureARB(GL_TEXTURE0_ARB);

  glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  // Starts as zeros, so a read that wrote nothing would fail the check for 255 in red.
  GLubyte pixel[4] = {};
  glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  EXPECT_EQ(pixel[0], 255);
  EXPECT_EQ(pixel[1], 0);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  EXPECT_EQ(wglSwapBuffers(window), GL_TRUE);

  for (const std::string& l : cap.lines())
    EXPECT_EQ(l.find("Could not load"), std::string::npos) << l;

  // The context is released before it is deleted, and the window it was made for outlives it.
  EXPECT_EQ(wglMakeCurrent(window, nullptr), GL_TRUE);
  EXPECT_EQ(wglDeleteContext(context), GL_TRUE);
  SDL_DestroyWindow(window);
  unloadOpenGLLibrary();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
