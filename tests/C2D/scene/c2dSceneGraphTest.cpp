/*
 * Builds small scenes from C++ or from console script, moves the simulated clock on by whole ticks
 * and checks what the scene graph then holds, where its objects stand and which callbacks ran.
 * Script callbacks append to global variables, so that one string shows both how many calls came
 * and in what order. Warnings are counted by searching the console lines for a piece of their
 * text. A tick is 16 ms, which is why the speed 62.5 recurs: it moves an object one unit a tick. A
 * tick may delete objects, so survival is checked by id or name and not through an old pointer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "C2D/scene/c2dSceneGraph.h"
#include "C2D/scene/c2dSceneObject.h"
#include "C2D/scene/c2dSceneObjectDatablock.h"
#include "console/console.h"
#include "console/simManager.h"
#include "console/simTestUtil.h"
#include "core/iTickable.h"
#include "core/memStream.h"
#include "C2D/sceneSimTest.h"

namespace c2dSceneGraphTest {

using corvex::test::SceneSimTest;

// Reaches the members the filter and the bounds tests set up directly.
class ProbeObject : public c2dSceneObject {
 public:
  void setIntegratedFlag(bool on) { mIntegrated = on; }
  void setDeletePendingFlag(bool on) { mDeletePending = on; }
  // Sets the pointer alone: no link point is taken and the parent keeps no entry for this object.
  // A test that uses it puts the pointer back to null before the object leaves the scene.
  void setMountParentForTest(c2dSceneObject* parent) { mMountParent = parent; }
  void setMountOwnedFlag(bool on) { mMountOwned = on; }
  // Zero would make the mount rigid, and a rigid child's own velocity is dropped; a test that
  // watches the object's own motion needs a force above zero.
  void setMountForceValue(F32 force) { mMountForce = force; }
};

class C2DSceneGraph : public SceneSimTest {
 protected:
  // A global tile map left in a scene would count as one of its objects, so the exact object
  // counts and list indexes in these tests would not hold.
  void SetUp() override {
    SceneSimTest::SetUp();
    // These cases were written for scenes of their own objects only.
    corvex::test::dropGlobalTileMaps();
  }
  // Takes a script name or a decimal id. The result is null both when nothing is found and when
  // the object is of another kind, since the cast of either gives null.
  c2dSceneObject* objectOf(const std::string& id) {
    return dynamic_cast<c2dSceneObject*>(Sim::findObject(id.c_str()));
  }
};

TEST_F(C2DSceneGraph, EmptyAndPausedScenesTick) {
  // The counter variable is set to 0 in the same script, because the function only adds to it.
  Con::evaluate("new c2dSceneGraph(Empty) { UseUpdateCallback = true; }; $t = 0;"
                "function Empty::onUpdateSceneTick(%this) { $t++; }");
  auto* scene = dynamic_cast<c2dSceneGraph*>(Sim::findObject("Empty"));
  ASSERT_NE(scene, nullptr);
  ticks(3);
  // Three ticks of 16 ms make 0.048 seconds: scene time runs on even with no object in the scene.
  EXPECT_NEAR(scene->getSceneTime(), 0.048f, 1e-5f);
  EXPECT_EQ(Con::getIntVariable("$t"), 3);
  // The counter starts at 1, so 1 after three empty ticks means that it has not moved.
  EXPECT_EQ(scene->getTickCounter(), 1u);  // counts only ticks with objects
  scene->setScenePause(true);
  ticks(2);
  // A paused scene keeps its time and makes no update callback; both values are those from before
  // the two extra ticks.
  EXPECT_NEAR(scene->getSceneTime(), 0.048f, 1e-5f);
  EXPECT_EQ(Con::getIntVariable("$t"), 3);
  // The suspend count is back at zero, so whatever the ticks raised they also lowered, on the
  // empty and on the paused path.
  EXPECT_EQ(scene->getUpdateSuspend(), 0);
}

TEST_F(C2DSceneGraph, ObjectsMoveFallAndKeepTheirBins) {
  auto* scene = own<c2dSceneGraph>();
  // The second argument makes the force gravitic: it acts as an acceleration scaled by mass, so 10
  // gives 10 x 0.016 = 0.16 units a second of speed in a tick.
  scene->setConstantForce(Point2F(0, 10), true);
  auto* mover = own<c2dSceneObject>();
  mover->setLinearVelocity(Point2F(62.5f, 0));
  scene->addToScene(mover, true);
  EXPECT_TRUE(mover->getIntegrated());
  EXPECT_EQ(scene->getSceneObjectCount(), 1u);
  EXPECT_TRUE(scene->isMember(mover));
  ticks(4);
  // 62.5 units a second for 64 ms; gravity (10 x mass 1) adds 0.16 a tick.
  EXPECT_NEAR(mover->getPhysics().getPosition().x, 4.0f, 1e-4f);
  // Four ticks of 0.16 give 0.64.
  EXPECT_NEAR(mover->getPhysics().getLinearVelocity().y, 0.64f, 1e-4f);
  EXPECT_GT(mover->getPhysics().getPosition().y, 0.0f);
  // The container follows: it is found where it is now.
  std::vector<c2dSceneObject*> found;
  const Point2F p = mover->getPhysics().getPosition();
  // The callback gets the vector through the untyped user pointer, as it captures nothing. Both
  // masks have every bit set, so neither layer nor group keeps an object out of the search.
  scene->getContainer().findAtPoint(
      p, ~0u, ~0u, false, [](c2dSceneObject* o, void* u) { static_cast<std::vector<c2dSceneObject*>*>(u)->push_back(o); },
      &found);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0], mover);
  // From the starting value 1, four ticks with an object in the scene bring the counter to 5.
  EXPECT_EQ(scene->getTickCounter(), 5u);

  // Half way into a tick (the clock runs the tick that starts it, to x = 5)
  // the object is drawn half way back along that step.
  mover->setUsesPhysics(true);
  // Half a tick is 8 ms. The tick position is already 5 and the step began at 4, so the drawn
  // position is 4.5.
  ITickable::advanceTime(ITickable::TickMs / 2);
  EXPECT_NEAR(mover->getPhysics().getPosition().x, 5.0f, 1e-4f);
  EXPECT_NEAR(mover->getPhysics().getRenderTickPosition().x, 4.5f, 1e-4f);
  // The object is 10 wide, so its left edge is drawn at 4.5 - 5 = -0.5, while the container bounds
  // are taken from the tick position: 5 - 5 = 0.
  EXPECT_NEAR(mover->getWorldClipRectangle().point.x, -0.5f, 1e-4f);
  EXPECT_NEAR(mover->getContainerBounds().point.x, 0.0f, 1e-4f);  // the bins stay with the tick
}

TEST_F(C2DSceneGraph, SafeDeleteWaitsForTheNextTickAndTheReadyFlag) {
  // The callback compares the id it is given with the one in $obj and logs the result, so "safe:1"
  // means one call with the right id.
  Con::evaluate("new c2dSceneGraph(Deleter); $log = \"\";"
                "function Deleter::onSafeDelete(%this, %id) { $log = $log @ \"safe:\" @ (%id $= $obj.getId()); }");
  auto* scene = dynamic_cast<c2dSceneGraph*>(Sim::findObject("Deleter"));
  auto* object = own<c2dSceneObject>();
  Con::setIntVariable("$obj", S32(object->getId()));
  scene->addToScene(object, true);
  // The id is kept because the pointer is dead once the object has been deleted; the last lookup
  // goes by id alone.
  const SimObjectId id = object->getId();
  object->setSafeDeleteReady(false);
  object->safeDelete();
  object->safeDelete();  // a second request is ignored
  EXPECT_TRUE(object->getDeletePending());
  ticks(2);
  // Two ticks pass with the request pending, and the object stays until its ready flag is set.
  EXPECT_EQ(Sim::findObject(id), object);  // not ready: still ticked
  object->setSafeDeleteReady(true);
  ticks(1);
  EXPECT_EQ(Sim::findObject(id), nullptr);
  // A single entry also shows that the second request did not lead to a second callback.
  EXPECT_STREQ(Con::getVariable("$log"), "safe:1");
  EXPECT_EQ(scene->getSceneObjectCount(), 0u);
}

// Runs one tick for each row and tells from the object's position whether the scene's filter let
// it through. The rows cross the delete, enabled, paused and mount states; an object owned by its
// mount parent goes by the parent's enabled and paused state in place of its own.
TEST_F(C2DSceneGraph, PassFilter) {
  auto* scene = own<c2dSceneGraph>();
  auto* parent = own<ProbeObject>();
  // One parent serves all the rows, so its two flags are set before each tick and put back to
  // their defaults after it.
  scene->addToScene(parent, false);
  struct Case {
    bool integrated, pending, ready, enabled, paused, mounted, owned, parentEnabled, parentPaused, ticked;
  } cases[] = {
      {false, true, true, false, true, false, false, true, false, true},   // never integrated: always
      {true, true, true, true, false, false, false, true, false, false},   // pending and ready
      {true, true, false, true, false, false, false, true, false, true},   // pending, not ready
      {true, false, true, false, false, false, false, true, false, false}, // disabled
      {true, false, true, false, false, true, true, true, false, true},    // disabled, owned by an enabled parent
      {true, false, true, false, false, true, false, true, false, false},  // ... not owned
      {true, false, true, false, false, true, true, false, false, false},  // ... parent disabled
      {true, false, true, true, true, false, false, true, false, false},   // paused
      {true, false, true, true, true, true, true, true, false, true},      // paused, owned, parent running
      {true, false, true, true, true, true, true, true, true, false},      // ... parent paused
      {true, false, true, false, true, true, true, true, false, true},     // disabled and paused, both allowed
      {true, false, true, false, true, true, true, false, false, false},   // ... parent disabled
  };
  for (const Case& c : cases) {
    // Adds the row index to a failure message, since the rows have no names.
    SCOPED_TRACE(&c - cases);
    auto* o = own<ProbeObject>();
    scene->addToScene(o, false);
    o->setIntegratedFlag(c.integrated);
    o->setDeletePendingFlag(c.pending);
    o->setSafeDeleteReady(c.ready);
    o->setEnabled(c.enabled);
    o->setPaused(c.paused);
    o->setMountParentForTest(c.mounted ? parent : nullptr);
    o->setMountOwnedFlag(c.owned);
    // A force above zero keeps the mount from being rigid, so that the object's own velocity can
    // move it and show that it was ticked.
    o->setMountForceValue(1.0f);
    parent->setEnabled(c.parentEnabled);
    parent->setPaused(c.parentPaused);
    o->setLinearVelocity(Point2F(62.5f, 0));
    const F32 x = o->getPhysics().getPosition().x;
    ticks(1);
    // A ticked object moves from x to x + 1. The first row is ticked but must not move: an object
    // not yet integrated is only taken in by this tick, so the expected value needs both flags.
    EXPECT_EQ(o->getPhysics().getPosition().x != x, c.ticked && c.integrated);
    // Holds for the first row as well, which started with the flag off: the tick has set it.
    EXPECT_TRUE(o->getIntegrated());
    // The parent pointer and the pending flag were set without a real mount or delete request, so
    // they are cleared before the normal removal runs.
    o->setMountParentForTest(nullptr);
    o->setDeletePendingFlag(false);
    scene->removeFromScene(o);
    o->deleteObject();
    parent->setEnabled(true);
    parent->setPaused(false);
  }
}

TEST_F(C2DSceneGraph, InitialiseRefusesBadBinsAndDataBlocksFallBack) {
  auto* scene = own<c2dSceneGraph>();
  auto* object = own<c2dSceneObject>();
  scene->addToScene(object, false);
  const struct {
    F32 size;
    // The rows are a count of zero, a count above the limit, sizes that are zero, negative, not a
    // number and infinite, and last a pair where each value alone is finite but 3e38 x 1024
    // overflows a float.
    U32 count;
  } bad[] = {{16, 0}, {16, 1025}, {0, 32}, {-1, 32}, {std::nanf(""), 32}, {INFINITY, 32}, {3e38f, 1024}};
  for (const auto& b : bad) EXPECT_FALSE(scene->initialise(b.size, b.count, false, false));
  // One warning for each row: the right-hand side is the number of rows, 7.
  EXPECT_EQ(linesWith("c2dSceneGraph::initialise() - Invalid container bin size").size(), sizeof bad / sizeof bad[0]);
  // The values are checked before anything is torn down, so a refused call leaves the object, the
  // 32 bins and the sorting flag as they were, although the calls passed false for sorting.
  EXPECT_EQ(scene->getSceneObjectCount(), 1u);  // nothing changed
  EXPECT_EQ(scene->getContainer().getBinCount(), 32u);
  EXPECT_TRUE(scene->getLastInFrontSorting());
  const SimObjectId id = object->getId();
  EXPECT_TRUE(scene->initialise(8, 4, true, false));
  EXPECT_EQ(Sim::findObject(id), nullptr);  // a rebuild deletes every object
  // The span is bin size times bin count: 8 x 4 = 32.
  EXPECT_EQ(scene->getContainer().getWorldSpan(), 32.0f);

  // A scene graph made from a bad datablock must still be usable, so it takes the default bins
  // with one warning, where a direct call to initialise is refused.
  Con::evaluate("datablock c2dSceneGraphDatablock(BadBins) { containerBinCount = 0; };"
                "datablock c2dSceneGraphDatablock(SmallBins) { containerBinSize = 4; containerBinCount = 8;"
                "  lastInFrontSorting = false; };"
                "new c2dSceneGraph(FromBad) { config = BadBins; };"
                "new c2dSceneGraph(FromSmall) { config = SmallBins; };");
  auto* fromBad = dynamic_cast<c2dSceneGraph*>(Sim::findObject("FromBad"));
  auto* fromSmall = dynamic_cast<c2dSceneGraph*>(Sim::findObject("FromSmall"));
  ASSERT_TRUE(fromBad && fromSmall);
  EXPECT_EQ(fromBad->getContainer().getBinCount(), 32u);
  EXPECT_EQ(linesWith("using the defaults").size(), 1u);
  // Eight bins and the sorting flag come from the datablock, so a good one is used as it is.
  EXPECT_EQ(fromSmall->getContainer().getBinCount(), 8u);
  EXPECT_FALSE(fromSmall->getLastInFrontSorting());
}

TEST_F(C2DSceneGraph, SerialsRingOrderAndReAdding) {
  // The two objects name the scene as they are created; the explicit call then adds A to the scene
  // it is already in.
  Con::evaluate("new c2dSceneGraph(Ring); $log = \"\";"
                "function Ringer::onAddToScene(%this, %s) { $log = $log @ \"+\" @ %this.getName(); }"
                "function Ringer::onRemoveFromScene(%this, %s) { $log = $log @ \"-\" @ %this.getName(); }"
                "new c2dSceneObject(A) { class = Ringer; scenegraph = Ring; };"
                "new c2dSceneObject(B) { class = Ringer; scenegraph = Ring; };"
                "Ring.addToScene(A);");
  // Adding again is a removal followed by an addition, with both callbacks, and not a no-op.
  EXPECT_STREQ(Con::getVariable("$log"), "+A+B-A+A");
  auto* scene = dynamic_cast<c2dSceneGraph*>(Sim::findObject("Ring"));
  auto* a = objectOf("A");
  auto* b = objectOf("B");
  // The removal took A from the front of the list and the addition put it at the end, so B is now
  // first.
  EXPECT_EQ(scene->getSceneObject(0), b);
  EXPECT_EQ(scene->getSceneObject(1), a);
  // Serial 0 went to the scene's global tile map, dropped as it was added.
  EXPECT_EQ(b->getSerial(), 2);
  // A had serial 1 and B took 2. Adding A again gives it the next number, 3; its old one is not
  // used again.
  EXPECT_EQ(a->getSerial(), 3);
  EXPECT_STREQ(Con::evaluate("return A.scenegraph;"), "Ring");
  // A scene that sorts first-in-front counts serials down.
  auto* back = own<c2dSceneGraph>();
  // The last argument turns last-in-front sorting off. The serials start afresh from 0 after the
  // call, whatever the tile map took before it, and then go 0, -1.
  back->initialise(16, 32, true, false);
  back->addToScene(a, false);
  back->addToScene(b, false);
  EXPECT_EQ(a->getSerial(), 0);
  EXPECT_EQ(b->getSerial(), -1);
  // Adding an object to another scene takes it out of its present one, so the first scene has lost
  // both.
  EXPECT_EQ(scene->getSceneObjectCount(), 0u);
  // Removing through the wrong scene changes nothing.
  scene->removeFromScene(a);
  // The object is still in the second scene, and the refused call has only logged a warning.
  EXPECT_EQ(a->getSceneGraph(), back);
  EXPECT_EQ(linesWith("is not in a SceneGraph!.").size(), 1u);
}

TEST_F(C2DSceneGraph, ClearSceneBothWays) {
  auto* scene = own<c2dSceneGraph>();
  c2dSceneObject* objects[3];
  for (auto*& o : objects) {
    o = own<c2dSceneObject>();
    scene->addToScene(o, false);
  }
  // The flag marks the object as belonging to an owner, which changes only the deleting form of
  // the clear.
  objects[2]->setChild(true);
  // With false the objects are let go alive and registered, so the loop can add the same pointers
  // again.
  scene->clearScene(false);
  for (auto* o : objects) {
    EXPECT_TRUE(o->isProperlyAdded());
    EXPECT_EQ(o->getSceneGraph(), nullptr);
    scene->addToScene(o, false);
  }
  // The ids are read before the clear, as two of the three pointers are dead after it.
  const SimObjectId ids[3] = {objects[0]->getId(), objects[1]->getId(), objects[2]->getId()};
  scene->clearScene(true);
  EXPECT_EQ(Sim::findObject(ids[0]), nullptr);
  EXPECT_EQ(Sim::findObject(ids[1]), nullptr);
  EXPECT_EQ(Sim::findObject(ids[2]), objects[2]);  // a child is its owner's to delete
  EXPECT_EQ(scene->getSceneObjectCount(), 0u);
}

// Callbacks that delete objects, the scene graph or rebuild it mid-tick.
TEST_F(C2DSceneGraph, CallbacksThatDeleteDuringTheTick) {
  // $spawned makes the spawner create its object once only. A victim logs the letter of its
  // callback and its own number n, then deletes its target or itself.
  Con::evaluate(
      "new c2dSceneGraph(Busy);"
      "function Victim::onUpdate(%this) { $log = $log @ \"u\" @ %this.n; if (%this.kill !$= \"\") %this.kill.delete(); }"
      "function Victim::onPositionTarget(%this) { $log = $log @ \"p\" @ %this.n; %this.delete(); }"
      "function Spawner::onUpdate(%this) { if (!$spawned) { $spawned = 1;"
      "  new c2dSceneObject(Late) { scenegraph = Busy; LinearVelocity = \"62.5 0\"; }; } }"
      "new c2dSceneObject(V1) { class = Victim; n = 1; scenegraph = Busy; };"
      "new c2dSceneObject(V2) { class = Victim; n = 2; scenegraph = Busy; };"
      "new c2dSceneObject(V3) { class = Victim; n = 3; scenegraph = Busy; LinearVelocity = \"100 0\"; };"
      "V1.kill = V2;");
  auto* scene = dynamic_cast<c2dSceneGraph*>(Sim::findObject("Busy"));
  c2dSceneObject* first = objectOf("V1");
  for (const char* name : {"V1", "V2", "V3"}) objectOf(name)->setUpdateCallback(true);
  // The first deletes the second in its "onUpdate"; the third reaches its
  // target in the physics step and deletes itself.
  objectOf("V3")->getPhysics().setPositionTarget(Point2F(1, 0), true, true, false, 0.5f);
  // Empties the log just before the tick, so that it holds only what this tick did.
  Con::setVariable("$log", "");
  ticks(1);
  // The physics step of the whole scene comes before the update callbacks, hence p3 first. V1 then
  // deletes V2 before its turn, so no u2 follows and only V1 is left.
  EXPECT_STREQ(Con::getVariable("$log"), "p3u1");
  EXPECT_EQ(scene->getSceneObjectCount(), 1u);

  // An object added during a pass waits for the next tick.
  Con::evaluate("new c2dSceneObject(Spawn) { class = Spawner; scenegraph = Busy; }; V1.kill = \"\";");
  objectOf("Spawn")->setUpdateCallback(true);
  ticks(1);
  ASSERT_NE(objectOf("Late"), nullptr);
  // Still at 0 despite its speed: the tick that created it did not move it. The next one moves it
  // 62.5 x 0.016 = 1.
  EXPECT_EQ(objectOf("Late")->getPhysics().getPosition().x, 0.0f);
  ticks(1);
  EXPECT_NEAR(objectOf("Late")->getPhysics().getPosition().x, 1.0f, 1e-5f);
  // V1, the spawner and the object it made.
  EXPECT_EQ(scene->getSceneObjectCount(), 3u);

  // "initialise" from "onUpdate" deletes every object, the caller included.
  Con::evaluate("function Victim::onUpdate(%this) { $log = $log @ \"x\"; Busy.initialise(16, 32, true, true); }");
  Con::setVariable("$log", "");
  ticks(1);
  EXPECT_STREQ(Con::getVariable("$log"), "x");
  EXPECT_EQ(scene->getSceneObjectCount(), 0u);
  (void)first;

  // "onUpdate" deleting the scene graph itself.
  Con::evaluate("new c2dSceneObject(Doomed) { class = Victim; scenegraph = Busy; };"
                "new c2dSceneObject(After) { scenegraph = Busy; };"
                "function Victim::onUpdate(%this) { Busy.delete(); }");
  objectOf("Doomed")->setUpdateCallback(true);
  objectOf("After")->setUpdateCallback(true);
  // The scene is deleted inside its own tick and takes both objects with it, the one whose
  // callback is running included.
  ticks(1);
  EXPECT_EQ(Sim::findObject("Busy"), nullptr);
  EXPECT_EQ(Sim::findObject("After"), nullptr);
  EXPECT_EQ(Sim::findObject("Doomed"), nullptr);
  // One more tick with the scene gone shows that the clock no longer calls it.
  ticks(1);
}

TEST_F(C2DSceneGraph, ScriptTextWriteNumbersMountsAndCleansUp) {
  Con::evaluate("new c2dSceneGraph(Saved); new c2dSceneObject(First) { scenegraph = Saved; Layer = 2; };"
                "new c2dSceneObject(Second) { scenegraph = Saved; };");
  SimObject* scene = Sim::findObject("Saved");
  // The buffer is far larger than the text needs; it is cut to the written length afterwards so
  // that the searches do not run into the zero bytes behind it.
  std::string text(65536, '\0');
  MemStream stream(U32(text.size()), text.data());
  scene->write(stream, 0);
  text.resize(stream.getPosition());
  const size_t first = text.find("new c2dSceneObject(First)");
  const size_t second = text.find("new c2dSceneObject(Second)");
  ASSERT_NE(first, std::string::npos);
  ASSERT_NE(second, std::string::npos);
  EXPECT_LT(text.find("new c2dSceneGraph(Saved)"), first);
  // Each search starts at its own object's text, so a number written for the other object before
  // that point cannot match.
  EXPECT_NE(text.find("mountID = \"1\"", first), std::string::npos);
  EXPECT_NE(text.find("mountID = \"2\"", second), std::string::npos);
  // The objects are written inside the scene's block, which already tells where they belong, so
  // the field itself is left out.
  EXPECT_EQ(text.find("scenegraph"), std::string::npos);
  // The numbers live only for the write.
  EXPECT_STREQ(Con::evaluate("return First.mountID;"), "");
}

// The console uses the object after a field hook: callbacks the hook
// raises cannot delete it meanwhile.
TEST_F(C2DSceneGraph, SceneGraphFieldCallbacksCannotDeleteTheObject) {
  Con::evaluate("new c2dSceneGraph(Here); new c2dSceneGraph(There);"
                "function Fickle::onAddToScene(%this, %s) { %this.delete(); }"
                "function Fickle::onRemoveFromScene(%this, %s) { %this.delete(); }"
                "new c2dSceneObject(F) { class = Fickle; }; F.scenegraph = Here; F.scenegraph = There;");
  c2dSceneObject* f = objectOf("F");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->getSceneGraph(), Sim::findObject("There"));
  // Three callbacks tried to delete the object: the addition to Here, the removal from Here and
  // the addition to There.
  EXPECT_EQ(linesWith("cannot be deleted now").size(), 3u);
}

TEST_F(C2DSceneGraph, SaveKeysAreProcessWide) {
  const U32 before = c2dSceneGraph::getSaveKey();
  // The key is shared by the process and other tests may have raised it, so the checks are
  // relative to the value found here.
  EXPECT_GE(before, 2u);
  EXPECT_EQ(c2dSceneGraph::raiseSaveKey(), before + 1);
  own<c2dSceneGraph>();
  EXPECT_EQ(c2dSceneGraph::raiseSaveKey(), before + 2);  // a new scene does not start again
}

// World area and container bounds of turned and circle objects.
TEST_F(C2DSceneGraph, BoundsOfTurnedAndCircleObjects) {
  auto* scene = own<c2dSceneGraph>();
  const struct {
    F32 rotation;
    U32 detection;
    F32 areaWidth, boundsWidth;
  } cases[] = {
      {0, c2dPhysics::POLYGON_DETECTION, 10, 10},
      {45, c2dPhysics::POLYGON_DETECTION, 14.1421f, 14.1421f},
      {90, c2dPhysics::POLYGON_DETECTION, 10, 10},
      {0, c2dPhysics::CIRCLE_DETECTION, 10, 0},  // 0: twice the circle radius
      {45, c2dPhysics::FULL_DETECTION, 14.1421f, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rotation);
    auto* o = own<c2dSceneObject>();
    o->getPhysics().setCollisionDetection(c.detection);
    o->setRotation(c.rotation);
    scene->addToScene(o, false);
    const RectF& area = o->getWorldClipRectangle();
    EXPECT_NEAR(area.extent.x, c.areaWidth, 1e-3f);
    EXPECT_NEAR(area.extent.y, c.areaWidth, 1e-3f);
    EXPECT_NEAR(area.point.x, -c.areaWidth / 2, 1e-3f);
    // With circle detection the container bounds must hold both the world area and the collision
    // circle, so the larger of the two widths counts.
    const F32 expected = c.boundsWidth > 0 ? c.boundsWidth
                                           : std::max(c.areaWidth, 2 * o->getPhysics().getCollisionCircleRadius());
    EXPECT_NEAR(o->getContainerBounds().extent.x, expected, 1e-3f);
    // The middle of the bounds stays on the object's position whichever width was chosen.
    EXPECT_NEAR(o->getContainerBounds().point.y + o->getContainerBounds().extent.y / 2, 0.0f, 1e-3f);
  }
}

TEST_F(C2DSceneGraph, ScriptMethodsAndTheirWarnings) {
  Con::evaluate("new c2dSceneGraph(S); new c2dSceneObject(O1) { scenegraph = S; };"
                "new c2dSceneObject(O2) { scenegraph = S; }; new ScriptObject(NotScene);");
  auto* scene = dynamic_cast<c2dSceneGraph*>(Sim::findObject("S"));
  const std::string o1 = std::to_string(Sim::findObject("O1")->getId());
  const std::string o2 = std::to_string(Sim::findObject("O2")->getId());
  // Each id is followed by a space, the last one too.
  EXPECT_EQ(call(scene, "getSceneObjectList"), o1 + " " + o2 + " ");
  EXPECT_EQ(call(scene, "getSceneObject", "1"), o2);
  // Two objects have the indexes 0 and 1, so 2 is just past the end. Both bad indexes give "0"
  // with a warning.
  EXPECT_EQ(call(scene, "getSceneObject", "2"), "0");
  EXPECT_EQ(call(scene, "getSceneObject", "-1"), "0");
  EXPECT_EQ(linesWith("Cannot retrieve specified object index").size(), 2u);
  call(scene, "addToScene", "NotScene");
  EXPECT_EQ(linesWith("c2dSceneGraph::addToScene - Couldn't find/Invalid object 'NotScene'.").size(), 1u);

  // Modes may come as one list or as separate arguments. 0 and 2 are set, 9 and -3 are refused one
  // by one without losing the others; with 5 and 7 the mask is 1 + 4 + 32 + 128 = 0xA5.
  call(scene, "setDebugOn", "0 2 9 -3");
  call(scene, "setDebugOn", "5", "7");
  EXPECT_EQ(scene->getDebugMask(), 0xA5u);
  EXPECT_EQ(linesWith("Invalid debug mode specified").size(), 2u);
  call(scene, "setDebugOff", "0", "-1");
  // Clearing bit 0 takes 0xA5 to 0xA4; the bad -1 clears nothing.
  EXPECT_EQ(scene->getDebugMask(), 0xA4u);
  call(scene, "setDebugOn", "");
  EXPECT_EQ(linesWith("c2dSceneGraph::setDebugOn() - Invalid number of parameters!").size(), 1u);
  // Unlike the setters, the query does not refuse large or negative numbers: 34 = 32 + 2, and -30
  // has the same low five bits as 2.
  EXPECT_EQ(call(scene, "getDebugOn", "34"), "1");  // low five bits: mode 2
  EXPECT_EQ(call(scene, "getDebugOn", "-30"), "1");

  // When the first argument holds two numbers the second is the gravitic flag; when it holds one,
  // the second is y.
  call(scene, "setConstantForce", "1 2", "1");
  EXPECT_EQ(call(scene, "getConstantForce"), "1.000000 2.000000");
  EXPECT_TRUE(scene->getGraviticConstantForce());
  call(scene, "setConstantForce", "3", "4");
  EXPECT_EQ(call(scene, "getConstantForce"), "3.000000 4.000000");
  // Three numbers fit neither form, so the earlier force stays.
  call(scene, "setConstantForce", "1 2 3");
  EXPECT_EQ(call(scene, "getConstantForce"), "3.000000 4.000000");
  // The angle is measured from the y axis: at 90 degrees the whole length 2 lies along x.
  call(scene, "setConstantForcePolar", "90", "2");
  EXPECT_NEAR(scene->getConstantForce().x, 2.0f, 1e-5f);
  EXPECT_NEAR(scene->getConstantForce().y, 0.0f, 1e-5f);
  call(scene, "stopConstantForce");
  EXPECT_FALSE(scene->getConstantForceActive());

  // The two objects take 1 and 2, and the result is the next free number. The numbers stay on the
  // objects until performPostInit clears them.
  EXPECT_EQ(call(scene, "setMountIDs"), "3");
  EXPECT_STREQ(Con::evaluate("return O2.mountID;"), "2");
  call(scene, "performPostInit");
  EXPECT_STREQ(Con::evaluate("return O2.mountID;"), "");
  EXPECT_EQ(c2dSceneGraph::getPendingSceneGraph(), nullptr);

  auto* outside = own<c2dSceneObject>();
  outside->setMouseLocked(true);
  EXPECT_EQ(linesWith("c2dSceneObject::setMouseLocked - Object is not in a scenegraph!").size(), 1u);
  auto* inside = dynamic_cast<c2dSceneObject*>(Sim::findObject("O1"));
  inside->setMouseLocked(true);
  EXPECT_TRUE(scene->getMouseLockedObjects().isMember(inside));
  inside->setMouseLocked(false);
  EXPECT_FALSE(scene->getMouseLockedObjects().isMember(inside));
}

TEST_F(C2DSceneGraph, DefaultSceneGraphAndClones) {
  Con::evaluate("new c2dSceneGraph(Def); $log = \"\";"
                "function Joinee::onAddToScene(%this, %s) { $log = $log @ \"+\"; }"
                "function Joinee::onAdd(%this) { $log = $log @ \"a\"; }"
                "c2dBeginScene(Def); new c2dSceneObject(Joined) { class = Joinee; Position = \"5 5\"; };"
                "c2dBeginScene(NoSuchScene); new c2dSceneObject(Alone) { class = Joinee; };");
  // "a" comes before "+": an object is registered first and joins the default scene after that.
  // The last "a" has no "+", because the unknown name left no default scene.
  EXPECT_STREQ(Con::getVariable("$log"), "a+a");
  EXPECT_EQ(linesWith("c2dBeginScene() - Couldn't find/Invalid Scene-Graph Object 'NoSuchScene'.").size(), 1u);
  auto* joined = objectOf("Joined");
  auto* scene = dynamic_cast<c2dSceneGraph*>(Sim::findObject("Def"));
  EXPECT_EQ(joined->getSceneGraph(), scene);
  EXPECT_EQ(objectOf("Alone")->getSceneGraph(), nullptr);
  Con::setVariable("$log", "");
  c2dSceneObject* clone = joined->cloneWithBehaviors();
  ASSERT_NE(clone, nullptr);
  // No default scene is set at this point, so the clone got its scene from the object it was made
  // from.
  EXPECT_EQ(clone->getSceneGraph(), scene);
  EXPECT_EQ(clone->getPhysics().getPosition(), Point2F(5, 5));
  EXPECT_EQ(scene->getSceneObjectCount(), 2u);
  // Outside a scene the safe delete is at once; inside it waits.
  const SimObjectId id = clone->getId();
  clone->safeDelete();
  EXPECT_EQ(Sim::findObject(id), clone);
  ticks(1);
  EXPECT_EQ(Sim::findObject(id), nullptr);
  Con::evaluate("c2dEndScene(); new c2dSceneObject(After);");
  EXPECT_EQ(objectOf("After")->getSceneGraph(), nullptr);
}

}  // namespace c2dSceneGraphTest
