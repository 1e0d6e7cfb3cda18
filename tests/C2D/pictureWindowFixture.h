// A 640 x 480 GL window over a temporary folder holding the sprite test
// pictures, with the resource and texture managers up: what the X11 tests of
// image maps, sprites, particles and tiles stand on. Without a display the
// test skips (or fails when CORVEX_REQUIRE_DISPLAY is set).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "console/console.h"
#include "console/consoleTestUtil.h"
#include "console/simManager.h"
#include "core/resManager.h"
#include "platform/platformFile.h"
#include "platform/platformVideo.h"
#include "platform/platformWindow.h"
#include "platformLinux/linuxWindow.h"
#include "qgl/gBitmap.h"
#include "qgl/glBinding.h"
#include "qgl/textureManager.h"
#include "testUtil.h"

namespace corvex::test {

struct PictureWindowFixture : ::testing::Test {
  ConsoleCapture cap;  // initialises the console first
  std::string root, oldCwd;

  PictureWindowFixture(const char* folderTag, const char* windowTitle) : tag(folderTag), title(windowTitle) {}

  // Derived fixtures stop when this skipped or failed.
  void SetUp() override {
    if (!std::getenv("DISPLAY")) {
      if (std::getenv("CORVEX_REQUIRE_DISPLAY")) FAIL() << "no X display";
      GTEST_SKIP() << "needs an X display";
    }
    Sim::shutdown();
    Sim::init();
    Con::setVariable("$pref::Video::fullScreen", "0");
    Con::setVariable("$pref::Video::windowedRes", "640 480 32");
    Con::setVariable("$pref::Video::displayDevice", "OpenGL");
    root = std::filesystem::canonical(makeTempDir(tag)).string();
    oldCwd = Platform::getCurrentDirectory();
    ASSERT_TRUE(Platform::setCurrentDirectory(root.c_str()));
    ASSERT_EQ(runCommand("cp " CORVEX_SOURCE_DIR "/tests/scripts/files/sprites/*.png '" + root + "/'"), 0);
    ResManager::create();
    registerBitmapLoaders();
    ResourceManager->addPath(root.c_str());
    TextureManager::create();
    Platform::initWindow(640, 480, title);
    ASSERT_TRUE(isGLContextCurrent());
  }

  void TearDown() override {
    if (root.empty()) return;
    Sim::shutdown();
    Sim::init();
    if (TextureManager::isCreated()) TextureManager::destroy();
    ResManager::destroy();
    Video::destroy();
    Video::resetState();
    Video::resetGammaState();
    LinuxWindow::shutdownVideo();
    unloadOpenGLLibrary();
    Platform::setWindowCreated(false);
    Platform::setCurrentDirectory(oldCwd.c_str());
    removeTree(root);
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
};

}  // namespace corvex::test
