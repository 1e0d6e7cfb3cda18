// Particle effects in a ticking scene: play and stop, the life modes, view
// culling, the emitter list, runs forward, deferred deletes, copies, particle
// collisions against a wall, callbacks that delete the effect, and the kart
// game's mode7AddObject.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "C2D/particles/c2dParticleEffect.h"
#include "C2D/particles/c2dParticleEmitter.h"
#include "C2D/physics/c2dPhysics.h"
#include "C2D/scene/c2dSceneContainer.h"
#include "C2D/scene/c2dSceneGraph.h"
#include "C2D/scene/c2dSceneWindow.h"
#include "console/console.h"
#include "console/simManager.h"
#include "console/simTestUtil.h"
#include "core/iTickable.h"
#include "kart/mode7.h"
#include "C2D/sceneSimTest.h"

namespace c2dParticleEffectTest {

using corvex::test::SceneSimTest;

// Gives each test an effect that already sits in a scene, 2 by 2 in size and without emitters,
// with the script counters at zero. Many tests delete the effect on purpose, so the raw pointer
// may dangle by their end; ask through the stored id, not through the pointer.
class C2DParticleEffect : public SceneSimTest {
 protected:
  void SetUp() override {
    SceneSimTest::SetUp();
    // Both callbacks run inside the engine call that raises them. With a delete flag set, the
    // effect is destroyed while that call is still on the stack, which is how the tests below
    // check that the caller touches nothing of it afterwards.
    Con::evaluate(
        "function c2dParticleEffect::onStopEffect(%this) { $fxStops++; if ($fxDeleteOnStop) %this.delete(); }"
        "function c2dParticleEffect::onParticleCollision(%this) { $fxHits++; if ($fxDeleteOnHit) %this.delete(); }");
    Con::setVariable("$fxStops", "0");
    Con::setVariable("$fxHits", "0");
    Con::setVariable("$fxDeleteOnStop", "0");
    Con::setVariable("$fxDeleteOnHit", "0");
    scene = own<c2dSceneGraph>();
    effect = own<c2dParticleEffect>();
    // Taken while the object certainly exists, because it is read again after the effect may have
    // been deleted.
    effectId = effect->getId();
    scene->addToScene(effect, false);
    effect->setSize(Point2F(2, 2));
    effect->updateSpatialConfig(false);
    // Done last, so messages logged during the setup cannot end up in the exact lists that tests
    // compare with warnings().
    capture.clear();
  }
  // Looks the id up and never follows the effect pointer, so it may be called after a delete.
  bool alive() const { return Sim::findObject(effectId) != nullptr; }
  S32 stops() const { return Con::getIntVariable("$fxStops", 0); }
  std::vector<std::string> warnings() const {
    std::vector<std::string> out;
    // Keeps only entries of level 1, in the order logged. Tests compare the whole vector, so an
    // extra or misplaced warning fails them too.
    for (const auto& l : capture.entries())
      if (l.level == 1) out.push_back(l.text);
    return out;
  }
  // An emitter that makes many short-lived particles.
  c2dParticleEmitter* busyEmitter(c2dParticleEffect* fx, F32 life = 0.2f) {
    c2dParticleEmitter* e = fx->addEmitter();
    e->selectGraph("quantity_base");
    // The key at time 0 takes the value 500; the clone test reads the same value back from its
    // copy.
    e->addDataKey(0, 500);
    e->selectGraph("particlelife_base");
    // After the clear a first key still remains, which is why the next line can set key 0 instead
    // of adding one.
    e->clearDataKeys();
    e->setDataKeyValue(0, life);
    return e;
  }
  // Sums over the emitters and gives 0 for an effect without any. It follows the pointer, so the
  // effect must still exist.
  S32 live(c2dParticleEffect* fx) const {
    S32 n = 0;
    for (U32 i = 0; i < fx->getEmitterCount(); ++i) n += fx->getEmitter(S32(i))->getActiveParticleCount();
    return n;
  }
  // The window watches the fixture's scene from the moment it is made, so it takes part in culling
  // until it is deleted.
  c2dSceneWindow* window(const RectF& area) {
    auto* w = own<c2dSceneWindow>();
    w->resize(Point2I(0, 0), Point2I(100, 75));
    w->setSceneGraph(scene);
    w->setCurrentCameraArea(area);
    return w;
  }

