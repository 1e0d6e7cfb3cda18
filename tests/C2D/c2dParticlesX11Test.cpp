// Particle emitters' image maps on a real GL context (image maps build their
// pages on it): setImageMap at the frame count and one below it. Each case
// runs on its own server (tests/C2D/Tests.cmake); without a display they skip.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "C2D/c2dImageMapDatablock.h"
#include "C2D/c2dParticleEffect.h"
#include "C2D/c2dParticleEmitter.h"
#include "C2D/c2dSceneContainer.h"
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

namespace c2dParticlesX11Test {

namespace fs = std::filesystem;

// Each test gets a whole engine of its own: a fresh simulation, resource and texture managers, and
// a window whose GL context is current. A non-empty root marks that SetUp got past the display
// check, and TearDown goes by it.
struct C2DParticlesX11 : ::testing::Test {
  corvex::test::ConsoleCapture cap;  // initialises the console first
  std::string root, oldCwd;

  // FAIL and GTEST_SKIP both return from here at once, so without a display nothing below runs and
  // root stays empty.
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
    root = fs::canonical(corvex::test::makeTempDir("particlesx11")).string();
    oldCwd = Platform::getCurrentDirectory();
    ASSERT_TRUE(Platform::setCurrentDirectory(root.c_str()));
    ASSERT_EQ(corvex::test::runCommand("cp " CORVEX_SOURCE_DIR "/tests/scripts/files/sprites/*.png '" + root + "/'"), 0);
    // The manager has to exist before ResourceManager is used to add the folder, and the folder
    // must be known before a test names an image such as "cells".
    ResManager::create();
    registerBitmapLoaders();
    ResourceManager->addPath(root.c_str());
    TextureManager::create();
    Platform::initWindow(640, 480, "Particles Test");
    ASSERT_TRUE(isGLContextCurrent());
  }

  void TearDown() override {
    // TearDown runs after a skipped SetUp too; then there is nothing to undo.
    if (root.empty()) return;
    // Datablocks and effects go first, while the texture manager and the GL context they were
    // built on still exist. The managers, the video device, the window and at last the GL library
    // follow.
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
    // The working directory moves off the temporary folder before that folder is removed.
    Platform::setCurrentDirectory(oldCwd.c_str());
    corvex::test::removeTree(root);
  }

  // An ASSERT cannot stand in a function that returns a value, so a failed lookup is recorded and
  // null comes back; callers check the pointer before using it.
  template <typename T>
  static T* find(const char* name) {
    T* object = nullptr;
    EXPECT_TRUE(Sim::findObject(name, object)) << name;
    return object;
  }
};

TEST_F(C2DParticlesX11, SetImageMapChecksTheFrameAndFreesTheParticles) {
  Con::evaluate(
      "datablock c2dImageMapDatablock(ParticleCells) { imageName = \"cells\"; imageMode = CELL; cellWidth = 16;"
      " cellHeight = 16; };");
  auto* cells = find<c2dImageMapDatablock>("ParticleCells");
  ASSERT_TRUE(cells && cells->getIsValid());
  // Frames count from 0, so this total is the first number refused and one less is the last
  // accepted.
  const U32 frames = cells->getFrameTotal();
  ASSERT_GT(frames, 1u);

  auto* effect = new c2dParticleEffect;
  ASSERT_TRUE(effect->registerObject());
  c2dParticleEmitter* e = effect->addEmitter();
  // A large quantity from time 0 makes the single 0.016 step below emit something; with no live
  // particles the later checks on freeing them would prove nothing.
  e->selectGraph("quantity_base");
  e->addDataKey(0, 500);
  c2dDebugStats stats;
  effect->setEffectAge(0.016f);
  e->updateEmitter(0, 0.016f, stats);
  ASSERT_GT(e->getActiveParticleCount(), 0);

  cap.clear();
  EXPECT_FALSE(e->setImageMap("ParticleCells", frames));
  EXPECT_FALSE(e->setImageMap("NoSuchMap", 0));
  EXPECT_FALSE(e->setImageMap("", 0));
  // Three refusals but two messages: the empty name is turned down silently.
  ASSERT_EQ(cap.entries().size(), 2u);
  EXPECT_EQ(cap.entries()[0].text, "c2dParticleEmitter::setImageMap() - Invalid Frame #" + std::to_string(frames) +
                                       " for c2dImageMapDatablock Datablock! (ParticleCells)");
  EXPECT_EQ(cap.entries()[1].text, "c2dParticleEmitter::setImageMap() - c2dImageMapDatablock Datablock is invalid! (NoSuchMap)");
  EXPECT_GT(e->getActiveParticleCount(), 0) << "a refused call frees nothing";
  const U32 uses = cells->getUsageCount();

  // The name in capitals finds the same datablock, since the lookup ignores case. Taking the new
  // map drops the live particles and adds one use to it.
  EXPECT_TRUE(e->setImageMap("PARTICLECELLS", frames - 1));
  EXPECT_EQ(e->getActiveParticleCount(), 0);
  EXPECT_EQ(e->getFrame(), frames - 1);
  EXPECT_EQ(e->getImageMap(), cells);
  EXPECT_FALSE(e->getUsingAnimation());
  EXPECT_EQ(cells->getUsageCount(), uses + 1);
  // The effect owns its emitter, so e must not be touched after this.
  effect->deleteObject();
  EXPECT_EQ(cells->getUsageCount(), uses) << "the emitter's use goes with it";
}

}  // namespace c2dParticlesX11Test
