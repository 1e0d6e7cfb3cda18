// Particle effects drawn by a scene window on a real GL context, read back
// from the back buffer: frame colours, intense particles adding, draw order,
// attached position and rotation, the Mode7 tilt of each particle about its
// own place; and the GL calls an emitter makes, counted by wrapping the
// binding's entry points.
// Each case runs on its own Xvfb server (tests/C2D/Tests.cmake).
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "C2D/imagemaps/c2dImageMapDatablock.h"
#include "C2D/particles/c2dParticleEffect.h"
#include "C2D/particles/c2dParticleEmitter.h"
#include "C2D/scene/c2dSceneContainer.h"
#include "C2D/scene/c2dSceneGraph.h"
#include "C2D/scene/c2dSceneWindow.h"
#include "core/iTickable.h"
#include "qgl/dgl.h"
#include "C2D/pictureWindowFixture.h"

namespace c2dParticleEffectX11Test {

using RGB = std::vector<int>;
const RGB kBlack{0, 0, 0}, kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kYellow{255, 255, 0};

// Counts of the wrapped entry points, by name and first argument.
std::map<std::string, int> gCalls;
glColor4fv_t gColor4fv = nullptr;
glBindTexture_t gBindTexture = nullptr;
glBlendFunc_t gBlendFunc = nullptr;
glEnable_t gEnable = nullptr;
glDisable_t gDisable = nullptr;

struct C2DParticleEffectX11 : corvex::test::PictureWindowFixture {
  C2DParticleEffectX11() : PictureWindowFixture("particleeffectx11", "Particle Effects") {}

  void SetUp() override {
    PictureWindowFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    mSaved = ITickable::setTickState(&mState);
    Con::evaluate(
        "datablock c2dImageMapDatablock(FxCells) { imageName = \"cells\"; imageMode = CELL; cellWidth = 16;"
        " cellHeight = 16; filterMode = NONE; };");
    ASSERT_TRUE(find<c2dImageMapDatablock>("FxCells"));
    scene = own<c2dSceneGraph>();
    win = own<c2dSceneWindow>();
    win->resize(Point2I(0, 0), Point2I(640, 480));
    win->setCurrentCameraArea(RectF(0, 0, 640, 480));
    win->setSceneGraph(scene);
  }
  void TearDown() override {
    if (mSaved) {
      unwrap();
      c2dSceneGraph::setDefaultSceneGraph(nullptr);
      Sim::shutdown();
      Sim::init();
      ITickable::setTickState(mSaved);
    }
    PictureWindowFixture::TearDown();
  }
  template <typename T>
  T* own() {
    T* object = new T;
    EXPECT_TRUE(object->registerObject());
    Sim::getRootGroup()->addObject(object);
    return object;
  }
  c2dParticleEffect* effect(F32 x, F32 y) {
    auto* fx = own<c2dParticleEffect>();
    scene->addToScene(fx, false);
    fx->setPosition(Point2F(x, y));
    fx->setSize(Point2F(8, 8));
    return fx;
  }
  static void graph(c2dParticleEmitter* e, const char* name, std::initializer_list<F32> pairs) {
    ASSERT_TRUE(e->selectGraph(name));
    e->clearDataKeys();
    const std::vector<F32> v(pairs);
    e->setDataKeyValue(0, v[1]);
    for (size_t i = 2; i + 1 < v.size(); i += 2) e->addDataKey(v[i], v[i + 1]);
  }
  // One still particle of the frame, size w x h, that lives long.
  c2dParticleEmitter* still(c2dParticleEffect* fx, U32 frame, F32 w, F32 h) {
    c2dParticleEmitter* e = fx->addEmitter();
    EXPECT_TRUE(e->setImageMap("FxCells", frame));
    e->setFixedAspect(false);
    graph(e, "sizex_base", {0, w});
    graph(e, "sizey_base", {0, h});
    graph(e, "particlelife_base", {0, 100});
    e->setSingleParticle(true);
    return e;
  }
  void ticks(U32 n) { ITickable::advanceTime(n * ITickable::TickMs); }
  void draw() {
    qglSetViewport(RectI(0, 0, 640, 480));
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    win->onRender(Point2I(0, 0), RectI(0, 0, 640, 480));
  }
  RGB pixel(S32 x, S32 y) {
    unsigned char p[4] = {};
    glReadBuffer(GL_BACK);
    glReadPixels(x, 479 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2]};
  }
  static bool close(const RGB& a, const RGB& b, int tolerance = 3) {
    for (size_t i = 0; i < 3; ++i)
      if (std::abs(a[i] - b[i]) > tolerance) return false;
    return true;
  }
  void expectAt(S32 x, S32 y, const RGB& colour) {
    const RGB got = pixel(x, y);
    EXPECT_TRUE(close(got, colour)) << "at " << x << "," << y << ": " << got[0] << " " << got[1] << " " << got[2];
  }