  c2dSceneGraph* scene = nullptr;
  c2dParticleEffect* effect = nullptr;
  SimObjectId effectId = 0;
};

// ---- play and stop ---------------------------------------------------------------------------

TEST_F(C2DParticleEffect, PlayIsRefusedWithoutEmittersOrScene) {
  EXPECT_FALSE(effect->playEffect(true));
  auto* loose = own<c2dParticleEffect>();
  // This effect has an emitter but no scene, the reverse of the fixture's effect, so each refusal
  // comes from a single missing condition.
  loose->addEmitter();
  EXPECT_FALSE(loose->playEffect(true));
  EXPECT_FALSE(effect->getIsEffectPlaying());
  EXPECT_FALSE(loose->getIsEffectPlaying());
  const std::vector<std::string> expected = {"c2dParticleEffect::playEffect() - Cannot Play; no emitters!",
                                             "c2dParticleEffect::playEffect() - Cannot Play; not in a scene!"};
  EXPECT_EQ(warnings(), expected);
}

TEST_F(C2DParticleEffect, StopAtOnceDropsParticlesAndRaisesTheCallback) {
  busyEmitter(effect);
  ASSERT_TRUE(effect->playEffect(true));
  EXPECT_FALSE(effect->getSafeDeleteReady());
  ticks(3);
  // Without live particles here, the zero checked after the stop would prove nothing.
  ASSERT_GT(live(effect), 0);
  // The first argument says whether to wait for the particles to die, the second whether to delete
  // the effect afterwards. With both false the particles go at once and the effect stays.
  effect->stopEffect(false, false);
  EXPECT_FALSE(effect->getIsEffectPlaying());
  EXPECT_EQ(live(effect), 0);
  EXPECT_EQ(effect->getEffectAge(), 0.0f);
  EXPECT_TRUE(effect->getSafeDeleteReady());
  EXPECT_EQ(stops(), 1);
  effect->stopEffect(false, false);
  EXPECT_EQ(stops(), 1) << "a stopped effect does nothing";
}

TEST_F(C2DParticleEffect, LifeModes) {
  struct Case {
    S32 mode;
    F32 time;
    // The total for the case, including the 30 ticks run before the first check.
    U32 ticks;
    bool playing, exists;
    S32 stops;
  } cases[] = {
      // Emission stops at 0.5 s; the 0.2 s particles die on the tick after.
      {c2dParticleEffect::STOP, 0.5f, 60, false, true, 1},
      {c2dParticleEffect::KILL, 0.5f, 60, false, false, 1},
      {c2dParticleEffect::INFINITE, 0.5f, 60, true, true, 0},
      {c2dParticleEffect::CYCLE, 0.5f, 60, true, true, 0},
  };
  // Each case builds its own effect, since KILL destroys the one it is given.
  for (const Case& c : cases) {
    SCOPED_TRACE(c2dParticleEffect::getEffectLifeModeName(c.mode));
    auto* fx = own<c2dParticleEffect>();
    const SimObjectId id = fx->getId();
    scene->addToScene(fx, false);
    busyEmitter(fx);
    // INFINITE gets the same 0.5 s as the others, and its expected row shows that the time does
    // not end it.
    fx->setEffectLifeMode(c.mode, c.time);
    Con::setVariable("$fxStops", "0");
    ASSERT_TRUE(fx->playEffect(true));
    // Still emitting before the time is up.
    ticks(30);
    EXPECT_TRUE(fx->getIsEffectPlaying());
    EXPECT_FALSE(fx->getWaitingForParticles());
    // The counts rely on the tick length: 30 ticks must stay under 0.5 s and 60 must pass 0.5 +
    // 0.2 = 0.7 s. At 16 ms they come to 0.48 s and 0.96 s. A tick of 32 ms would already break
    // the first check.
    ticks(c.ticks - 30);
    // Settled by id before fx is used again, because in the KILL case the pointer no longer refers
    // to an object.
    const bool exists = Sim::findObject(id) != nullptr;
    EXPECT_EQ(exists, c.exists);
    if (exists) {
      EXPECT_EQ(fx->getIsEffectPlaying(), c.playing);
    }
    EXPECT_EQ(stops(), c.stops);
    // More than 0.5 s has passed by now, so an age below 0.5 shows that the cycle started over.
    if (exists && c.mode == c2dParticleEffect::CYCLE) {
      EXPECT_LT(fx->getEffectAge(), 0.5f);
    }
    if (exists) fx->deleteObject();
  }
}

TEST_F(C2DParticleEffect, StopWaitingAndKillOnAStoppedEffectDeletesIt) {
  busyEmitter(effect);
  // The effect never played, so there are no particles to wait for and the requested delete can go
  // ahead by the next tick.
  effect->stopEffect(true, true);
  ticks(1);
  EXPECT_FALSE(alive());
}

TEST_F(C2DParticleEffect, SafeDeleteOfAPlayingEffectLetsItsParticlesDieFirst) {
  busyEmitter(effect, 0.3f);
  ASSERT_TRUE(effect->playEffect(true));
  ticks(5);
  effect->safeDelete();
  EXPECT_TRUE(effect->getKillEffect());
  // A second request while the first is pending must neither delete the effect early nor raise
  // another callback; the checks below cover both.
  effect->safeDelete();
  ticks(5);
  ASSERT_TRUE(alive());
  EXPECT_GT(live(effect), 0);
  // The particles live 0.3 s, about 19 ticks of 16 ms. After 10 ticks some are still alive; 40
  // more are well past the last of them.
  ticks(40);
  EXPECT_FALSE(alive());
  EXPECT_EQ(stops(), 1);
}

// ---- culling ---------------------------------------------------------------------------------

TEST_F(C2DParticleEffect, CullingByEveryWindowOfTheScene) {
  struct Case {
    const char* name;
    U32 away;           // ticks with every camera away
    bool stopBetween;   // a script stop while away
    bool secondWindow;  // a second window still sees the effect
    bool playingAfter;
  } cases[] = {
      {"one tick", 1, false, false, true},
      {"ten ticks", 10, false, false, true},
      {"stopped while away", 10, true, false, false},
      {"a second window sees it", 10, false, true, true},
  };
  // The home area spans -10 to 10 on both axes and contains the effect at the origin. The other
  // begins at 500, far outside its reach.
  const RectF home(-10, -10, 20, 20), away(500, 500, 20, 20);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c2dSceneWindow* w = window(home);
    c2dSceneWindow* other = c.secondWindow ? window(home) : nullptr;
    if (other) other->setCurrentCameraArea(home);
    busyEmitter(effect, 2.0f);
    Con::setVariable("$fxStops", "0");
    ASSERT_TRUE(effect->playEffect(true));
    ticks(3);
    w->setCurrentCameraArea(away);
    ticks(c.away);
    // With one window turned away, culling stops the effect and raises onStopEffect just as a
    // script stop does. A second window that still sees it prevents this.
    if (!c.secondWindow) {
      EXPECT_FALSE(effect->getIsEffectPlaying());
      EXPECT_EQ(stops(), 1);
    }
    // Culling has already stopped the effect, yet this call still matters: it cancels the return
    // to play, so the effect stays stopped when the camera comes back.
    if (c.stopBetween) effect->stopEffect(false, false);
    w->setCurrentCameraArea(home);
    // One tick with the effect in view again is enough for a culled effect to resume.
    ticks(1);
    EXPECT_EQ(effect->getIsEffectPlaying(), c.playingAfter);
    // A window left behind would go on watching the scene and change the culling of the next case.
    // The emitters are cleared for the same reason, so that each case plays one.
    w->deleteObject();
    if (other) other->deleteObject();
    effect->clearEmitters();
  }
  // No window shows the scene: nothing is culled.
  busyEmitter(effect);
  // Far from both areas used above, but the loop has deleted its windows, so no view exists to
  // cull against.
  effect->setPosition(Point2F(1000, 1000));
  ASSERT_TRUE(effect->playEffect(true));
  ticks(3);
  EXPECT_TRUE(effect->getIsEffectPlaying());
}

