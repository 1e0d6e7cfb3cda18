// The OpenGL display device on a real X server with Mesa. These run in their
// own Xvfb child (tests/Tests.cmake); without a display they skip.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/consoleTestUtil.h"
#include "platform/platformVideo.h"
#include "platform/platformWindow.h"
#include "platformLinux/linuxLibrary.h"
#include "platformLinux/linuxOGLVideo.h"
#include "platformLinux/linuxWindow.h"
#include "qgl/glBinding.h"
#include "recordingGame.h"

namespace {

using corvex::test::ConsoleCapture;

// Counts the texture hooks, so a test can tell that a rebuild of the window killed and restored
// the textures exactly once.
struct CountingGame : corvex::test::RecordingGame {
  int kills = 0;
  int resurrects = 0;
  void textureKill() override { ++kills; }
  void textureResurrect() override { ++resurrects; }
};

struct DisplayX11 : ::testing::Test {
  ConsoleCapture cap;
  CountingGame game;

  void SetUp() override {
    // Both FAIL and GTEST_SKIP leave SetUp and keep the test body from running, but TearDown still
    // runs, so its calls have to cope with a device that was not opened. CORVEX_REQUIRE_DISPLAY
    // turns the skip into a failure for runs where a missing display would hide lost coverage.
    if (!std::getenv("DISPLAY")) {
      if (std::getenv("CORVEX_REQUIRE_DISPLAY")) FAIL() << "no X display";
      GTEST_SKIP() << "needs an X display";
    }
    Con::setVariable("$pref::Video::fullScreen", "0");
    Con::setVariable("$pref::Video::windowedRes", "640 480 32");
    Con::setVariable("$pref::Video::displayDevice", "OpenGL");
    // With no remembered driver, the next initWindow profiles the driver again and fills these in.
    // A value left by an earlier test would make the outcome depend on test order.
    Con::setVariable("$pref::Video::profiledVendor", "");
    Con::setVariable("$pref::Video::profiledRenderer", "");
  }
  // The order matters: the device goes first, while its window and context still exist, and the GL
  // library goes last, because the calls before it may still go through the bound functions.
  // Video::destroy leaves the window open, so the window needs its own shutdown.
  void TearDown() override {
    Video::destroy();
    Video::resetState();
    Video::resetGammaState();
    LinuxWindow::shutdownVideo();
    unloadOpenGLLibrary();
    Platform::setWindowCreated(false);
  }

