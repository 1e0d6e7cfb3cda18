#pragma once
// A canvas in a real window on the test's own X server: createCanvas in the
// test process, the main loop's input part pumped by hand, xdotool, and
// colours read back from the back buffer before the swap. Without a display
// the cases skip.
#include <gtest/gtest.h>
#include <SDL2/SDL.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "canvasTestUtil.h"
#include "game/gameSteps.h"
#include "platform/gameInterface.h"
#include "platform/platformInput.h"
#include "platform/platformVideo.h"
#include "platformLinux/linuxEvents.h"
#include "platformLinux/linuxInput.h"
#include "platformLinux/linuxWindow.h"
#include "qgl/glBinding.h"
#include "skidlarkUnderX.h"

// Last: Xlib defines names that other headers use.
#include <SDL2/SDL_syswm.h>

namespace corvex::test {

using RGB = std::vector<int>;

class CanvasUnderX : public CanvasTest {
 protected:
  void SetUp() override {
    CANVAS_NEEDS_DISPLAY();
    SimTest::SetUp();
    mReady = true;
    probeLog().clear();
    GameSteps::resetDefaults();
    ASSERT_TRUE(GameSteps::getInit("textureManager")());
    ASSERT_TRUE(GameSteps::getInit("resourceManager")());
    Input::init();
    LinuxInput::loadKeyboardLayout("us");
    Con::setVariable("$pref::Video::fullScreen", "0");
    Con::setVariable("$pref::Video::windowedRes", "640 480 32");
    Con::setVariable("$pref::Video::displayDevice", "OpenGL");
    Con::setVariable("$GUI::fontCacheDirectory", "");
    ASSERT_EQ(callGlobal("createCanvas", "Canvas X Test"), "1");
    ASSERT_NE(Canvas, nullptr);
    canvas = Canvas;
    ASSERT_NE(LinuxWindow::getWindow(), nullptr);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(LinuxWindow::getWindow(), &info));
    xid = std::to_string(static_cast<unsigned long>(info.info.x11.window));
    pumpFor(200);  // let the window map
  }
  void TearDown() override {
    if (!mReady) return;
    Sim::shutdown();
    Canvas = nullptr;
    Video::destroy();
    Video::resetState();
    LinuxWindow::shutdownVideo();
    unloadOpenGLLibrary();
    Platform::setWindowCreated(false);
    Input::destroy();
    GameSteps::getShutdown("resourceManager")();
    GameSteps::getShutdown("textureManager")();
  }

  // Runs the main loop's input part: the pump, then the application object's
  // dispatch (canvas first, then the action maps).
  bool pumpUntil(const std::function<bool()>& done, int ms = 60000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      bool quit = false;
      LinuxEvents::pump(LinuxEvents::kPumpLimit, quit);
      Game->processEvents();
      if (done()) return true;
      SDL_Delay(5);
    }
    return done();
  }
  void pumpFor(int ms) {
    pumpUntil([] { return false; }, ms);
  }
  bool xdo(const std::string& args) { return runCommand("xdotool " + args + " >/dev/null 2>&1") == 0; }
  bool focus() {
    if (!xdo("windowfocus --sync " + xid)) return false;
    return pumpUntil([] { return LinuxInput::isWindowActive(); });
  }
  bool logHas(const std::string& line) {
    for (const std::string& l : probeLog())
      if (l == line) return true;
    return false;
  }

  // Draws one frame without swapping and reads the back buffer at (x, y).
  RGB pixel(S32 x, S32 y, bool render = true) {
    if (render) canvas->renderFrame(false, false);
    S32 w = 0, h = 0;
    Platform::getWindowSize(w, h);
    GLubyte p[4] = {};
    glReadBuffer(GL_BACK);
    glReadPixels(x, h - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2]};
  }
  void eval(const char* script) { Con::evaluate(script); }

  std::string xid;
  bool mReady = false;
};

}  // namespace corvex::test