TEST_F(C2DParticleEffect, CullingCallbackMayDeleteTheEffect) {
  // The camera looks elsewhere from the start, so the stop, and with it the delete, comes from the
  // culling inside a tick. Code that raises onStopEffect has to allow for the effect being gone
  // when it returns.
  c2dSceneWindow* w = window(RectF(500, 500, 10, 10));
  (void)w;
  busyEmitter(effect);
  Con::setVariable("$fxDeleteOnStop", "1");
  ASSERT_TRUE(effect->playEffect(true));
  ticks(2);
  EXPECT_FALSE(alive());
}

// ---- the emitter list ----------------------------------------------------------------------------

TEST_F(C2DParticleEffect, EmitterListEdits) {
  c2dParticleEmitter* a = effect->addEmitter();
  c2dParticleEmitter* b = effect->addEmitter();
  c2dParticleEmitter* c = effect->addEmitter();
  a->setEmitterName("A");
  b->setEmitterName("B");
  c->setEmitterName("C");
  // One-letter names turn the order of the list into a string that can be compared at a glance.
  auto order = [&] {
    std::string s;
    for (U32 i = 0; i < effect->getEmitterCount(); ++i) s += effect->getEmitter(S32(i))->getEmitterName();
    return s;
  };
  // The target index counts in the list after the emitter is taken out: ABC without A is BC, and A
  // placed at 2 gives BCA.
  EXPECT_TRUE(effect->moveEmitter(0, 2));
  EXPECT_EQ(order(), "BCA");
  EXPECT_TRUE(effect->moveEmitter(2, 0));
  EXPECT_EQ(order(), "ABC");
  EXPECT_FALSE(effect->moveEmitter(-1, 0));
  // With three emitters the last valid index is 2, so 3 is refused and not treated as an append.
  EXPECT_FALSE(effect->moveEmitter(0, 3));
  EXPECT_EQ(effect->getEmitter(-1), nullptr);
  EXPECT_EQ(effect->getEmitterId(-1), 0u);
  EXPECT_EQ(effect->getEmitterId(3), 0u);
  // The emitter is named "B" and found as "b", so the search ignores case. It returns the object
  // id, or -1 when nothing matches.
  EXPECT_EQ(effect->findEmitterObject("b"), S32(b->getId()));
  EXPECT_EQ(effect->findEmitterObject("none"), -1);

  EXPECT_FALSE(effect->removeEmitter(99999, true));
  const SimObjectId bid = b->getId();
  // Passing false takes the emitter out without deleting it, so it can be added again further
  // down.
  EXPECT_TRUE(effect->removeEmitter(bid, false));
  ASSERT_NE(Sim::findObject(bid), nullptr) << "kept outside the effect";
  EXPECT_EQ(b->getParentEffect(), nullptr);
  EXPECT_EQ(order(), "AC");

  // A given emitter leaves the effect it was in; an uninitialised one is initialised.
  auto* other = own<c2dParticleEffect>();
  scene->addToScene(other, false);
  EXPECT_EQ(other->addEmitter(c), c);
  EXPECT_EQ(c->getParentEffect(), other);
  EXPECT_EQ(order(), "A");
  EXPECT_EQ(other->getEmitterCount(), 1u);
  auto* fresh = own<c2dParticleEmitter>();
  EXPECT_FALSE(fresh->getInitialised());
  EXPECT_EQ(effect->addEmitter(fresh), fresh);
  EXPECT_TRUE(fresh->getInitialised());
  EXPECT_EQ(effect->addEmitter(b), b);
  // A, the fresh emitter and the returned B.
  EXPECT_EQ(effect->getEmitterCount(), 3u);

  // Deleted on its own, an emitter leaves the list.
  fresh->deleteObject();
  EXPECT_EQ(order(), "AB");
  const std::vector<std::string> expected = {"c2dParticleEffect::moveEmitter() - Invalid From-Emitter-Index (-1)",
                                             "c2dParticleEffect::moveEmitter() - Invalid To-Emitter-Index (3)",
                                             "c2dParticleEffect::removeEmitter() - Invalid Emitter Id! (99999)"};
  // Only the failed move and remove calls warn. The lookups with a bad index or an unknown name
  // report through their return value alone.
  EXPECT_EQ(warnings(), expected);
}

