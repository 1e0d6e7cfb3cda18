// Still objects are passed over by the scene's tick. These cases run one
// scene of plain objects beside the same scene built of a kind that always
// takes the full passes, and require the two to agree bit for bit after
// every tick and every interpolated frame.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "C2D/scene/c2dSceneGraph.h"
#include "C2D/scene/c2dSceneObject.h"
#include "console/console.h"
#include "console/simManager.h"
#include "console/simTestUtil.h"
#include "core/iTickable.h"

// Same passes as the base, but not a class the tick knows to keep them, so
// it is never passed over: the reference.
class c2dSceneTickSkipFullObject : public c2dSceneObject {
  typedef c2dSceneObject Parent;

 public:
  DECLARE_CONOBJECT(c2dSceneTickSkipFullObject);
};
IMPLEMENT_CONOBJECT(c2dSceneTickSkipFullObject);

namespace c2dSceneTickSkipTest {

using corvex::test::SimTest;

// {P} is the scene's prefix, {K} the object class. Objects in ring order:
// 0 still; 1 moving into a world limit whose callback (in the integrate pass)
// sets the velocity of 0 (before it) and 9 (after it); 2 still; 3 still, set
// moving by 5's onUpdate; 4 still, drawn with interpolation; 5 still with an
// onUpdate that logs, starts 3 and 8 moving, adds a new mover and takes 2 out
// of the scene; 6 turning, with 7 mounted on it (the ring moves 7 after 6);
// 8 still with a link point; 9 still until the callback.
const char* const kSceneScript = R"(
new c2dSceneGraph({P}Scene);
$log{P} = "";
$tick{P} = 0;
for ($i = 0; $i < 10; $i++) {
  $o = new {K}({P} @ $i) { scenegraph = {P}Scene; Size = "4 4"; };
  $o.setPosition($i * 10, 0);
}
{P}1.setLinearVelocity("100 0");
{P}1.setWorldLimit(NULL, "-100 -100", "14 100", true);
function {P}1::onWorldLimit(%this, %mode, %side) {
  $log{P} = $log{P} @ "limit:" @ %side @ ";";
  {P}0.setLinearVelocity("0 50");
  {P}9.setAngularVelocity(30);
}
{P}4.setUsesPhysics(true);
{P}5.enableUpdateCallback();
function {P}5::onUpdate(%this) {
  $tick{P}++;
  $log{P} = $log{P} @ "update" @ $tick{P} @ ";";
  if ($tick{P} == 3) {
    {P}3.setLinearVelocity("-20 20");
    {P}8.setRotation(45);
    %n = new {K}({P}New) { scenegraph = {P}Scene; Size = "2 2"; };
    %n.setLinearVelocity("7 7");
  }
  if ($tick{P} == 5) {P}Scene.removeFromScene({P}2);
}
{P}6.setAngularVelocity(90);
{P}7.mount({P}6, "0.5 0", 0, true);
{P}8.addLinkPoint("0.5 0.5");
)";

std::string sceneScript(const char* prefix, const char* kind) {
  std::string text = kSceneScript;
  const std::pair<std::string, std::string> fills[] = {{"{P}", prefix}, {"{K}", kind}};
  for (const auto& [key, value] : fills)
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
      text.replace(at, key.size(), value);
  return text;
}

