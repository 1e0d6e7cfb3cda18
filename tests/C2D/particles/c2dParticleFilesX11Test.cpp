// Effect and emitter files with their image map and animation on a real GL
// context (image maps build their pages on it): loadEffect / saveEffect and
// loadEmitter / saveEmitter give back the independent writer's files
// (tests/fixtures/particles/make-files.py) byte for byte. Each case runs on
// its own server (tests/C2D/Tests.cmake); without a display they skip.
#include <gtest/gtest.h>

#include <string>

#include "C2D/particles/c2dParticleEffect.h"
#include "C2D/particles/c2dParticleEmitter.h"
#include "C2D/scene/c2dSceneGraph.h"
#include "C2D/pictureWindowFixture.h"
#include "testUtil.h"

namespace c2dParticleFilesX11Test {

// The data blocks the files name (make-files.py's DATABLOCKS).
const char* const kParticleDatablocks =
    "datablock c2dImageMapDatablock(ParticleCells) { imageName = \"pics/frames10\"; imageMode = CELL;"
    " cellWidth = 16; cellHeight = 16; };"
    "datablock c2dAnimationDatablock(ParticleSpin) { imageMap = ParticleCells; animationFrames = \"0 1 2 3\";"
    " animationTime = 1; };";

std::string particleFixture(const std::string& name) {
  return corvex::test::readFile(std::string(CORVEX_TEST_FIXTURES) + "/particles/" + name);
}

struct C2DParticleFilesX11 : corvex::test::PictureWindowFixture {
  C2DParticleFilesX11() : PictureWindowFixture("particlefilesx11", "Particle Files Test") {}
  void SetUp() override {
    PictureWindowFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_EQ(corvex::test::runCommand("mkdir -p '" + root + "/pics' && cp " CORVEX_SOURCE_DIR
                                       "/tests/scripts/files/animation/frames10.png '" + root + "/pics/'"),
              0);
    Con::evaluate(kParticleDatablocks);
    scene = new c2dSceneGraph;
    ASSERT_TRUE(scene->registerObject());
    cap.clear();
  }
  c2dParticleEffect* effectInScene() {
    auto* effect = new c2dParticleEffect;
    EXPECT_TRUE(effect->registerObject());
    scene->addToScene(effect, false);
    return effect;
  }
  std::string place(const std::string& name) {
    corvex::test::writeFile(root + "/" + name, particleFixture(name));
    return root + "/" + name;
  }
  std::string warnings() const {
    std::string out;
    for (const auto& l : cap.entries())
      if (l.level >= 1) out += l.text + "\n";
    return out;
  }
  c2dSceneGraph* scene = nullptr;
};

TEST_F(C2DParticleFilesX11, EffectFilesSaveAsTheWritersNewestVersion) {
  const struct {
    const char* input;
    const char* expected;
  } cases[] = {{"effect.eff", "effect.eff"},
               {"effect-v1.eff", "effect-v1.v2.eff"},
               {"effect-emitter-v1.eff", "effect-emitter-v1.v2.eff"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    // A scene of its own: the effect is its second object, as in the files.
    scene->deleteObject();
    scene = new c2dSceneGraph;
    ASSERT_TRUE(scene->registerObject());
    c2dParticleEffect* effect = effectInScene();
    ASSERT_TRUE(effect->loadEffect(place(c.input).c_str()));
    ASSERT_EQ(effect->getEmitterCount(), 2u);
    EXPECT_TRUE(effect->getEmitter(1)->getUsingAnimation());
    EXPECT_STREQ(effect->getEmitter(1)->getAnimationName(), "ParticleSpin");
    const std::string out = root + "/out-" + c.input;
    ASSERT_TRUE(effect->saveEffect(out.c_str()));
    EXPECT_TRUE(corvex::test::readFile(out) == particleFixture(c.expected)) << "differs from " << c.expected;
  }
  EXPECT_EQ(warnings(), "");
}

TEST_F(C2DParticleFilesX11, AnimatedEmitterFileSavesByteForByte) {
  c2dParticleEffect* effect = effectInScene();
  c2dParticleEmitter* emitter = effect->addEmitter(nullptr);
  ASSERT_TRUE(emitter->loadEmitter(place("animated.emt").c_str()));
  EXPECT_EQ(emitter->getActiveParticleCount(), 2);
  const c2dParticleNode* oldest = emitter->getLiveList().previous;
  ASSERT_TRUE(oldest->animation);
  EXPECT_STREQ(oldest->animation->getAnimationName(), "ParticleSpin");
  EXPECT_FALSE(oldest->animation->getFinished());
  const std::string out = root + "/out-animated.emt";
  ASSERT_TRUE(emitter->saveEmitter(out.c_str()));
  EXPECT_TRUE(corvex::test::readFile(out) == particleFixture("animated.emt")) << "differs from animated.emt";
  // The image map of the other files is real here: loaded without a warning.
  c2dParticleEmitter* cells = effect->addEmitter(nullptr);
  ASSERT_TRUE(cells->loadEmitter(place("emitter.emt").c_str()));
  EXPECT_NE(cells->getImageMap(), nullptr);
  EXPECT_EQ(cells->getActiveParticleCount(), 3) << "the image map is set before the particles are read";
  EXPECT_EQ(warnings(), "");
}

}  // namespace c2dParticleFilesX11Test