TEST_F(C2DParticleEffect, EditingTheListStopsAPlayingEffect) {
  c2dParticleEmitter* e = busyEmitter(effect);
  ASSERT_TRUE(effect->playEffect(true));
  effect->addEmitter();
  EXPECT_FALSE(effect->getIsEffectPlaying());
  ASSERT_TRUE(effect->playEffect(true));
  effect->removeEmitter(e->getId(), true);
  EXPECT_FALSE(effect->getIsEffectPlaying());
  // One stop from the add and one from the remove, each raising its own callback.
  EXPECT_EQ(stops(), 2);
}

// ---- runs forward --------------------------------------------------------------------------------

TEST_F(C2DParticleEffect, MoveEffectToAndFindParticlePeak) {
  // Particles that live 5 s outlast the one-second run, so none has died when the count is
  // compared.
  busyEmitter(effect, 5.0f);
  U32 count = 0;
  F32 time = 0.0f;
  ASSERT_TRUE(effect->moveEffectTo(1.0f, 0.3f, count, time));
  EXPECT_TRUE(effect->getIsEffectPlaying());
  // The run forward ages the particles but leaves the effect's own age at 0, while the time
  // covered comes back through the last argument.
  EXPECT_EQ(effect->getEffectAge(), 0.0f);
  EXPECT_NEAR(time, 1.0f, 1e-5f) << "three steps of 0.3 and one of 0.1";
  EXPECT_EQ(S32(count), live(effect));

  // Comparisons with NaN are false, so a plain range test can let it through; both the time and
  // the step have to reject it.
  const F32 nan = std::numeric_limits<F32>::quiet_NaN();
  const F32 inf = std::numeric_limits<F32>::infinity();
  struct Bad {
    F32 time, step;
    const char* message;
  } bad[] = {
      {0.2f, 0.3f, "c2dParticleEffect::MoveEffectTo() - Time-Step is invalid!"},
      {1.0f, 0.00001f, "c2dParticleEffect::MoveEffectTo() - Time-Step is invalid!"},
      {-1.0f, 0.1f, "c2dParticleEffect::MoveEffectTo() - Move-Time is invalid!"},
      {nan, 0.1f, "c2dParticleEffect::MoveEffectTo() - Move-Time is invalid!"},
      {inf, 0.1f, "c2dParticleEffect::MoveEffectTo() - Move-Time is invalid!"},
      {1.0f, nan, "c2dParticleEffect::MoveEffectTo() - Time-Step is invalid!"},
      {1e9f, 0.001f, "c2dParticleEffect::MoveEffectTo() - Time-Step is invalid!"},
  };
  // A step must not exceed the time (0.3 against 0.2), must not be tiny, and must not ask for too
  // many steps: 1e9 s at 0.001 s would be 1e12 of them.
  for (const Bad& b : bad) {
    capture.clear();
    EXPECT_FALSE(effect->moveEffectTo(b.time, b.step, count, time));
    EXPECT_EQ(warnings(), std::vector<std::string>{b.message}) << b.time << " " << b.step;
  }
  capture.clear();
  EXPECT_FALSE(effect->findParticlePeak(nan, 0.1f, 10, count, time));
  EXPECT_EQ(warnings(), std::vector<std::string>{"c2dParticleEffect::findParticlePeak() - Search-Time is invalid!"});

  // A limit of 0 ends the search at the first step with any particle.
  Con::setVariable("$fxStops", "0");
  ASSERT_TRUE(effect->findParticlePeak(2.0f, 0.1f, 0, count, time));
  // The step that goes over the limit is not itself reported, so the result is the state before
  // it: no particles at time 0.
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(time, 0.0f);
  EXPECT_FALSE(effect->getIsEffectPlaying());
  // The search plays the effect to count its particles and stops it again at the end, which raises
  // the callback once.
  EXPECT_EQ(stops(), 1);
  // At about 500 particles a second the limit is out of reach, so all four steps of 0.25 s run. No
  // particle dies within that second, so the count only grows and the peak lies at the end.
  ASSERT_TRUE(effect->findParticlePeak(1.0f, 0.25f, 100000, count, time));
  EXPECT_GT(count, 0u);
  EXPECT_NEAR(time, 1.0f, 1e-5f);

  auto* loose = own<c2dParticleEffect>();
  loose->addEmitter();
  capture.clear();
  EXPECT_FALSE(loose->findParticlePeak(1.0f, 0.1f, 0, count, time));
  EXPECT_EQ(warnings(), std::vector<std::string>{"c2dParticleEffect::findParticlePeak() - Cannot Play; not in a scene!"});
}