class C2DSceneTickSkip : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    mSaved = ITickable::setTickState(&mState);
    // Scenes of these objects only: the global tile map goes.
    Con::evaluate("function c2dSceneGraph::onAdd(%this) { if (isObject(%this.getGlobalTileMap())) "
                  "%this.getGlobalTileMap().delete(); }");
  }
  void TearDown() override {
    c2dSceneGraph::setDefaultSceneGraph(nullptr);
    Sim::shutdown();
    ITickable::setTickState(mSaved);
    SimTest::TearDown();
  }
  static c2dSceneObject* find(const std::string& name) {
    return dynamic_cast<c2dSceneObject*>(Sim::findObject(name.c_str()));
  }
  static bool same(F32 a, F32 b) { return std::bit_cast<U32>(a) == std::bit_cast<U32>(b); }
  static bool same(const Point2F& a, const Point2F& b) { return same(a.x, b.x) && same(a.y, b.y); }
  static bool same(const RectF& a, const RectF& b) { return same(a.point, b.point) && same(a.extent, b.extent); }

  // Everything a tick or a frame writes, for the object of one name in both scenes.
  void expectSame(const std::string& name, const std::string& when) {
    c2dSceneObject* a = find("A" + name);
    c2dSceneObject* b = find("B" + name);
    ASSERT_EQ(a == nullptr, b == nullptr) << name << " " << when;
    if (!a) return;
    SCOPED_TRACE(name + " " + when);
    const c2dPhysics& pa = a->getPhysics();
    const c2dPhysics& pb = b->getPhysics();
    EXPECT_TRUE(same(pa.getPosition(), pb.getPosition()));
    EXPECT_TRUE(same(pa.getPreTickPosition(), pb.getPreTickPosition()));
    EXPECT_TRUE(same(pa.getPostTickPosition(), pb.getPostTickPosition()));
    EXPECT_TRUE(same(pa.getRenderTickPosition(), pb.getRenderTickPosition()));
    EXPECT_TRUE(same(pa.getRotation(), pb.getRotation()));
    EXPECT_TRUE(same(pa.getPreTickRotation(), pb.getPreTickRotation()));
    EXPECT_TRUE(same(pa.getPostTickRotation(), pb.getPostTickRotation()));
    EXPECT_TRUE(same(pa.getRenderTickRotation(), pb.getRenderTickRotation()));
    EXPECT_TRUE(same(pa.getLinearVelocity(), pb.getLinearVelocity()));
    EXPECT_TRUE(same(a->getWorldClipRectangle(), b->getWorldClipRectangle()));
    EXPECT_TRUE(same(a->getContainerBounds(), b->getContainerBounds()));
    EXPECT_EQ(std::memcmp(&a->getLinkPointRotation(), &b->getLinkPointRotation(), sizeof(c2dMatrix)), 0);
    ASSERT_EQ(a->getLinkPoints().size(), b->getLinkPoints().size());
    for (U32 k = 0; k < a->getLinkPoints().size(); ++k)
      EXPECT_TRUE(same(a->getLinkPoints()[k].worldPosition, b->getLinkPoints()[k].worldPosition));
    EXPECT_EQ(a->getSceneGraph() == nullptr, b->getSceneGraph() == nullptr);
    EXPECT_EQ(a->getBinChain() == nullptr, b->getBinChain() == nullptr);
  }
  void expectScenesSame(const std::string& when) {
    for (int i = 0; i < 10; ++i) expectSame(std::to_string(i), when);
    expectSame("New", when);
    EXPECT_EQ(std::string(Con::getVariable("$logA")), std::string(Con::getVariable("$logB"))) << when;
    auto* sa = dynamic_cast<c2dSceneGraph*>(Sim::findObject("AScene"));
    auto* sb = dynamic_cast<c2dSceneGraph*>(Sim::findObject("BScene"));
    ASSERT_TRUE(sa && sb);
    EXPECT_EQ(sa->getSceneObjectCount(), sb->getSceneObjectCount()) << when;
    EXPECT_EQ(sa->getTickCounter(), sb->getTickCounter()) << when;
  }

  ITickable::TickState mState;
  ITickable::TickState* mSaved = nullptr;
};