  static void wrap() {
    gCalls.clear();
    gColor4fv = glColor4fv;
    gBindTexture = glBindTexture;
    gBlendFunc = glBlendFunc;
    gEnable = glEnable;
    gDisable = glDisable;
    glColor4fv = [](const GLfloat* c) {
      ++gCalls["glColor4fv"];
      gColor4fv(c);
    };
    glBindTexture = [](GLenum target, GLuint name) {
      ++gCalls["glBindTexture"];
      gBindTexture(target, name);
    };
    glBlendFunc = [](GLenum s, GLenum d) {
      ++gCalls["glBlendFunc " + std::to_string(s) + " " + std::to_string(d)];
      gBlendFunc(s, d);
    };
    glEnable = [](GLenum what) {
      if (what == GL_BLEND) ++gCalls["glEnable GL_BLEND"];
      gEnable(what);
    };
    glDisable = [](GLenum what) {
      if (what == GL_BLEND) ++gCalls["glDisable GL_BLEND"];
      gDisable(what);
    };
  }
  static void unwrap() {
    if (!gColor4fv) return;
    glColor4fv = gColor4fv;
    glBindTexture = gBindTexture;
    glBlendFunc = gBlendFunc;
    glEnable = gEnable;
    glDisable = gDisable;
    gColor4fv = nullptr;
  }

  ITickable::TickState mState;
  ITickable::TickState* mSaved = nullptr;
  c2dSceneGraph* scene = nullptr;
  c2dSceneWindow* win = nullptr;
};

TEST_F(C2DParticleEffectX11, ParticlesShowTheirFrameTintedByTheColourGraphs) {
  still(effect(100, 100), 1, 40, 40);
  // Yellow with no red left is green; blue with no blue left is black.
  c2dParticleEmitter* tinted = still(effect(300, 100), 3, 40, 40);
  graph(tinted, "red_life", {0, 0});
  c2dParticleEmitter* dark = still(effect(500, 100), 2, 40, 40);
  graph(dark, "blue_life", {0, 0});
  for (SimObject* o : *Sim::getRootGroup())
    if (auto* fx = dynamic_cast<c2dParticleEffect*>(o)) {
      ASSERT_TRUE(fx->playEffect(true));
    }
  ticks(3);
  draw();
  expectAt(100, 100, kGreen);
  expectAt(85, 85, kGreen);
  expectAt(125, 100, kBlack);
  expectAt(300, 100, kGreen);
  expectAt(500, 100, kBlack);
  expectAt(100, 200, kBlack);
}

TEST_F(C2DParticleEffectX11, IntenseParticlesAddAndTheFirstEmitterIsOnTop) {
  c2dParticleEffect* plain = effect(150, 150);
  still(plain, 0, 40, 40);
  still(plain, 1, 40, 40);
  c2dParticleEffect* intense = effect(400, 150);
  still(intense, 0, 40, 40)->setIntenseParticles(true);
  still(intense, 1, 40, 40)->setIntenseParticles(true);
  ASSERT_TRUE(plain->playEffect(true));
  ASSERT_TRUE(intense->playEffect(true));
  ticks(2);
  draw();
  expectAt(150, 150, kRed);
  expectAt(400, 150, kYellow);
}

TEST_F(C2DParticleEffectX11, FirstInFrontOrderPutsTheOldestOnTop) {
  int green[2] = {0, 0};
  for (bool firstInFront : {false, true}) {
    SCOPED_TRACE(firstInFront ? "first in front" : "newest in front");
    c2dParticleEffect* fx = effect(200, 240);
    c2dParticleEmitter* e = fx->addEmitter();
    ASSERT_TRUE(e->setImageMap("FxCells", 3));
    graph(e, "sizex_base", {0, 60});
    graph(e, "speed_base", {0, 0});
    graph(e, "particlelife_base", {0, 0.1f});
    // One particle a tick; each turns from yellow to red as it ages.
    graph(e, "quantity_base", {0, 62.5f});
    graph(e, "green_life", {0, 1, 1, 0});
    e->setFirstInFrontOrder(firstInFront);
    ASSERT_TRUE(fx->playEffect(true));
    for (int i = 0; i < 4; ++i) {
      ticks(1);
      fx->setPosition(Point2F(200 + 10.0f * F32(i + 1), 240));
    }
    ASSERT_GE(e->getActiveParticleCount(), 3);
    draw();
    // Where every particle overlaps, the one on top decides the green.
    green[firstInFront] = pixel(220, 240)[1];
    fx->deleteObject();
  }
  // The newest is still yellow; the oldest has lost about half its green.
  EXPECT_GT(green[0], 230);
  EXPECT_LT(green[1], 180);
}

