// The tile layer's tick motion without a display: auto-pan per tick, the pan
// interpolated between ticks, setPanPosition jumping, and the cursor blink.
#include <gtest/gtest.h>

#include "C2D/scene/c2dSceneGraph.h"
#include "C2D/tiles/c2dTileLayer.h"
#include "C2D/tiles/c2dTileMap.h"
#include "console/console.h"
#include "console/simManager.h"
#include "console/simTestUtil.h"

namespace c2dTileLayerMotionTest {

class C2DTileLayerMotion : public corvex::test::SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    Con::evaluate("new c2dSceneGraph(MotionWorld);");
    auto* scene = dynamic_cast<c2dSceneGraph*>(Sim::findObject("MotionWorld"));
    ASSERT_NE(scene, nullptr);
    auto* map = dynamic_cast<c2dTileMap*>(scene->getGlobalTileMap());
    ASSERT_NE(map, nullptr);
    layer = dynamic_cast<c2dTileLayer*>(Sim::findObject(SimObjectId(map->createTileLayer(4, 4, 8.0f, 8.0f))));
    ASSERT_NE(layer, nullptr);
  }
  void TearDown() override {
    c2dSceneGraph::setDefaultSceneGraph(nullptr);
    Sim::shutdown();
    SimTest::TearDown();
  }
  void tick(U32 n = 1) {
    for (U32 i = 0; i < n; ++i) {
      time += 0.016f;
      layer->integrateObject(time, 0.016f, stats);
    }
  }
  static void expectPoint(const Point2F& p, F32 x, F32 y) {
    EXPECT_NEAR(p.x, x, 1e-5f);
    EXPECT_NEAR(p.y, y, 1e-5f);
  }

  c2dTileLayer* layer = nullptr;
  c2dDebugStats stats;
  F32 time = 0.0f;
};

TEST_F(C2DTileLayerMotion, AutoPanMovesThePanEachTickAndTheDrawingBetweenTicks) {
  layer->setAutoPan(10.0f, -5.0f);
  tick(3);
  expectPoint(layer->getPanPosition(), 0.48f, -0.24f);
  // Drawn from where the last tick started until a frame interpolates.
  expectPoint(layer->getRenderPanPosition(), 0.32f, -0.16f);
  layer->interpolateTick(0.25f);
  expectPoint(layer->getRenderPanPosition(), 0.32f * 0.25f + 0.48f * 0.75f, -0.16f * 0.25f - 0.24f * 0.75f);
  layer->interpolateTick(0.0f);
  expectPoint(layer->getRenderPanPosition(), 0.48f, -0.24f);

  // Components below 0.0001 do not move; setPanPosition jumps without interpolation.
  layer->setAutoPan(0.00005f, 0.0f);
  layer->setPanPosition(-12.0f, 3.0f);
  expectPoint(layer->getRenderPanPosition(), -12.0f, 3.0f);
  tick();
  expectPoint(layer->getPanPosition(), -12.0f, 3.0f);
  layer->interpolateTick(0.5f);
  expectPoint(layer->getRenderPanPosition(), -12.0f, 3.0f);
}

TEST_F(C2DTileLayerMotion, CursorBlinksEveryPeriodOnlyWhileActive) {
  tick(10);
  EXPECT_TRUE(layer->getCursorShown());
  layer->setCursorIconActive(true, 0.05f);
  const bool expected[] = {true, true, true, false, false, false, false, true, true};
  for (bool shown : expected) {
    tick();
    EXPECT_EQ(layer->getCursorShown(), shown) << "timer " << layer->getCursorBlinkTimer();
  }
  // Moving the cursor restarts it shown; switching it off freezes it.
  layer->setCursorPosition(1, 2);
  EXPECT_TRUE(layer->getCursorShown());
  layer->setCursorIconActive(false, 0.05f);
  tick(20);
  EXPECT_TRUE(layer->getCursorShown());
}

}  // namespace c2dTileLayerMotionTest
