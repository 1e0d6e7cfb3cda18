#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "C2D/scene/c2dSceneGraph.h"
#include "C2D/scene/c2dSceneObject.h"
#include "console/console.h"
#include "console/simManager.h"
#include "console/simTestUtil.h"

namespace c2dCollisionPipelineTest {

using corvex::test::SimTest;

// Hears its collisions and, when asked, sweeps again from inside the callback.
class CastingObject : public c2dSceneObject {
 public:
  void onCollision(const c2dCollisionStatus& status) override {
    heard.push_back(status.dstObject ? status.dstObject->getId() : 0);
    times.push_back(status.collisionTime);
    if (castInCallback) {
      castFound.push_back(castCollisionList(0.016f));
      castCounts.push_back(getCollisionList().size());
    }
  }
  bool castInCallback = false;
  std::vector<SimObjectId> heard;
  std::vector<F32> times;
  std::vector<bool> castFound;
  std::vector<U32> castCounts;
};

// Reaches the scene's tick directly.
class TickedScene : public c2dSceneGraph {
 public:
  using c2dSceneGraph::processTick;
};

class C2DCollisionPipeline : public SimTest {
 protected:
  void TearDown() override {
    c2dSceneGraph::setDefaultSceneGraph(nullptr);
    SimTest::TearDown();
  }
  template <typename T>
  T* own() {
    T* object = make<T>();
    Sim::getRootGroup()->addObject(object);
    return object;
  }
  c2dSceneObject* target(TickedScene* scene, const Point2F& at, const Point2F& size) {
    auto* o = own<c2dSceneObject>();
    o->setPosition(at);
    o->setSize(size);
    o->setCollisionActive(false, true);
    scene->addToScene(o, false);
    return o;
  }
};

TEST_F(C2DCollisionPipeline, CastingFromTheCallbackOfTheObjectBeingIntegrated) {
  auto* scene = own<TickedScene>();
  // Made farthest first: a source that does not send physics hears them by time.
  c2dSceneObject* far = target(scene, {1.9f, 0.0f}, {0.4f, 0.4f});
  c2dSceneObject* middle = target(scene, {1.5f, -0.3f}, {0.4f, 0.4f});
  c2dSceneObject* near = target(scene, {1.2f, 0.3f}, {0.4f, 0.4f});
  auto* ghost = own<CastingObject>();
  ghost->setPosition({0.0f, 0.0f});
  ghost->setSize({1.0f, 1.0f});
  ghost->setUsesPhysics(true);
  ghost->setCollisionActive(true, false);
  ghost->setCollisionPhysicsSend(false);
  ghost->setCollisionCallback(true);
  ghost->setLinearVelocity({100.0f, 0.0f});
  ghost->castInCallback = true;
  scene->addToScene(ghost, false);
  scene->processTick();

  ASSERT_EQ(ghost->heard.size(), 3u);
  EXPECT_EQ(ghost->heard[0], near->getId());
  EXPECT_EQ(ghost->heard[1], middle->getId());
  EXPECT_EQ(ghost->heard[2], far->getId());
  EXPECT_LT(ghost->times[0], ghost->times[1]);
  EXPECT_LT(ghost->times[1], ghost->times[2]);
  // Each cast refilled the object's own list; the walk went on over its copy.
  for (bool found : ghost->castFound) EXPECT_TRUE(found);
  // It passed through them all: it does not send physics.
  EXPECT_NEAR(ghost->getPhysics().getPosition().x, 1.6f, 1e-4f);

  // The same object sending physics: the contact is dispatched, the cast inside it harmless.
  ghost->heard.clear();
  ghost->castFound.clear();
  ghost->setPosition({-0.5f, 0.0f});
  ghost->setCollisionPhysicsSend(true);
  ghost->setLinearVelocity({100.0f, 0.0f});
  scene->processTick();
  ASSERT_FALSE(ghost->heard.empty());
  EXPECT_EQ(ghost->heard[0], near->getId());
  // The cast ran inside the dispatch (its answer depends on the response that came first).
  EXPECT_FALSE(ghost->castFound.empty());
}

TEST_F(C2DCollisionPipeline, WorldLimitsReactToTheirEdges) {
  struct Case {
    U32 mode;
    bool kept;       // the object is still there after the ticks
    F32 maxRight;    // its right side stays at most here
    F32 velocityX;   // its velocity afterwards
  } cases[] = {
      {c2dSceneObject::WORLD_LIMIT_RIGID, true, 10.0f, -50.0f},  // restitution 0.5 off a fixed edge
      {c2dSceneObject::WORLD_LIMIT_BOUNCE, true, 10.01f, -50.0f},
      {c2dSceneObject::WORLD_LIMIT_CLAMP, true, 10.01f, 0.0f},
      {c2dSceneObject::WORLD_LIMIT_STICKY, true, 10.01f, 0.0f},
      {c2dSceneObject::WORLD_LIMIT_KILL, false, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    auto* scene = own<TickedScene>();
    auto* o = own<c2dSceneObject>();
    const SimObjectId id = o->getId();
    o->setPosition({6.0f, 0.0f});
    o->setSize({2.0f, 2.0f});
    o->setUsesPhysics(true);
    o->getPhysics().setRestitution(0.5f);
    o->getPhysics().setCollisionDetection(c2dPhysics::POLYGON_DETECTION);
    o->setLinearVelocity({100.0f, 0.0f});
    o->setWorldLimit(c.mode, {-10.0f, -10.0f}, {10.0f, 10.0f}, false);
    scene->addToScene(o, false);
    for (int i = 0; i < 4; ++i) scene->processTick();
    SimObject* found = Sim::findObject(id);
    ASSERT_EQ(found != nullptr, c.kept) << c.mode;
    if (c.kept) {
      EXPECT_LE(o->getPhysics().getPosition().x + 1.0f, c.maxRight) << c.mode;
      EXPECT_NEAR(o->getPhysics().getLinearVelocity().x, c.velocityX, 1e-3f) << c.mode;
      // Restored after the reaction.
      EXPECT_EQ(o->getPhysics().getCollisionResponse(), U32(c2dPhysics::CLAMP_RESPONSE)) << c.mode;
    }
    scene->deleteObject();
  }
}

TEST_F(C2DCollisionPipeline, RigidWorldLimitOnAMasslessObjectStaysFinite) {
  auto* scene = own<TickedScene>();
  auto* o = own<c2dSceneObject>();
  o->setPosition({9.5f, 0.0f});
  o->setSize({2.0f, 2.0f});
  o->setUsesPhysics(true);
  o->getPhysics().setDensity(0.0f);
  o->setLinearVelocity({100.0f, 30.0f});
  o->setWorldLimit(c2dSceneObject::WORLD_LIMIT_RIGID, {-10.0f, -10.0f}, {10.0f, 10.0f}, false);
  scene->addToScene(o, false);
  for (int i = 0; i < 5; ++i) scene->processTick();
  const c2dPhysics& body = o->getPhysics();
  EXPECT_TRUE(std::isfinite(body.getPosition().x) && std::isfinite(body.getPosition().y));
  EXPECT_TRUE(std::isfinite(body.getLinearVelocity().x) && std::isfinite(body.getLinearVelocity().y));
  EXPECT_TRUE(std::isfinite(body.getAngularVelocity()));
}

TEST_F(C2DCollisionPipeline, AnOffLimitIsStoredButNotEnforced) {
  auto* scene = own<TickedScene>();
  auto* o = own<c2dSceneObject>();
  o->setPosition({6.0f, 0.0f});
  o->setSize({2.0f, 2.0f});
  o->setUsesPhysics(true);
  o->setLinearVelocity({100.0f, 0.0f});
  // A limit set while OFF is stored but never enforced.
  o->setWorldLimit(c2dSceneObject::WORLD_LIMIT_OFF, {-10.0f, -10.0f}, {10.0f, 10.0f}, true);
  scene->addToScene(o, false);
  for (int i = 0; i < 4; ++i) scene->processTick();
  EXPECT_NEAR(o->getPhysics().getPosition().x, 12.4f, 1e-3f);
  EXPECT_NEAR(o->getPhysics().getLinearVelocity().x, 100.0f, 1e-4f);
}

// Bodies piled in a closed box of immovable walls: however hard the pile
// presses, no body's centre may end up in or beyond a wall. Walls overlap at
// the corners, as a box built from four rectangles does.
struct PileCase {
  F32 halfBox;
  int bodies;
  U32 seed;
  int ticks;
};

// The largest distance by which a body's centre passed an inner face (0 when
// every centre stayed inside), and the first tick it happened.
struct PileResult {
  F32 centreBeyond = 0.0f;
  int tick = -1;
};

PileResult runPile(TickedScene* scene, const PileCase& c, const std::function<c2dSceneObject*()>& make) {
  constexpr F32 kThick = 2.0f;
  const F32 span = 2.0f * (c.halfBox + kThick);
  auto wall = [&](F32 x, F32 y, F32 w, F32 h) {
    c2dSceneObject* o = make();
    o->setPosition({x, y});
    o->setSize({w, h});
    o->getPhysics().setCollisionDetection(c2dPhysics::POLYGON_DETECTION);
    o->getPhysics().setImmovable(true);
    o->setCollisionActive(false, true);
    scene->addToScene(o, false);
  };
  wall(-c.halfBox - kThick * 0.5f, 0.0f, kThick, span);
  wall(c.halfBox + kThick * 0.5f, 0.0f, kThick, span);
  wall(0.0f, -c.halfBox - kThick * 0.5f, span, kThick);
  wall(0.0f, c.halfBox + kThick * 0.5f, span, kThick);
  scene->setConstantForce({0.0f, 10.0f}, true);

  U32 seed = c.seed;
  auto rnd = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return F32(seed >> 8) / F32(1u << 24) * 2.0f - 1.0f;
  };
  const int columns = int(std::ceil(std::sqrt(F32(c.bodies))));
  const F32 spacing = std::min(2.5f, (2.0f * c.halfBox - 4.0f) / F32(columns));
  std::vector<c2dSceneObject*> bodies;
  for (int i = 0; i < c.bodies; ++i) {
    c2dSceneObject* o = make();
    o->setPosition({-c.halfBox + 2.0f + spacing * (F32(i % columns) + 0.5f),
                    -c.halfBox + 2.0f + spacing * (F32(i / columns) + 0.5f)});
    o->setSize({1.0f, 1.0f});
    c2dPhysics& body = o->getPhysics();
    body.setCollisionCircleSuperscribed(false);
    body.setCollisionDetection(i % 2 ? c2dPhysics::POLYGON_DETECTION : c2dPhysics::CIRCLE_DETECTION);
    body.setCollisionResponse(c2dPhysics::RIGID_RESPONSE);
    body.setDensity(1.0f);
    body.setFriction(0.3f);
    body.setRestitution(0.5f);
    o->setUsesPhysics(true);
    o->setCollisionActive(true, true);
    o->setLinearVelocity({10.0f * rnd(), 10.0f * rnd()});
    scene->addToScene(o, false);
    bodies.push_back(o);
  }

  PileResult worst;
  for (int tick = 0; tick < c.ticks; ++tick) {
    scene->processTick();
    for (size_t i = 0; i < bodies.size(); ++i) {
      const c2dPhysics& body = bodies[i]->getPhysics();
      const Point2F p = body.getPosition();
      const F32 beyond = std::max(std::fabs(p.x), std::fabs(p.y)) - c.halfBox;
      if (beyond > worst.centreBeyond) {
        worst.centreBeyond = beyond;
        if (worst.tick < 0) worst.tick = tick;
      }
    }
  }
  return worst;
}

TEST_F(C2DCollisionPipeline, APileNeverPressesABodyIntoItsWalls) {
  const PileCase cases[] = {
      {5.0f, 80, 12345u, 400},   // a full small box: the pile presses on the walls
      {8.0f, 150, 12345u, 400},  // the box whose corners stopped a plainer mend
      {5.0f, 80, 777u, 400},
      {6.0f, 110, 4242u, 400},
  };
  for (const PileCase& c : cases) {
    auto* scene = own<TickedScene>();
    scene->initialise(2.0f, 32, false, false);
    const PileResult r = runPile(scene, c, [this] { return own<c2dSceneObject>(); });
    EXPECT_LE(r.centreBeyond, 0.0f) << "box " << 2.0f * c.halfBox << " bodies " << c.bodies << " seed " << c.seed
                                    << " tick " << r.tick;
    scene->deleteObject();
  }
}

}  // namespace c2dCollisionPipelineTest