TEST_F(C2DParticleEffectX11, AttachedParticlesFollowTheEffectsPositionAndRotation) {
  c2dParticleEffect* fx = effect(100, 100);
  c2dParticleEmitter* e = still(fx, 1, 80, 10);
  e->setAttachPositionToEmitter(true);
  e->setAttachRotationToEmitter(true);
  ASSERT_TRUE(fx->playEffect(true));
  ticks(2);
  fx->setPosition(Point2F(300, 200));
  fx->setRotation(90);
  ticks(2);
  draw();
  expectAt(300, 200, kGreen);
  expectAt(300, 230, kGreen);
  expectAt(330, 200, kBlack);
  expectAt(100, 100, kBlack);
}

TEST_F(C2DParticleEffectX11, Mode7TiltTurnsAboutTheEffect) {
  c2dParticleEffect* fx = effect(400, 300);
  still(fx, 2, 40, 40);
  fx->getMode7().mode7 = true;
  ASSERT_TRUE(fx->playEffect(true));
  ticks(2);
  draw();
  // Tilted 45 degrees about the x axis through the effect: the upper half,
  // 20 high, shows about 14 high above it; the lower half leaves the
  // window's depth range. Turned about the world origin nothing would show.
  expectAt(400, 295, kBlue);
  expectAt(415, 290, kBlue);
  expectAt(400, 283, kBlack);
  expectAt(400, 310, kBlack);
}

TEST_F(C2DParticleEffectX11, Mode7TiltStandsEachParticleAtItsOwnPlace) {
  // Still particles made at (400, 300); then the effect moves 200 up the
  // ground. Each stands upright where it is, as a sprite does; tilted about
  // the effect, they would rise out of the window's depth range.
  c2dParticleEffect* fx = effect(400, 300);
  c2dParticleEmitter* e = fx->addEmitter();
  ASSERT_TRUE(e->setImageMap("FxCells", 2));
  e->setFixedAspect(false);
  graph(e, "sizex_base", {0, 40});
  graph(e, "sizey_base", {0, 40});
  graph(e, "particlelife_base", {0, 100});
  graph(e, "speed_base", {0, 0});
  graph(e, "quantity_base", {0, 1000});
  fx->getMode7().mode7 = true;
  ASSERT_TRUE(fx->playEffect(true));
  ticks(2);
  ASSERT_GT(e->getActiveParticleCount(), 0);
  graph(e, "quantity_base", {0, 0});
  fx->setPosition(Point2F(400, 100));
  ticks(2);
  draw();
  expectAt(400, 295, kBlue);
  expectAt(415, 290, kBlue);
  expectAt(400, 283, kBlack);
  expectAt(400, 240, kBlack);
}

TEST_F(C2DParticleEffectX11, CallCountsFollowColoursPagesAndBlendFlags) {
  c2dParticleEffect* fx = effect(320, 240);
  c2dParticleEmitter* e = fx->addEmitter();
  ASSERT_TRUE(e->setImageMap("FxCells", 0));
  graph(e, "quantity_base", {0, 2000});
  graph(e, "particlelife_base", {0, 10});
  ASSERT_TRUE(fx->playEffect(true));
  ticks(2);
  ASSERT_GT(e->getActiveParticleCount(), 20);
  wrap();
  const RectF view(0, 0, 640, 480);
  e->renderEmitter(view, view);
  // Every particle white: one colour call for them, one for the reset after.
  EXPECT_EQ(gCalls["glColor4fv"], 1);
  EXPECT_EQ(gCalls["glBindTexture"], 1);
  EXPECT_EQ(gCalls["glBlendFunc " + std::to_string(GL_SRC_ALPHA) + " " + std::to_string(GL_ONE_MINUS_SRC_ALPHA)], 1);
  EXPECT_EQ(gCalls["glEnable GL_BLEND"], 1);

  e->setIntenseParticles(true);
  gCalls.clear();
  e->renderEmitter(view, view);
  EXPECT_EQ(gCalls["glBlendFunc " + std::to_string(GL_SRC_ALPHA) + " " + std::to_string(GL_ONE)], 1);
  EXPECT_EQ(gCalls["glBlendFunc " + std::to_string(GL_SRC_ALPHA) + " " + std::to_string(GL_ONE_MINUS_SRC_ALPHA)], 0);

  e->setIntenseParticles(false);
  e->setBlending(false, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  gCalls.clear();
  e->renderEmitter(view, view);
  EXPECT_GE(gCalls["glDisable GL_BLEND"], 1);
  EXPECT_EQ(gCalls["glEnable GL_BLEND"], 0);

  // Colours that change from particle to particle are each sent.
  graph(e, "red_life", {0, 1, 1, 0});
  ticks(2);
  gCalls.clear();
  e->renderEmitter(view, view);
  EXPECT_GT(gCalls["glColor4fv"], 2);
  unwrap();
}

}  // namespace c2dParticleEffectX11Test