TEST_F(C2DParticleEffect, FindParticlePeakCallbackMayDeleteTheEffect) {
  busyEmitter(effect);
  Con::setVariable("$fxDeleteOnStop", "1");
  U32 count = 0;
  F32 time = 0.0f;
  // The callback deletes the effect during the search's closing stop. The call still returns true,
  // since its results go into the caller's variables and not into the effect.
  EXPECT_TRUE(effect->findParticlePeak(1.0f, 0.1f, 100, count, time));
  EXPECT_FALSE(alive());
}

TEST_F(C2DParticleEffect, TickCallbackMayDeleteTheEffect) {
  busyEmitter(effect);
  effect->setEffectLifeMode(c2dParticleEffect::STOP, 0.05f);
  Con::setVariable("$fxDeleteOnStop", "1");
  ASSERT_TRUE(effect->playEffect(true));
  ticks(60);
  EXPECT_FALSE(alive());
  // KILL's delete follows only while the effect is still there.
  auto* fx = own<c2dParticleEffect>();
  scene->addToScene(fx, false);
  busyEmitter(fx);
  fx->setEffectLifeMode(c2dParticleEffect::KILL, 0.05f);
  const SimObjectId id = fx->getId();
  ASSERT_TRUE(fx->playEffect(true));
  ticks(60);
  EXPECT_EQ(Sim::findObject(id), nullptr);
}

TEST_F(C2DParticleEffect, RemoveEmitterCallbackMayDeleteTheEffect) {
  c2dParticleEmitter* e = busyEmitter(effect);
  // Saved beforehand, because the emitter is destroyed together with the effect.
  const SimObjectId emitterId = e->getId();
  ASSERT_TRUE(effect->playEffect(true));
  Con::setVariable("$fxDeleteOnStop", "1");
  // Removing an emitter first stops the playing effect, and the callback deletes it there. The
  // call then returns false, although the emitter is gone as well.
  EXPECT_FALSE(effect->removeEmitter(emitterId, true));
  EXPECT_FALSE(alive());
  EXPECT_EQ(Sim::findObject(emitterId), nullptr) << "the effect's emitters go with it";
}

// ---- copies ----------------------------------------------------------------------------------------

