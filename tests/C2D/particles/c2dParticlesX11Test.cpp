// Particle emitters' image maps on a real GL context (image maps build their
// pages on it): setImageMap at the frame count and one below it. Each case
// runs on its own server (tests/C2D/Tests.cmake); without a display they skip.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "C2D/imagemaps/c2dImageMapDatablock.h"
#include "C2D/particles/c2dParticleEffect.h"
#include "C2D/particles/c2dParticleEmitter.h"
#include "C2D/scene/c2dSceneContainer.h"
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
#include "C2D/pictureWindowFixture.h"
#include "testUtil.h"

namespace c2dParticlesX11Test {

struct C2DParticlesX11 : corvex::test::PictureWindowFixture {
  C2DParticlesX11() : PictureWindowFixture("particlesx11", "Particles Test") {}
};

// Live particles are made first, then three refused calls run, then one accepted call. The
// particle count and the map's usage count are read between the stages, so the order of the blocks
// matters.
TEST_F(C2DParticlesX11, SetImageMapChecksTheFrameAndFreesTheParticles) {
  Con::evaluate(
      "datablock c2dImageMapDatablock(ParticleCells) { imageName = \"cells\"; imageMode = CELL; cellWidth = 16;"
      " cellHeight = 16; };");
  auto* cells = find<c2dImageMapDatablock>("ParticleCells");
  ASSERT_TRUE(cells && cells->getIsValid());
  // Valid frames run from 0 to frames - 1. With at least two of them, frames - 1 is not 0, so the
  // later getFrame() check cannot pass on a frame left at 0.
  const U32 frames = cells->getFrameTotal();
  ASSERT_GT(frames, 1u);

  auto* effect = new c2dParticleEffect;
  ASSERT_TRUE(effect->registerObject());
  c2dParticleEmitter* e = effect->addEmitter();
  e->selectGraph("quantity_base");
  // addDataKey works on the graph selected just before. The value is large enough for a single 16
  // ms step to leave particles alive.
  e->addDataKey(0, 500);
  c2dDebugStats stats;
  // updateEmitter is called directly here, so the effect's age is set by hand to match the step.
  effect->setEffectAge(0.016f);
  e->updateEmitter(0, 0.016f, stats);
  ASSERT_GT(e->getActiveParticleCount(), 0);

  cap.clear();
  EXPECT_FALSE(e->setImageMap("ParticleCells", frames));
  EXPECT_FALSE(e->setImageMap("NoSuchMap", 0));
  // An empty name is refused without a message: three refused calls, but two log entries.
  EXPECT_FALSE(e->setImageMap("", 0));
  ASSERT_EQ(cap.entries().size(), 2u);
  EXPECT_EQ(cap.entries()[0].text, "c2dParticleEmitter::setImageMap() - Invalid Frame #" + std::to_string(frames) +
                                       " for c2dImageMapDatablock Datablock! (ParticleCells)");
  EXPECT_EQ(cap.entries()[1].text, "c2dParticleEmitter::setImageMap() - c2dImageMapDatablock Datablock is invalid! (NoSuchMap)");
  EXPECT_GT(e->getActiveParticleCount(), 0) << "a refused call frees nothing";
  // Read after the refusals and before the accepted call, so the rise of one belongs to that call
  // alone.
  const U32 uses = cells->getUsageCount();

  // The name is found whatever its case, and frames - 1 is the highest frame accepted.
  EXPECT_TRUE(e->setImageMap("PARTICLECELLS", frames - 1));
  EXPECT_EQ(e->getActiveParticleCount(), 0);
  EXPECT_EQ(e->getFrame(), frames - 1);
  EXPECT_EQ(e->getImageMap(), cells);
  EXPECT_FALSE(e->getUsingAnimation());
  EXPECT_EQ(cells->getUsageCount(), uses + 1);
  effect->deleteObject();
  EXPECT_EQ(cells->getUsageCount(), uses) << "the emitter's use goes with it";
}

}  // namespace c2dParticlesX11Test
