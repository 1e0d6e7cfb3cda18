// The computer driver, nearest kart and mini-map steps on a real scene graph,
// with "powerup" and "fireHog" recorded by script methods.
#include <gtest/gtest.h>

#include <string>

#include "C2D/scene/c2dSceneGraph.h"
#include "C2D/sprites/c2dStaticSprite.h"
#include "console/console.h"
#include "console/simManager.h"
#include "console/simTestUtil.h"
#include "kart/kartState.h"

namespace computerDriverTest {

class KartDriver : public corvex::test::SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    getKartTable().clear();
    Con::evaluate(
        "new c2dSceneGraph(G);"
        "new c2dStaticSprite(K0) { scenegraph = G; Position = \"0 0\"; Size = \"1 1\"; class = KartSprite; };"
        "new c2dStaticSprite(WP) { scenegraph = G; Position = \"0 -10\"; Size = \"1 1\"; };"
        "$log = \"\";"
        "function KartSprite::powerup(%this) { $log = $log @ \"powerup \"; }"
        "function KartSprite::fireHog(%this) { $log = $log @ \"fireHog \"; }");
    k().sprite = sprite("K0");
    k().waypoint = sprite("WP");
    k().aiEnabled = 1;
    k().aimSpread = 1e9f;  // aim exactly at pick-ups
    k().topSpeed = 8.0f;
  }
  void TearDown() override {
    getKartTable().clear();
    Sim::shutdown();
    SimTest::TearDown();
  }
  static KartState& k(int i = 0) { return getKartTable().karts[i]; }
  static c2dStaticSprite* sprite(const char* name) { return dynamic_cast<c2dStaticSprite*>(Sim::findObject(name)); }
  static void eval(const std::string& code) { Con::evaluate(code.c_str()); }
  static std::string log() { return Con::getVariable("$log"); }
  static std::string turn() {
    const KartState& r = k();
    return std::string(r.turnA ? "A" : "") + (r.turnB ? "B" : "") + " " + std::to_string(r.steerInput * 32.0f);
  }
};

TEST_F(KartDriver, SteersTowardsTheWaypoint) {
  struct Case {
    float rotation;
    const char* waypoint;
    const char* expected;
  } cases[] = {
      {2.0f, "0 -10", " 0.000000"},        {2.01f, "0 -10", "A -5.000000"},  {358.0f, "0 -10", " 0.000000"},
      {357.99f, "0 -10", "B 5.000000"},    {10.0f, "0 -3.7", "A -3.000000"}, {350.0f, "0 -5", "B 5.000000"},
      {350.0f, "0 -0.9", "B 0.000000"},
  };
  for (const Case& c : cases) {
    eval(std::string("K0.Rotation = ") + std::to_string(c.rotation) + "; WP.Position = \"" + c.waypoint + "\";");
    KartGame::computerDriverStep(k());
    EXPECT_EQ(turn(), c.expected) << c.rotation << " " << c.waypoint;
  }
  // The slide decides the throttle.
  k().slideShown = 3.9f;
  KartGame::computerDriverStep(k());
  EXPECT_TRUE(k().accelerate && !k().brake);
  k().slideShown = 4.0f;
  KartGame::computerDriverStep(k());
  EXPECT_TRUE(!k().accelerate && k().brake);
  // Without a waypoint the last flags stay.
  k().waypoint = nullptr;
  k().turnA = 1;
  KartGame::computerDriverStep(k());
  EXPECT_TRUE(k().turnA && k().brake);
}

TEST_F(KartDriver, ProgressCountsCloserAndFarther) {
  eval("WP.Position = \"0 -5\";");
  KartGame::computerDriverStep(k());
  EXPECT_EQ(k().progress, 1);  // from closeness 0 to 95
  eval("WP.Position = \"0 -5.04\";");
  KartGame::computerDriverStep(k());
  EXPECT_EQ(k().progress, 2);
  eval("WP.Position = \"0 -5.1\";");
  KartGame::computerDriverStep(k());
  EXPECT_EQ(k().progress, -3);
}

