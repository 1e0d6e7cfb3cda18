#pragma once
// A hidden SDL window with a current GL context, drawn through the binding,
// for tests that read pixels back from the back buffer. open() skips the test
// without a display (fails it when CORVEX_REQUIRE_DISPLAY is set); callers
// return when the test is skipped or has failed.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/platformWindow.h"
#include "qgl/glBinding.h"

namespace corvex::test {

class GLWindowUnderX {
 public:
  void open(S32 width, S32 height, const char* title) {
    if (!std::getenv("DISPLAY")) {
      if (std::getenv("CORVEX_REQUIRE_DISPLAY")) FAIL() << "no X display";
      GTEST_SKIP() << "needs an X display";
    }
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    mVideo = true;
    unloadOpenGLLibrary();
    ASSERT_TRUE(loadOpenGLLibrary("opengl32", "glu32"));
    GLPixelFormat wanted;
    ASSERT_EQ(wglChoosePixelFormat(nullptr, &wanted), 1);
    mWindow = SDL_CreateWindow(title, 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(mWindow, nullptr) << SDL_GetError();
    mContext = wglCreateContext(mWindow);
    ASSERT_NE(mContext, nullptr) << SDL_GetError();
    ASSERT_EQ(wglMakeCurrent(mWindow, mContext), GL_TRUE);
    ASSERT_TRUE(initOpenGLExtensions());
    Platform::getWindowSize(mOldW, mOldH);
    Platform::setWindowSize(width, height);
    mSized = true;
  }
  void close() {
    if (mSized) Platform::setWindowSize(mOldW, mOldH);
    if (mContext) {
      wglMakeCurrent(mWindow, nullptr);
      wglDeleteContext(mContext);
    }
    if (mWindow) SDL_DestroyWindow(mWindow);
    if (mVideo) {
      unloadOpenGLLibrary();
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    mSized = mVideo = false;
    mWindow = nullptr;
    mContext = nullptr;
  }

 private:
  SDL_Window* mWindow = nullptr;
  GLContextHandle mContext = nullptr;
  S32 mOldW = 0, mOldH = 0;
  bool mSized = false, mVideo = false;
};

}  // namespace corvex::test