TEST_F(C2DSceneTickSkip, StillObjectsEndEveryTickAndFrameAsTheFullPassesLeaveThem) {
  Con::evaluate(sceneScript("A", "c2dSceneObject").c_str());
  Con::evaluate(sceneScript("B", "c2dSceneTickSkipFullObject").c_str());
  ASSERT_NE(find("A9"), nullptr);
  ASSERT_NE(find("B9"), nullptr);
  ASSERT_TRUE(find("A7")->getIsMounted());
  expectScenesSame("at the start");

  bool limitSeen = false;
  auto advance = [&](U32 ms, const std::string& when) {
    ITickable::advanceTime(ms);
    expectScenesSame(when);
    if (limitSeen || std::string(Con::getVariable("$logA")).find("limit:") == std::string::npos) return;
    limitSeen = true;
    // Set from the integrate pass: the object after the caller turns on
    // this very tick, the one before it on the next.
    EXPECT_NE(find("A9")->getPhysics().getRotation(), 0.0f) << when;
    EXPECT_EQ(find("A0")->getPhysics().getPosition().y, 0.0f) << when;
  };
  for (int step = 1; step <= 12; ++step) {
    // A whole tick, then a frame a third of the way into the next one.
    advance(ITickable::TickMs, "after tick " + std::to_string(step));
    advance(ITickable::TickMs / 3, "in the frame after tick " + std::to_string(step));
  }
  EXPECT_TRUE(limitSeen);
  // Every case above happened.
  EXPECT_GT(find("A0")->getPhysics().getPosition().y, 0.0f);
  EXPECT_NE(find("A3")->getPhysics().getPosition().x, 30.0f);
  EXPECT_EQ(find("A2")->getSceneGraph(), nullptr);
  ASSERT_NE(find("ANew"), nullptr);
  EXPECT_GT(find("ANew")->getPhysics().getPosition().x, 0.0f);
  EXPECT_FALSE(find("A7")->getPhysics().getPosition() == Point2F(70.0f, 0.0f));
}

TEST_F(C2DSceneTickSkip, AStillObjectSetMovingBetweenTicksMovesOnTheNextTick) {
  // Many still objects, so that the walk passes over most of them, and
  // changes made from outside the tick (a script between frames).
  Con::evaluate("new c2dSceneGraph(Many);"
                "for ($i = 0; $i < 200; $i++) { $o = new c2dSceneObject(M @ $i) { scenegraph = Many; "
                "Size = \"1 1\"; }; $o.setPosition($i, 0); }");
  ITickable::advanceTime(3 * ITickable::TickMs);
  c2dSceneObject* last = find("M199");
  c2dSceneObject* middle = find("M100");
  ASSERT_TRUE(last && middle);
  Con::evaluate("M199.setLinearVelocity(\"62.5 0\"); M100.setRotation(90); M50.setPosition(-5, -5);");
  ITickable::advanceTime(ITickable::TickMs);
  EXPECT_FLOAT_EQ(last->getPhysics().getPosition().x, 200.0f);
  EXPECT_FLOAT_EQ(last->getPhysics().getPostTickPosition().x, 200.0f);
  EXPECT_FLOAT_EQ(last->getPhysics().getPreTickPosition().x, 199.0f);
  EXPECT_FLOAT_EQ(middle->getPhysics().getPostTickRotation(), 90.0f);
  // The moved object is found where it is now, and no longer where it was.
  auto* scene = dynamic_cast<c2dSceneGraph*>(Sim::findObject("Many"));
  std::vector<c2dSceneObject*> found;
  auto collect = [](c2dSceneObject* o, void* u) { static_cast<std::vector<c2dSceneObject*>*>(u)->push_back(o); };
  scene->getContainer().findAtPoint(Point2F(-5, -5), ~0u, ~0u, false, collect, &found);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0], find("M50"));
  // Stopped again, it settles: a tick later its previous position caught up.
  Con::evaluate("M199.setLinearVelocity(\"0 0\");");
  ITickable::advanceTime(2 * ITickable::TickMs);
  EXPECT_FLOAT_EQ(last->getPhysics().getPosition().x, 200.0f);
  EXPECT_FLOAT_EQ(last->getPhysics().getPreTickPosition().x, 200.0f);
  EXPECT_FLOAT_EQ(last->getPhysics().getRenderTickPosition().x, 200.0f);
}

}  // namespace c2dSceneTickSkipTest