TEST_F(KartDriver, DetoursToOpaquePickUps) {
  // Two pick-ups at equal distance either side; the pick list's first wins.
  eval("new c2dStaticSprite(P1) { scenegraph = G; Position = \"0.3 0\"; Size = \"0.2 0.2\"; GraphGroup = 2; Layer = 2; };"
       "new c2dStaticSprite(P2) { scenegraph = G; Position = \"-0.3 0\"; Size = \"0.2 0.2\"; GraphGroup = 2; Layer = 2; };");
  c2dSceneGraph* graph = sprite("K0")->getSceneGraph();
  graph->pickRadius(Point2F(0, 0), 0.75f, 4, 4, true, sprite("K0"));
  ASSERT_EQ(graph->getPickList().size(), 2u);
  const bool firstIsP1 = graph->getPickList()[0] == sprite("P1");
  KartGame::computerDriverStep(k());
  // P1 lies at +x: angle 90, relative -90, a turn towards increasing rotation.
  EXPECT_EQ(turn(), firstIsP1 ? "B 5.000000" : "A -5.000000");

  // A pick-up not fully opaque is ignored; then the hedgehog layer is tried.
  eval("P1.BlendColor = \"1 1 1 0.99\"; P2.BlendColor = \"1 1 1 0.99\";"
       "new c2dStaticSprite(H) { scenegraph = G; Position = \"0.3 0\"; Size = \"0.2 0.2\"; GraphGroup = 3; Layer = 3; };");
  KartGame::computerDriverStep(k());
  EXPECT_EQ(turn(), "B 5.000000");
  // Holding a hedgehog skips that detour: straight at the waypoint.
  k().hedgehogKind = 7;
  KartGame::computerDriverStep(k());
  EXPECT_EQ(turn(), " 0.000000");
}

TEST_F(KartDriver, PowerUpsAndHedgehogs) {
  eval("new c2dStaticSprite(K1) { scenegraph = G; Position = \"0 5\"; Size = \"1 1\"; };");
  k(1).sprite = sprite("K1");
  struct Case {
    int powerup, hedgehog;
    float rotation;
    const char* log;
    int powerupAfter, hedgehogAfter;
  } cases[] = {
      // Nothing ahead within 1.5 s: kinds 1, 4 and 5 fire.
      {1, 0, 0, "powerup ", 0, 0},
      {4, 0, 0, "powerup ", 0, 0},
      // Kinds 2, 3 and 6 need the nearest kart close behind (relative > 120);
      // K1 stands at angle 180, so rotation 330 puts it at 150.
      {2, 0, 330, "powerup ", 0, 0},
      {6, 0, 90, "", 6, 0},
      {7, 0, 0, "", 7, 0},
      // Hedgehogs 2 and 4 fire at once, 1 and 3 need the kart ahead (< 60).
      {0, 2, 0, "fireHog ", 0, 0},
      {0, 3, 240, "", 0, 3},
      {0, 1, 180, "fireHog ", 0, 0},
      {3, 4, 330, "powerup fireHog ", 0, 0},
  };
  for (const Case& c : cases) {
    eval("$log = \"\"; K0.Rotation = " + std::to_string(c.rotation) + ";");
    k().powerupKind = c.powerup;
    k().hedgehogKind = c.hedgehog;
    KartGame::computerDriverStep(k());
    EXPECT_EQ(log(), c.log) << c.powerup << " " << c.hedgehog << " " << c.rotation;
    EXPECT_EQ(k().powerupKind, c.powerupAfter);
    EXPECT_EQ(k().hedgehogKind, c.hedgehogAfter);
  }
}

TEST_F(KartDriver, NearestKartSkipsEmptySlots) {
  eval("new c2dStaticSprite(K2) { scenegraph = G; Position = \"0 3\"; Size = \"1 1\"; };"
       "new c2dStaticSprite(K3) { scenegraph = G; Position = \"0 2\"; Size = \"1 1\"; };");
  EXPECT_EQ(KartGame::nearestKart(sprite("K0")), sprite("K0"));  // no other kart: kart 0's sprite
  k(2).sprite = sprite("K2");
  k(3).sprite = sprite("K3");
  EXPECT_EQ(KartGame::nearestKart(sprite("K0")), sprite("K3"));
  EXPECT_EQ(KartGame::nearestKart(sprite("K3")), sprite("K2"));

  // A duck when every kart slot is empty: the nearest is none, so hedgehog
  // kind 1 fires at once and power-up kind 2 never does.
  getKartTable().clear();
  KartState& duck = getKartTable().ducks[0];
  duck.sprite = sprite("K0");
  duck.waypoint = sprite("WP");
  duck.aiEnabled = 1;
  duck.hedgehogKind = 1;
  duck.powerupKind = 2;
  KartGame::computerDriverStep(duck);
  EXPECT_EQ(log(), "fireHog ");
  EXPECT_EQ(duck.powerupKind, 2);
}