TEST_F(C2DParticleEffect, CloneWithBehaviorsCopiesEmittersGraphsAndPlay) {
  c2dParticleEmitter* e = busyEmitter(effect);
  e->setPivotPoint(0.25f, 0.75f);
  e->setIntenseParticles(true);
  e->setEmitterName("Sparks");
  // A second emitter with a different setting shows that the copies keep their order as well as
  // their number.
  effect->addEmitter()->setFirstInFrontOrder(true);
  effect->selectGraph("quantity_scale");
  effect->getSelectedGraph()->addDataKey(5, 3);
  effect->setEffectLifeMode(c2dParticleEffect::CYCLE, 2.0f);
  effect->setEffectCollisionStatus(true);
  ASSERT_TRUE(effect->playEffect(true));
  ticks(2);

  auto* clone = dynamic_cast<c2dParticleEffect*>(effect->cloneWithBehaviors());
  ASSERT_NE(clone, nullptr);
  ASSERT_EQ(clone->getEmitterCount(), 2u);
  c2dParticleEmitter* ce = clone->getEmitter(0);
  EXPECT_NE(ce, e);
  EXPECT_EQ(ce->getParentEffect(), clone);
  EXPECT_EQ(ce->getPivotPoint().x, 0.25f);
  // The corners are derived from the pivot: the top one lies at 0 - 0.75. Checking it shows that
  // the copy has matching geometry and not just the pivot value.
  EXPECT_EQ(ce->getQuadCorners()[0].y, -0.75f);
  EXPECT_TRUE(ce->getIntenseParticles());
  EXPECT_STREQ(ce->getEmitterName(), "Emitter_1") << "names are not copied";
  EXPECT_TRUE(clone->getEmitter(1)->getFirstInFrontOrder());
  ce->selectGraph("quantity_base");
  EXPECT_EQ(ce->getGraphValue(0), 500.0f);
  // The key the graph starts with, plus the one added at time 5.
  EXPECT_EQ(clone->getQuantityScale().getDataKeyCount(), 2u);
  EXPECT_EQ(clone->getEffectLifeMode(), S32(c2dParticleEffect::CYCLE));
  EXPECT_EQ(clone->getEffectLifeTime(), 2.0f);
  EXPECT_TRUE(clone->getEffectCollisionStatus());
  EXPECT_EQ(clone->getSceneGraph(), scene);
  EXPECT_TRUE(clone->getIsEffectPlaying()) << "the source plays";

  // The clone already holds two emitters, so a copy that appended would leave four.
  effect->copyTo(clone);
  EXPECT_EQ(clone->getEmitterCount(), 2u) << "a copy replaces the emitters";
  EXPECT_TRUE(clone->getIsEffectPlaying());
}

// ---- particle collisions ---------------------------------------------------------------------------

class C2DParticleWall : public C2DParticleEffect {
 protected:
  void SetUp() override {
    C2DParticleEffect::SetUp();
    wall = own<c2dSceneObject>();
    scene->addToScene(wall, false);
    wall->setPosition(Point2F(0, 10));
    // Centred on y = 10 with height 2, the wall covers y from 9 to 11. Particles coming from the
    // origin meet its face at 9, the number the tests below expect.
    wall->setSize(Point2F(100, 2));
    wall->setCollisionActive(false, true);
    wall->updateSpatialConfig(false);
    emitter = effect->addEmitter();
    // The flags are the reverse of the wall's: the effect starts the collisions and the wall is
    // only hit.
    effect->setCollisionActive(true, false);
  }
  // One live particle at a place with a velocity, speed 1.
  c2dParticleNode* particle(const Point2F& at, const Point2F& velocity) {
    // Leaves exactly one live particle, so the active count afterwards is 1 or 0. Pointers from
    // earlier calls must not be used after this.
    emitter->freeAllParticles();
    c2dParticleNode* p = emitter->createParticle();
    p->position = at;
    p->velocity = velocity;
    // With speed 1 the velocity is the distance covered per second: 400 over a check of 0.1 s is
    // 40 units.
    p->speed = 1.0f;
    return p;
  }
  c2dSceneObject* wall = nullptr;
  c2dParticleEmitter* emitter = nullptr;
};

