// What the scene tests without a display stand on: a simulation with a tick
// state of its own, objects owned by the root group, and the scene graph
// with its global tile map that the tile tests build on.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "C2D/scene/c2dSceneGraph.h"
#include "C2D/tiles/c2dTileLayer.h"
#include "C2D/tiles/c2dTileMap.h"
#include "console/console.h"
#include "console/simManager.h"
#include "console/simTestUtil.h"
#include "core/iTickable.h"

namespace corvex::test {

// Time advances only for this test's objects; the simulation ends before the
// saved tick state comes back, so no object outlives the state it ticked in.
class SceneSimTest : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    mSaved = ITickable::setTickState(&mState);
  }
  void TearDown() override {
    c2dSceneGraph::setDefaultSceneGraph(nullptr);
    Sim::shutdown();
    ITickable::setTickState(mSaved);
    SimTest::TearDown();
  }
  // A registered object owned by the root group, so the simulation's end deletes it.
  template <typename T>
  T* own(const char* name = nullptr) {
    T* object = make<T>(name);
    Sim::getRootGroup()->addObject(object);
    return object;
  }
  void ticks(U32 n) { ITickable::advanceTime(n * ITickable::TickMs); }

  ITickable::TickState mState;
  ITickable::TickState* mSaved = nullptr;
};

// Every scene graph drops its global tile map as it is added: for cases
// written for scenes of their own objects only.
inline void dropGlobalTileMaps() {
  Con::evaluate("function c2dSceneGraph::onAdd(%this) { if (isObject(%this.getGlobalTileMap())) "
                "%this.getGlobalTileMap().delete(); }");
}

// "new c2dSceneGraph(name)" made by script, and the tile map it made itself.
inline void makeTileWorld(const char* name, c2dSceneGraph*& scene, c2dTileMap*& map) {
  Con::evaluate((std::string("new c2dSceneGraph(") + name + ");").c_str());
  scene = dynamic_cast<c2dSceneGraph*>(Sim::findObject(name));
  ASSERT_NE(scene, nullptr);
  map = dynamic_cast<c2dTileMap*>(scene->getGlobalTileMap());
  ASSERT_NE(map, nullptr);
}

// A layer of the map whose area is exactly its grid, top-left corner at `corner`.
inline c2dTileLayer* makeGridLayer(c2dTileMap* map, U32 cx, U32 cy, F32 sx, F32 sy, Point2F corner) {
  auto* layer = dynamic_cast<c2dTileLayer*>(Sim::findObject(SimObjectId(map->createTileLayer(cx, cy, sx, sy))));
  EXPECT_NE(layer, nullptr);
  if (!layer) return nullptr;
  const Point2F size(F32(cx) * sx, F32(cy) * sy);
  layer->setSize(size);
  layer->setPosition(corner + size * 0.5f);
  return layer;
}

}  // namespace corvex::test