TEST_F(KartDriver, HandlersThatDeleteSprites) {
  // The vehicle's own sprite, the nearest kart and the waypoint all go.
  eval("new c2dStaticSprite(K1) { scenegraph = G; Position = \"0 5\"; Size = \"1 1\"; };"
       "function KartSprite::powerup(%this) { K1.delete(); WP.delete(); %this.delete(); }");
  k(1).sprite = sprite("K1");
  k().powerupKind = 1;
  k().hedgehogKind = 2;
  KartGame::computerDriverStep(k());
  EXPECT_TRUE(k().sprite.isNull());
  EXPECT_TRUE(k().waypoint.isNull());
  EXPECT_TRUE(k(1).sprite.isNull());
  EXPECT_EQ(k().powerupKind, 0);
  EXPECT_EQ(k().hedgehogKind, 2);  // the rest of the step did not run
  KartGame::vehicleUpdate(k(), false);  // a record without a sprite is left alone
}

TEST_F(KartDriver, MiniMapMarkers) {
  eval("new c2dStaticSprite(M0) { scenegraph = G; Position = \"100 100\"; };"
       "new c2dStaticSprite(M1) { scenegraph = G; Position = \"-100 0\"; };"
       "new c2dStaticSprite(M3) { scenegraph = G; Position = \"0 0\"; };"
       "for ($i = 0; $i < 4; $i++) new c2dStaticSprite(\"Mark\" @ $i) { scenegraph = G; Position = \"1 1\"; };"
       "K0.Position = \"27 10\";"
       "kartSetMinimap(0, 0, M0, M1, \"\", M3, 4, Mark0, Mark1, Mark2, Mark3);"
       "kartUpdateMiniMap(0, 0);");
  auto pos = [](const char* name) { return sprite(name)->getPhysics().getPosition(); };
  EXPECT_EQ(pos("Mark0"), Point2F(27.0f * 86.0f / 27.0f + 100.0f, 10.0f * 86.0f / 27.0f + 100.0f - 75.0f));
  EXPECT_EQ(pos("Mark1"), Point2F(86.0f - 100.0f, 10.0f * 86.0f / 27.0f - 75.0f));
  // The third map is missing: the rest stay where they were.
  EXPECT_EQ(pos("Mark2"), Point2F(1, 1));
  EXPECT_EQ(pos("Mark3"), Point2F(1, 1));

  // A duck is shown on one map; a killed one's marker turns transparent.
  eval("setDuck(3, K0); kartSetMinimap(3, 1, M3, M0, M0, M0, 4, Mark3, Mark0, Mark0, Mark0);");
  EXPECT_EQ(getKartTable().ducks[3].miniMapCount, 1);
  eval("setKartWaypoint(3, WP, 1); kartUpdateMiniMap(3, 1);");
  EXPECT_EQ(sprite("Mark3")->getBlendColour().alpha, 1.0f);
  eval("killDuck(3); kartUpdateMiniMap(3, 1);");
  EXPECT_EQ(sprite("Mark3")->getBlendColour().alpha, 0.0f);
}

TEST_F(KartDriver, RecordSettings) {
  eval("setKartAI(2, 0, 2, 50); kartDefineParams(2, 0, 10, 1, 1, 1, 1, 1);");
  EXPECT_EQ(k(2).topSpeed, 8.0f);
  eval("setKartAI(2, 1, 3, 50);");
  EXPECT_EQ(k(2).topSpeed, 5.0f);
  eval("setKartSensitivity(1, 5, 2);");
  EXPECT_EQ(getKartTable().speedScale, 1.0f);
  EXPECT_EQ(k(1).steerReturn, 0.2f);
  EXPECT_EQ(k(1).steerLimit, 2.5f);
  EXPECT_TRUE(k(1).paramsChanged);
  eval("duckDefineParams(4, 0, 6, 1, 1, 1, 1, 0.2);");
  const KartState& duck = getKartTable().ducks[4];
  EXPECT_TRUE(duck.aiEnabled && duck.touchSteer);
  EXPECT_EQ(duck.topSpeed, 6.0f);
  EXPECT_EQ(duck.handicap, 1.0f);
  EXPECT_EQ(duck.aimSpread, 100.0f);
  EXPECT_EQ(duck.steerReturn, 0.05f);
  EXPECT_EQ(duck.steerLimit, 0.5f);
  eval("setTotalKarts(3); setTotalKarts(12);");
  EXPECT_EQ(getKartTable().kartCount, 3);
}

}  // namespace computerDriverTest
