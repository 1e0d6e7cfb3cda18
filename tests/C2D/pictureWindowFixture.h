// A 640 x 480 GL window over a temporary folder, with the resource and
// texture managers up: what the X11 tests of textures, image maps,
// animations, sprites, particles and tiles stand on. PictureStage takes the
// steps; PictureWindowFixture takes them around each case, by default with
// the sprite test pictures in the folder. Without a display the test skips
// (or fails when CORVEX_REQUIRE_DISPLAY is set).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "console/console.h"
#include "console/consoleTestUtil.h"
#include "console/simManager.h"
#include "core/resManager.h"
#include "gui/canvas/skidlarkUnderX.h"
#include "platform/platformFile.h"
#include "platform/platformVideo.h"
#include "platform/platformWindow.h"
#include "platformLinux/linuxWindow.h"
#include "qgl/gBitmap.h"
#include "qgl/gFont.h"
#include "qgl/glBinding.h"
#include "qgl/textureManager.h"
#include "testUtil.h"

namespace corvex::test {

// The steps in the order the tests take them; a test may put its own between
// them (pictures into the folder before the managers scan it, a window
// opened later, a tick state of its own).
struct PictureStage {
  std::string root, oldCwd;

  // Video prefs for a 640 x 480 window, and a fresh temporary folder made the
  // current one; false when it cannot be entered.
  bool enterFolder(const char* tag) {
    Con::setVariable("$pref::Video::fullScreen", "0");
    Con::setVariable("$pref::Video::windowedRes", "640 480 32");
    Con::setVariable("$pref::Video::displayDevice", "OpenGL");
    root = std::filesystem::canonical(makeTempDir(tag)).string();
    oldCwd = Platform::getCurrentDirectory();
    return Platform::setCurrentDirectory(root.c_str());
  }

  // The resource manager over the folder with the picture loaders (and the
  // font loader when asked), then the texture manager.
  void startManagers(bool fonts = false) {
    ResManager::create();
    registerBitmapLoaders();
    if (fonts) registerFontLoader();
    ResourceManager->addPath(root.c_str());
    TextureManager::create();
  }

  // The managers, the window and the GL library gone, ready for the next window.
  static void stopVideo() {
    if (TextureManager::isCreated()) TextureManager::destroy();
    ResManager::destroy();
    Video::destroy();
    Video::resetState();
    Video::resetGammaState();
    LinuxWindow::shutdownVideo();
    unloadOpenGLLibrary();
    Platform::setWindowCreated(false);
  }

  // Back in the folder of before; the temporary one removed.
  void leaveFolder() {
    Platform::setCurrentDirectory(oldCwd.c_str());
    removeTree(root);
  }
};

struct PictureWindowFixture : ::testing::Test, PictureStage {
  ConsoleCapture cap;  // initialises the console first

  PictureWindowFixture(const char* folderTag, const char* windowTitle, bool spritePictures = true)
      : tag(folderTag), title(windowTitle), withSpritePictures(spritePictures) {}

  // Derived fixtures stop when this skipped or failed.
  void SetUp() override {
    CANVAS_NEEDS_DISPLAY();
    Sim::shutdown();
    Sim::init();
    ASSERT_TRUE(enterFolder(tag));
    if (withSpritePictures) {
      ASSERT_EQ(runCommand("cp " CORVEX_SOURCE_DIR "/tests/scripts/files/sprites/*.png '" + root + "/'"), 0);
    }
    startManagers();
    Platform::initWindow(640, 480, title);
    ASSERT_TRUE(isGLContextCurrent());
  }

  void TearDown() override {
    if (root.empty()) return;
    Sim::shutdown();
    Sim::init();
    stopVideo();
    leaveFolder();
  }

  template <typename T>
  static T* find(const char* name) {
    T* object = nullptr;
    EXPECT_TRUE(Sim::findObject(name, object)) << name;
    return object;
  }

 private:
  const char* tag;
  const char* title;
  bool withSpritePictures;
};

}  // namespace corvex::test