  // Looks for a part of a line in what was captured since the last cap.clear(). A check that some
  // text is absent therefore needs a clear just before the step it is about.
  bool hasLine(const std::string& text) const {
    for (const std::string& l : cap.lines())
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  // Runs a console function; the first entry is its name, the rest are its arguments, and the
  // result comes back as text, such as "1" for success.
  static const char* call(std::vector<const char*> argv) {
    return Con::executeGlobal(S32(argv.size()), argv.data());
  }
  // Asks SDL for the size and not the video layer, so that the real window is compared, not the
  // stored preference.
  static void windowSize(S32& w, S32& h) { SDL_GetWindowSize(LinuxWindow::getWindow(), &w, &h); }
};

TEST_F(DisplayX11, InitWindowOpensTheWindowAndDrawsThroughTheDevice) {
  Platform::initWindow(640, 480, "Skidlark Video Test");
  EXPECT_TRUE(hasLine(std::string(81, '-')));
  EXPECT_TRUE(hasLine("0 Video Initialization:"));
  EXPECT_TRUE(hasLine("   Accelerated OpenGL display device detected."));
  EXPECT_TRUE(hasLine("Activating the OpenGL display device..."));
  EXPECT_TRUE(hasLine("Setting screen mode to 640x480x32 (w)..."));
  EXPECT_TRUE(hasLine("OpenGL driver information:"));
  EXPECT_TRUE(hasLine("  Renderer: "));
  // "Could not load" is what a stub prints when an unbound GL function is called, so its absence
  // shows that start-up used bound functions.
  for (const std::string& l : cap.lines()) EXPECT_EQ(l.find("Could not load"), std::string::npos) << l;

  SDL_Window* win = LinuxWindow::getWindow();
  ASSERT_NE(win, nullptr);
  EXPECT_STREQ(SDL_GetWindowTitle(win), "Skidlark Video Test");
  EXPECT_TRUE(Platform::isWindowCreated());
  S32 w, h;
  windowSize(w, h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  EXPECT_EQ(Video::getResolution(), Resolution(640, 480, 32));
  EXPECT_STREQ(Con::getVariable("$pref::Video::windowedRes"), "640 480 32");
  // The X server's screen has to be 1024x768x32; the size limits further down rely on it.
  EXPECT_STREQ(call({"getDesktopResolution"}), "1024 768 32");

  std::string info = call({"getVideoDriverInfo"});
  EXPECT_NE(info.find("Mesa"), std::string::npos) << info;
  // Three tabs separate four fields.
  EXPECT_EQ(std::count(info.begin(), info.end(), '\t'), 3);

  // A new windowed size at the same depth keeps the context.
  GLContextHandle ctx = SDL_GL_GetCurrentContext();
  // Drops the lines of the first activation, so the check for "Destroying the window..." sees the
  // resize alone.
  cap.clear();
  EXPECT_TRUE(Video::setResolution(800, 600, 32));
  EXPECT_EQ(SDL_GL_GetCurrentContext(), ctx);
  EXPECT_EQ(LinuxWindow::getWindow(), win);
  EXPECT_FALSE(hasLine("Destroying the window..."));
  windowSize(w, h);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);
  EXPECT_STREQ(call({"getRes"}), "800 600 32");

  // Too small: refused, nothing changes.
  EXPECT_STREQ(call({"setScreenMode", "300", "300", "32", "0"}), "0");
  EXPECT_TRUE(hasLine("OpenGLDevice::setScreenMode -- can't go smaller than 320x320!"));
  windowSize(w, h);
  EXPECT_EQ(w, 800);

  // As large as the desktop in a window: the window opens, with no warning.
  cap.clear();
  EXPECT_TRUE(Video::setResolution(1024, 768, 32));
  EXPECT_FALSE(hasLine("larger than desktop"));
  windowSize(w, h);
  EXPECT_EQ(w, 1024);

  // Beyond it: refused, the window and the stored size stay.
  for (U32 side : {1025u, 100000u, 2147483647u, 4294967295u}) {
    cap.clear();
    // Tries the bad value as width and then as height. 4294967295 turns into -1 as a signed 32-bit
    // number and would pass a signed "larger than 1024" comparison, so the limit has to hold for
    // the unsigned value.
    EXPECT_FALSE(Video::setResolution(side, 700, 32)) << side;
    EXPECT_FALSE(Video::setResolution(800, side, 32)) << side;
    EXPECT_TRUE(hasLine("can't switch to resolution larger than desktop in windowed mode!"));
    EXPECT_FALSE(hasLine("Setting screen mode")) << side;
  }
  windowSize(w, h);
  EXPECT_EQ(w, 1024);
  EXPECT_EQ(h, 768);
  EXPECT_STREQ(call({"getRes"}), "1024 768 32");
  EXPECT_STREQ(Con::getVariable("$pref::Video::windowedRes"), "1024 768 32");

  // Cleared back buffer reads back the colour.
  glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  // The pixel has to be read before swapBuffers, since the contents of the back buffer are
  // undefined after a swap.
  glReadBuffer(GL_BACK);
  GLubyte px[4] = {};
  glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
  EXPECT_EQ(px[0], 0);
  EXPECT_EQ(px[1], 255);
  EXPECT_EQ(px[2], 0);
  Video::swapBuffers();
  // GL holds an error until it is asked for, so this check also covers the earlier drawing calls.
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

  // Succeeds exactly when swap control was detected, so the test holds on servers with and without
  // it.
  EXPECT_EQ(Video::setVerticalSync(false), gGLState.swapInterval);

  cap.clear();
  Video::destroy();
  EXPECT_TRUE(hasLine("Shutting down the OpenGL display device..."));
  EXPECT_NE(LinuxWindow::getWindow(), nullptr) << "the window stays";
}

TEST_F(DisplayX11, SecondActivationRebuildsWithoutProfilingAgain) {
  Platform::initWindow(640, 480, "again");
  ASSERT_NE(LinuxWindow::getWindow(), nullptr);
  EXPECT_STRNE(Con::getVariable("$pref::Video::profiledVendor"), "");
  EXPECT_STREQ(Con::getVariable("$pref::Video::displayDevice"), "OpenGL");
  EXPECT_STREQ(Con::getVariable("$pref::OpenGL::allowTexGen"), "1");

  // Profiling writes this variable, so an odd value that survives the second activation shows that
  // the profiling step was left out.
  Con::setVariable("$pref::Video::safeModeOn", "7");
  cap.clear();
  EXPECT_STREQ(call({"setDisplayDevice", "OpenGL"}), "1");
  EXPECT_STREQ(Con::getVariable("$pref::Video::safeModeOn"), "7") << "profiling ran again";
  EXPECT_TRUE(hasLine("Killing the texture manager..."));
  EXPECT_TRUE(hasLine("Destroying the window..."));
  EXPECT_TRUE(hasLine("Resurrecting the texture manager..."));
  // The counters run from the start of the test, so a count of 1 also shows that the first
  // activation killed no textures.
  EXPECT_EQ(game.kills, 1);
  EXPECT_EQ(game.resurrects, 1);
  EXPECT_EQ(Video::getResolution(), Resolution(640, 480, 32));
  ASSERT_NE(SDL_GL_GetCurrentContext(), nullptr);
  // SetUp does not reset this variable, so the test puts it back itself.
  Con::setVariable("$pref::Video::safeModeOn", "");
}

// Whether the display has gamma ramps depends on the server, so the test accepts both answers and
// checks that they agree: the base stays at -1 exactly when the gamma could not be read, and
// changing the mode still works afterwards.
TEST_F(DisplayX11, GammaRefusedByTheDisplayKeepsRunning) {
  Platform::initWindow(640, 480, "gamma");
  ASSERT_NE(LinuxWindow::getWindow(), nullptr);
  F32 g = -5;
  bool readable = Video::getGamma(g);
  if (readable) {
    EXPECT_GT(g, 0.f);
  }
  call({"videoSetGammaCorrection", "0.8"});
  EXPECT_EQ(Video::getGammaBase() == -1.f, !readable);
  EXPECT_TRUE(Video::setResolution(700, 500, 32));
}

TEST_F(DisplayX11, FullScreenAndBackAndARefusedMode) {
  Platform::initWindow(640, 480, "fs");
  SDL_Window* win = LinuxWindow::getWindow();
  ASSERT_NE(win, nullptr);
  GLContextHandle ctx = SDL_GL_GetCurrentContext();
  // Profiling picked safe mode, which rebuilds on every full-screen change.
  EXPECT_STREQ(Con::getVariable("$pref::Video::safeModeOn"), "1");
  // Turned off so that the switch keeps its window and context, which the checks below compare
  // with the first ones.
  Con::setVariable("$pref::Video::safeModeOn", "0");

  EXPECT_STREQ(call({"toggleFullScreen"}), "1");
  EXPECT_TRUE(Video::isFullScreen());
  // SDL's desktop full-screen flag includes this bit, so either kind of full screen passes.
  EXPECT_TRUE(SDL_GetWindowFlags(win) & SDL_WINDOW_FULLSCREEN);
  EXPECT_STREQ(Con::getVariable("$pref::Video::fullScreen"), "1");
  EXPECT_EQ(SDL_GL_GetCurrentContext(), ctx);
  EXPECT_EQ(LinuxWindow::getWindow(), win);

  cap.clear();
  EXPECT_STREQ(call({"toggleFullScreen"}), "1");
  EXPECT_FALSE(Video::isFullScreen());
  EXPECT_TRUE(hasLine("Changing to the desktop display settings (1024x768x32)..."));
  EXPECT_FALSE(SDL_GetWindowFlags(win) & SDL_WINDOW_FULLSCREEN);

  // No listed mode and none the display offers: refused with the alert, the
  // window and context stay usable.
  Video::getCurrentDevice()->getResolutionList().clear();
  cap.clear();
  // Must leave the state from before the call: windowed, with the preference still "0" and the
  // same window.
  EXPECT_FALSE(Video::setScreenMode(4000, 3000, 32, true));
  EXPECT_TRUE(hasLine("OpenGLDevice::setScreenMode - ChangeDisplaySettings failed."));
  EXPECT_TRUE(hasLine("Display Change Failed"));
  EXPECT_TRUE(hasLine("The specified mode is not supported by this device."));
  EXPECT_FALSE(Video::isFullScreen());
  EXPECT_STREQ(Con::getVariable("$pref::Video::fullScreen"), "0");
  EXPECT_EQ(LinuxWindow::getWindow(), win);
  EXPECT_TRUE(Video::setResolution(640, 480, 32));
  glClear(GL_COLOR_BUFFER_BIT);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  Con::setVariable("$pref::Video::safeModeOn", "");
}

TEST_F(DisplayX11, MissingGLLibraryMeansNoDeviceAndNoCrash) {
  // Takes effect because TearDown unloaded the libraries; a load with both still open would return
  // early and not look at the name.
  Platform::setLibraryOverride("opengl32", "/nonexistent/libGL-missing.so.1");
  Platform::initWindow(640, 480, "no gl");
  // Removed at once, as the override is global and would also hit later tests.
  Platform::setLibraryOverride("opengl32", nullptr);
  EXPECT_TRUE(hasLine("   Accelerated OpenGL display device not detected."));
  EXPECT_TRUE(hasLine("\"OpenGL\" display device not found!"));
  EXPECT_EQ(LinuxWindow::getWindow(), nullptr);
  EXPECT_EQ(Video::getCurrentDevice(), nullptr);
  EXPECT_FALSE(Video::setResolution(800, 600, 32));
  // With no device there is nothing to swap, and the call must simply return.
  Video::swapBuffers();
}

}  // namespace