TEST_F(C2DParticleWall, ResponsesOnAWall) {
  struct Case {
    const char* name;
    U32 response;
    Point2F velocity;
    Point2F expected;
    S32 liveAfter;
  } cases[] = {
      {"bounce", c2dPhysics::BOUNCE_RESPONSE, {0, 400}, {0, -400}, 1},
      {"clamp", c2dPhysics::CLAMP_RESPONSE, {30, 400}, {30, 0}, 1},
      {"sticky", c2dPhysics::STICKY_RESPONSE, {30, 400}, {0, 0}, 1},
      {"kill", c2dPhysics::KILL_RESPONSE, {0, 400}, {0, 0}, 0},
      {"rigid keeps it", c2dPhysics::RIGID_RESPONSE, {0, 400}, {0, 400}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    effect->getPhysics().setCollisionResponse(c.response);
    // Full restitution makes the bounce return the whole speed, 400 becoming -400. Clamp removes
    // only the part into the wall and keeps the 30 along it; sticky removes both.
    effect->getPhysics().setRestitution(1.0f);
    c2dParticleNode* p = particle(Point2F(0, 0), c.velocity);
    c2dCollisionStatus status;
    c2dDebugStats stats;
    EXPECT_TRUE(emitter->checkParticleCollisions(effect, 0.1f, status, stats));
    EXPECT_EQ(emitter->getActiveParticleCount(), c.liveAfter);
    // The kill response has freed the particle, so p must not be read.
    if (c.liveAfter == 0) continue;
    EXPECT_TRUE(p->collided);
    EXPECT_NEAR(p->position.y, 9.0f, 0.05f) << "moved to the contact";
    EXPECT_NEAR(p->velocity.x, c.expected.x, 1e-3f);
    EXPECT_NEAR(p->velocity.y, c.expected.y, 1e-3f);
  }
  // Nothing in the way: no hit, the particle untouched.
  c2dParticleNode* p = particle(Point2F(0, 0), Point2F(0, -400));
  c2dCollisionStatus status;
  c2dDebugStats stats;
  EXPECT_FALSE(emitter->checkParticleCollisions(effect, 0.1f, status, stats));
  EXPECT_FALSE(p->collided);
  // The check does not advance a particle that misses; it stays where it was placed.
  EXPECT_EQ(p->position.y, 0.0f);
}

TEST_F(C2DParticleWall, AttachedParticlesCollideInWorldSpace) {
  effect->getPhysics().setCollisionResponse(c2dPhysics::STICKY_RESPONSE);
  emitter->setAttachPositionToEmitter(true);
  effect->setPosition(Point2F(0, 5));
  // Relative (0, 0) is world (0, 5): 2 units down reaches the wall's face at 9.
  c2dParticleNode* p = particle(Point2F(0, 0), Point2F(0, 60));
  c2dCollisionStatus status;
  c2dDebugStats stats;
  EXPECT_TRUE(emitter->checkParticleCollisions(effect, 0.1f, status, stats));
  // The wall is met at world y = 9 and the effect stands at 5, so the stored relative position is
  // 9 - 5 = 4. The path of 60 * 0.1 = 6 units is long enough to get there.
  EXPECT_NEAR(p->position.y, 4.0f, 0.05f);
  // Turned by 90 degrees with the effect, relative +x points down the world.
  emitter->setAttachRotationToEmitter(true);
  effect->setRotation(90.0f);
  p = particle(Point2F(0, 0), Point2F(60, 0));
  EXPECT_TRUE(emitter->checkParticleCollisions(effect, 0.1f, status, stats));
  // The same 4 units, now along the particle's own x axis, because contact and velocity are turned
  // back into the effect's frame.
  EXPECT_NEAR(p->position.x, 4.0f, 0.05f);
  EXPECT_EQ(p->velocity.x, 0.0f);
}

TEST_F(C2DParticleWall, ATickWithoutACheckLetsAHeldParticleMove) {
  effect->getPhysics().setCollisionResponse(c2dPhysics::STICKY_RESPONSE);
  c2dParticleNode* p = particle(Point2F(0, 0), Point2F(0, 400));
  c2dCollisionStatus status;
  c2dDebugStats stats;
  ASSERT_TRUE(emitter->checkParticleCollisions(effect, 0.1f, status, stats));
  ASSERT_TRUE(p->collided);
  // The sticky response has zeroed the velocity, so a new one is needed for any movement to show.
  p->velocity.set(30, 0);
  effect->setCollisionActive(false, false);
  // Passing false keeps the particle made by hand, which the checks below still read through p.
  ASSERT_TRUE(effect->playEffect(false));
  ticks(1);
  EXPECT_FALSE(p->collided);
  EXPECT_GT(p->position.x, 0.0f) << "no longer held where it hit";
}

TEST_F(C2DParticleWall, OneCallbackPerTickAndItMayDeleteTheEffect) {
  effect->getPhysics().setCollisionResponse(c2dPhysics::BOUNCE_RESPONSE);
  emitter->selectGraph("quantity_base");
  // About five particles are made in a tick of 16 ms, so several can hit the wall in the same
  // tick. That is what gives the limit on callbacks its meaning.
  emitter->addDataKey(0, 300);
  emitter->selectGraph("emissionforce_base");
  emitter->clearDataKeys();
  emitter->setDataKeyValue(0, 0);
  emitter->setUseEffectEmission(false);
  emitter->selectGraph("speed_base");
  emitter->clearDataKeys();
  emitter->setDataKeyValue(0, 0);
  // Straight down, fast: every particle reaches the wall within a tick or two.
  emitter->selectGraph("emissionangle_base");
  emitter->clearDataKeys();
  emitter->setDataKeyValue(0, 180);
  emitter->selectGraph("emissionarc_base");
  emitter->clearDataKeys();
  emitter->setDataKeyValue(0, 0);
  emitter->selectGraph("emissionforce_base");
  emitter->setDataKeyValue(0, 1);
  emitter->selectGraph("speed_base");
  // Replaces the zero set earlier. At 600 units a second a particle covers 9.6 in a 16 ms tick,
  // and the wall's face is only 4 away from the effect at y = 5.
  emitter->setDataKeyValue(0, 600);
  effect->setPosition(Point2F(0, 5));
  ASSERT_TRUE(effect->playEffect(true));
  ticks(10);
  const S32 hits = Con::getIntVariable("$fxHits", 0);
  EXPECT_GT(hits, 0);
  EXPECT_LE(hits, 10) << "at most one callback a tick";
  // From here the first hit deletes the effect in the middle of a tick, while other particles may
  // still be waiting for their check.
  Con::setVariable("$fxDeleteOnHit", "1");
  ticks(5);
  EXPECT_FALSE(alive());
}

// ---- Mode7 views --------------------------------------------------------------------------------

TEST_F(C2DParticleEffect, Mode7AddObject) {
  // The views are shared static state, so they are reset here and again at the end to keep the
  // counts from leaking between tests.
  Mode7Window::resetAll();
  auto* parent = own<c2dParticleEffect>("FxParent");
  effect->assignName("FxChild");
  auto run = [&](const char* text) { return std::string(Con::evaluate(text)); };
  // View 4 is refused, yet the two parents are already set when the call fails.
  EXPECT_EQ(run("return FxChild.mode7AddObject(4, FxParent);"), "0");
  EXPECT_EQ(effect->getParticleParent().getObject(), parent) << "the parents are set first";
  EXPECT_EQ(effect->getMode7().parent.getObject(), parent);
  capture.clear();
  EXPECT_EQ(run("return FxChild.mode7AddObject(0, NoSuchThing);"), "0");
  EXPECT_EQ(warnings(), std::vector<std::string>{"Failed to find particle parent:"});
  // A failed lookup clears the parent from the earlier call and does not leave the old one in
  // place.
  EXPECT_TRUE(effect->getParticleParent().isNull());
  EXPECT_EQ(run("return FxChild.mode7AddObject(0, FxParent);"), "1");
  EXPECT_EQ(Mode7Window::get(0)->particleCount, 1);
  // Starts at 1 because one entry was added above. The same effect may be added repeatedly, and
  // each call takes another slot until the list is full.
  for (int i = 1; i < Mode7Window::ListSize; ++i) run("FxChild.mode7AddObject(0, FxParent);");
  EXPECT_EQ(Mode7Window::get(0)->particleCount, Mode7Window::ListSize);
  capture.clear();
  EXPECT_EQ(run("return FxChild.mode7AddObject(0, FxParent);"), "0") << "the 751st";
  EXPECT_EQ(warnings(), std::vector<std::string>{"Maximum particles allowed in-game"});
  parent->deleteObject();
  EXPECT_TRUE(effect->getParticleParent().isNull()) << "a safe reference";
  Mode7Window::resetAll();
}

TEST_F(C2DParticleEffect, EmittersTiltWithTheEffectsMode7Flag) {
  c2dParticleEmitter* e = busyEmitter(effect);
  ASSERT_TRUE(effect->playEffect(true));
  effect->getMode7().mode7 = true;
  // The emitter takes the flag over from the effect during a tick, so a change in either direction
  // shows only after the next one.
  ticks(1);
  EXPECT_TRUE(e->getMode7Tilt());
  effect->getMode7().mode7 = false;
  ticks(1);
  EXPECT_FALSE(e->getMode7Tilt());
}

// ---- fields ------------------------------------------------------------------------------------------

TEST_F(C2DParticleEffect, FieldsGoThroughTheirSetters) {
  effect->assignName("FxFields");
  Con::evaluate("FxFields.effectTime = -3; FxFields.effectMode = \"kill\"; FxFields.useEffectCollisions = 1;");
  // A negative time is raised to 0.
  EXPECT_EQ(effect->getEffectLifeTime(), 0.0f);
  EXPECT_EQ(effect->getEffectLifeMode(), S32(c2dParticleEffect::KILL));
  EXPECT_TRUE(effect->getEffectCollisionStatus());
  Con::evaluate("FxFields.effectTime = 2.5; FxFields.effectMode = \"nonsense\";");
  EXPECT_EQ(effect->getEffectLifeTime(), 2.5f);
  // An unknown mode name falls back to INFINITE and does not keep the earlier KILL.
  EXPECT_EQ(effect->getEffectLifeMode(), S32(c2dParticleEffect::INFINITE));

  // In no scene, with a default scene graph set, the effect joins it first.
  auto* loose = own<c2dParticleEffect>("FxLoose");
  ASSERT_EQ(loose->getSceneGraph(), nullptr);
  c2dSceneGraph::setDefaultSceneGraph(scene);
  // The join does not depend on the load succeeding: the effect ends up in the scene even though
  // the file named here is missing.
  Con::evaluate("FxLoose.effectFile = \"missing.eff\";");
  EXPECT_EQ(loose->getSceneGraph(), scene);
}

}  // namespace c2dParticleEffectTest
