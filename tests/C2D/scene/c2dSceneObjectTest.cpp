/*
 * Checks a single scene object through its C++ interface and its script face, with no scene graph
 * around it, so spatial state, timers and deletion are seen on their own. Objects are made
 * directly or by evaluated script and then looked up by name. Warnings are counted in the captured
 * console output, which is cleared where earlier lines could blur the count. Within a test one
 * object usually carries its position, size, flips and limits from one block to the next, so many
 * expected numbers depend on the calls above them and the steps cannot be reordered freely.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "C2D/scene/c2dSceneObject.h"
#include "C2D/scene/c2dSceneObjectDatablock.h"
#include "component/behaviorInstance.h"
#include "console/console.h"
#include "console/simManager.h"
#include "console/simTestUtil.h"
#include "gui/core/guiControl.h"

namespace {

using corvex::test::SimTest;

class C2DSceneObject : public SimTest {
 protected:
  // The default datablock belongs to the class and not to an object, so it would carry over into
  // the next test. It is cleared before the base class tears down the simulation.
  void TearDown() override {
    c2dSceneObject::setDefaultSceneObjectDatablock(nullptr);
    SimTest::TearDown();
  }
  c2dSceneObject* object(const char* script) {
    return dynamic_cast<c2dSceneObject*>(Sim::findObject(Con::evaluate(script)));
  }
};

TEST_F(C2DSceneObject, ConstructionDefaults) {
  c2dSceneObject* o = make<c2dSceneObject>();
  EXPECT_TRUE(o->getPhysics().getInitialised());
  EXPECT_EQ(o->getPhysics().getOwner(), o);
  // Mask 1 is bit 0, that is layer 0. The groups mask on the next line has all 32 bits set, so a
  // new object collides with every group.
  EXPECT_EQ(o->getLayerMask(), 1u);
  EXPECT_EQ(o->getCollisionGroups(), 0xFFFFFFFFu);
  EXPECT_EQ(o->getSrcBlendFactor(), 770);
  // Both corners start at the same point, so the limit area has no extent until setWorldLimit or
  // setDefaultWorldLimit gives it one.
  EXPECT_EQ(o->getWorldLimitMin(), Point2F(-1000, 1000));
  EXPECT_EQ(o->getWorldLimitMax(), Point2F(-1000, 1000));
  // The four edges are physics bodies of their own. Their 10000 x 10000 size is what the positions
  // in the WorldLimits test are worked out from.
  for (U32 side = 0; side < 4; ++side) {
    c2dPhysics& edge = o->getWorldLimitEdge(side);
    EXPECT_EQ(edge.getSize(), Point2F(10000, 10000));
    EXPECT_EQ(edge.getMass(), 0.0f);
    EXPECT_EQ(edge.getFriction(), 0.0f);
    EXPECT_EQ(edge.getCollisionResponse(), 0u);
  }
  c2dSceneObject::Mode7Block& m7 = o->getMode7();
  EXPECT_FALSE(m7.mode7);
  EXPECT_TRUE(m7.shouldUpdate);
  EXPECT_EQ(m7.groundSize, Point2F(48, 48));
  EXPECT_EQ(m7.parentPosition, Point2F(0, 0));
  EXPECT_TRUE(m7.parent.isNull());
  o->deleteObject();
}

TEST_F(C2DSceneObject, LayerGroupLifetimeAndDeletion) {
  c2dSceneObject* o = make<c2dSceneObject>();
  o->setLayer(5);
  // 32 and -1 lie just outside either end of 0-31. Each is refused with one warning and the layer
  // stays 5, so the mask stays 1 << 5 = 32.
  o->setLayer(32);
  o->setLayer(-1);
  EXPECT_EQ(o->getLayer(), 5);
  EXPECT_EQ(o->getLayerMask(), 1u << 5);
  // 31 is the highest group and uses the mask's top bit, which is why the expected value shifts an
  // unsigned 1.
  o->setGraphGroup(31);
  EXPECT_EQ(o->getGraphGroupMask(), 1u << 31);
  EXPECT_EQ(linesWith("c2dSceneObject::setLayer() - Invalid Layer '32' (0-31).").size(), 1u);
  EXPECT_EQ(linesWith("c2dSceneObject::setLayer() - Invalid Layer '-1' (0-31).").size(), 1u);

  // A negative lifetime does not start the countdown.
  o->setLifetime(-3);
  EXPECT_FALSE(o->getLifetimeActive());
  o->setLifetime(0.5f);
  // The id is taken while the object still exists, since the pointer is dangling once the lifetime
  // runs out. Of 0.5, the first update leaves 0.25 and the object alive; the second reaches
  // exactly zero, which already counts as expired. These values are exact in binary, so no
  // rounding blurs the limit.
  const SimObjectId id = o->getId();
  o->updateLifetime(0.25f);
  EXPECT_TRUE(o->getLifetimeActive());
  o->updateLifetime(0.25f);  // out of a scene the safe delete is immediate
  EXPECT_EQ(Sim::findObject(id), nullptr);

  c2dSceneObject* child = make<c2dSceneObject>();
  // An object marked as a child survives safeDelete, so the test has to delete it itself.
  child->setChild(true);
  child->safeDelete();
  EXPECT_TRUE(child->isProperlyAdded());
  child->deleteObject();
}

TEST_F(C2DSceneObject, TimerRepeatsOnSimulationTimeUntilCancelled) {
  // The callback is found through the object's name, so the function can be defined after the
  // object is created. $at keeps the simulation time seen inside the last callback.
  Con::evaluate("$ticks = 0; new c2dSceneObject(Ticker);"
                "function Ticker::onTimer(%this) { $ticks++; $at = getSimTime(); }");
  auto* o = dynamic_cast<c2dSceneObject*>(Sim::findObject("Ticker"));
  ASSERT_NE(o, nullptr);
  const U32 start = Sim::getCurrentTime();
  o->setTimerOn(100);
  Sim::advanceTime(99);
  EXPECT_EQ(Con::getIntVariable("$ticks"), 0);
  Sim::advanceTime(1);
  EXPECT_EQ(Con::getIntVariable("$ticks"), 1);
  // Time goes from 100 to 350, which passes the ticks at 200 and 300 and makes three in all. $at
  // must read start + 300 and not start + 350: the callback sees the time its event was due, not
  // the end of the advance.
  Sim::advanceTime(250);
  EXPECT_EQ(Con::getIntVariable("$ticks"), 3);
  EXPECT_EQ(U32(Con::getIntVariable("$at")), start + 300);
  o->setTimerOff();
  // An event id of 0 means that no timer is pending.
  EXPECT_EQ(o->getTimerEvent(), 0u);
  Sim::advanceTime(1000);
  EXPECT_EQ(Con::getIntVariable("$ticks"), 3);
  o->deleteObject();
}

TEST_F(C2DSceneObject, SpatialSettersAndPoints) {
  c2dSceneObject* o = make<c2dSceneObject>();
  // The corners are given in reverse order and must still yield a positive size: centre (5, 10),
  // size (10, 20).
  o->setArea(Point2F(10, 20), Point2F(0, 0));
  EXPECT_EQ(o->getPhysics().getPosition(), Point2F(5, 10));
  EXPECT_EQ(o->getPhysics().getSize(), Point2F(10, 20));
  EXPECT_EQ(o->getPhysics().getRotation(), 0.0f);

  // Local to world and back must return the same point for each rotation under all four flip
  // combinations; bit 0 of flips is the X flip and bit 1 the Y flip. The tolerance allows for
  // rounding in the trigonometry.
  for (F32 rotation : {0.0f, 30.0f, -135.0f, 270.0f}) {
    for (int flips = 0; flips < 4; ++flips) {
      o->setRotation(rotation);
      o->setFlip(flips & 1, flips & 2);
      for (Point2F local : {Point2F(0.5f, -0.25f), Point2F(-1, 1), Point2F(0, 0)}) {
        const Point2F world = o->getWorldPoint(local);
        const Point2F back = o->getLocalPoint(world);
        EXPECT_NEAR(back.x, local.x, 1e-5) << rotation << " " << flips;
        EXPECT_NEAR(back.y, local.y, 1e-5) << rotation << " " << flips;
      }
    }
  }
  o->setRotation(90);
  // The offset (5, 0) from the centre turns by 90 degrees into (0, 5), and the centre (5, 10)
  // makes that (5, 15).
  const Point2F w = o->getWorldPoint(Point2F(1, 0));  // half width 5, turned to point down the screen
  EXPECT_NEAR(w.x, 5, 1e-5);
  EXPECT_NEAR(w.y, 15, 1e-5);

  // A flip on one axis mirrors the world polygon and keeps its winding.
  o->setRotation(0);
  o->setFlip(false, false);
  const Point2F tri[3] = {{-1, -1}, {1, -1}, {1, 1}};
  o->setCollisionPolyCustom(3, tri);
  o->setFlipX(true);
  // This reference is read again after setFlipY below, so that check relies on the body refreshing
  // the same vector in place.
  const Vector<Point2F>& world = o->getPhysics().getWorldCollisionPolygon();
  ASSERT_EQ(world.size(), 3u);
  // These points are scaled by the half size (5, 10) but not moved by the object's position.
  // Mirroring alone would reverse the winding, so the order is reversed too: the last local corner
  // (1, 1) becomes (-1, 1) and comes first as (-5, 10), while the first corner (-1, -1) ends up
  // last as (5, -10).
  EXPECT_EQ(world[0], Point2F(-5, 10));
  EXPECT_EQ(world[2], Point2F(5, -10));
  bool positive = false;
  EXPECT_TRUE(c2dPhysics::isPolygonConvex(3, world.address(), &positive));
  EXPECT_TRUE(positive);
  o->setFlipY(true);
  // Two mirrors cancel out in the winding, so the corners are back in their original order and
  // (-1, -1) comes first as (5, 10).
  EXPECT_EQ(world[0], Point2F(5, 10));
  // Mirrored on both axes the triangle spans (10, 20), (0, 20), (0, 0).
  EXPECT_TRUE(o->getIsPointInObject(Point2F(2, 12)));
  // The slanted side runs along y = 2x and the inside is where y is larger. (2, 12) passes since
  // 12 > 4, while (8, 8) fails since 8 < 16, although it lies within the object's box.
  EXPECT_FALSE(o->getIsPointInObject(Point2F(8, 8)));
  o->deleteObject();
}

TEST_F(C2DSceneObject, MoveToAndRotateTo) {
  Con::evaluate("new c2dSceneObject(Walker);");
  auto* o = dynamic_cast<c2dSceneObject*>(Sim::findObject("Walker"));
  capture.clear();
  // Without usesPhysics the call only warns and sets no target; the same call is repeated below
  // once physics is on.
  o->moveTo(Point2F(10, 0), 5, true, false, true, 0.1f);
  EXPECT_EQ(linesWith("Object Walker is trying to use moveTo without usesPhysics, nothing will happen here.").size(),
            1u);
  EXPECT_FALSE(o->getPhysics().getPositionTargetActive());
  o->setUsesPhysics(true);
  o->moveTo(Point2F(10, 0), 5, true, false, true, 0.1f);
  EXPECT_EQ(o->getPhysics().getLinearVelocity(), Point2F(5, 0));
  // A step of 3 at speed 5 would cover 15 and overshoot. The body must stop exactly on the target
  // at 10 with its velocity cleared.
  o->getPhysics().updateSpatial(3);
  EXPECT_EQ(o->getPhysics().getPosition(), Point2F(10, 0));
  EXPECT_FALSE(o->getPhysics().getLinearVelocityActive());

  struct Case {
    // The sign is the direction of the shorter way round: 350 to 10 is +20 and 10 to 350 is -20.
    // The half turns pin down the tie: a difference of +180 turns negative and -180 turns
    // positive. -90 to 90 turns positive because -90 is the same angle as 270, and 90 - 270 =
    // -180.
    F32 from, to, sign;
  } cases[] = {{350, 10, 1}, {0, 180, -1}, {180, 0, 1}, {10, 350, -1}, {-90, 90, 1}, {90, 45, -1}};
  for (const Case& c : cases) {
    o->setRotation(c.from);
    o->rotateTo(c.to, 30, true, false, true, 0.1f);
    EXPECT_EQ(o->getPhysics().getAngularVelocity(), 30 * c.sign) << c.from << " to " << c.to;
  }
  o->setRotation(45);
  // The velocity is set beforehand so that the check shows rotateTo stopping the object. 405 is 45
  // plus a full turn, hence no distance is left.
  o->getPhysics().setAngularVelocity(7);
  o->rotateTo(405, 30, true, false, true, 0.1f);
  EXPECT_EQ(o->getPhysics().getAngularVelocity(), 0.0f);  // already there
  capture.clear();
  // The negative speed is reported but its magnitude is still used: from 45 to 90 the turn is
  // positive, at 20.
  o->rotateTo(90, -20, true, false, true, 0.1f);
  EXPECT_EQ(linesWith("c2dSceneObject::rotateTo() - 'angularSpeed' must be greater than zero!").size(), 1u);
  EXPECT_EQ(o->getPhysics().getAngularVelocity(), 20.0f);

  o->setForwardSpeed(-1);
  EXPECT_EQ(linesWith("c2dSceneObject::setForwardSpeed() - Negative speed is not allowed!").size(), 1u);
  o->deleteObject();
}

TEST_F(C2DSceneObject, WorldLimits) {
  c2dSceneObject* o = make<c2dSceneObject>();
  capture.clear();
  // The area is 12000 wide, over the limit of 10000, so the whole call is refused and the mode
  // stays 0. With WORLD_LIMIT_OFF the same area is accepted below, as the size check does not
  // apply there.
  o->setWorldLimit(c2dSceneObject::WORLD_LIMIT_BOUNCE, Point2F(-6000, 0), Point2F(6000, 10), true);
  EXPECT_EQ(o->getWorldLimitMode(), 0u);
  EXPECT_EQ(linesWith("c2dSceneObject::setWorldLimit - World Limit Area is too large!  Maximum width/height is "
                      "10000.000000!")
                .size(),
            1u);
  o->setWorldLimit(c2dSceneObject::WORLD_LIMIT_OFF, Point2F(-6000, 0), Point2F(6000, 10), true);
  EXPECT_EQ(o->getWorldLimitMin(), Point2F(-6000, 0));
  o->setWorldLimit(7, Point2F(0, 0), Point2F(1, 1), false);
  EXPECT_EQ(linesWith("c2dSceneObject::setWorldLimit - Invalid World Limit!").size(), 1u);

  o->setWorldLimit(c2dSceneObject::WORLD_LIMIT_CLAMP, Point2F(-100, -50), Point2F(100, 50), false);
  // Each edge body is centred half its size, 5000, beyond its limit, so its inner face lies on the
  // limit: -100 - 5000 = -5100. The order is left, right, top, bottom.
  EXPECT_EQ(o->getWorldLimitEdge(0).getPosition(), Point2F(-5100, 0));
  EXPECT_EQ(o->getWorldLimitEdge(1).getPosition(), Point2F(5100, 0));
  EXPECT_EQ(o->getWorldLimitEdge(2).getPosition(), Point2F(0, -5050));
  EXPECT_EQ(o->getWorldLimitEdge(3).getPosition(), Point2F(0, 5050));
  EXPECT_STREQ(o->getWorldLimit(), "CLAMP -100.000000 -50.000000 100.000000 50.000000 false");

  o->setPosition(Point2F(10, 20));
  o->setSize(Point2F(4, 2));
  o->setDefaultWorldLimit();
  // The area is centred on the object's position (10, 20) and reaches 50 to either side in x and
  // 25 in y.
  EXPECT_EQ(o->getWorldLimitMin(), Point2F(-40, -5));
  EXPECT_EQ(o->getWorldLimitMax(), Point2F(60, 45));
  EXPECT_EQ(o->getWorldLimitMode(), U32(c2dSceneObject::WORLD_LIMIT_CLAMP));

  // The field hooks store without the checks.
  Con::setVariable("$obj", o->getIdString());
  // A mode name that is not known is stored as 7 instead of being refused. It has no name to
  // print, so the text from getWorldLimit begins with a blank.
  Con::evaluate("$obj.WorldLimitMin = \"-9000 0\"; $obj.WorldLimitMode = \"sideways\";");
  EXPECT_EQ(o->getWorldLimitMin(), Point2F(-9000, 0));
  EXPECT_EQ(o->getWorldLimitMode(), 7u);
  EXPECT_STREQ(o->getWorldLimit(), " -9000.000000 0.000000 60.000000 45.000000 false");
  o->deleteObject();
}

TEST_F(C2DSceneObject, LinkPointsReuseIds) {
  c2dSceneObject* o = make<c2dSceneObject>();
  EXPECT_EQ(o->addLinkPoint(Point2F(1, 1)), 1);
  EXPECT_EQ(o->addLinkPoint(Point2F(-1, 1)), 2);
  EXPECT_EQ(o->addLinkPoint(Point2F(0, 0)), 3);
  EXPECT_EQ(o->addLinkPoint(Point2F(1.00005f, 1)), 1);  // the same point: one more reference
  o->removeMountNode(2);
  EXPECT_EQ(o->addLinkPoint(Point2F(0, -1)), 2);  // the smallest free id
  // Id 1 was handed out twice and so holds two references. The first removal only drops one, and
  // the point is gone after the second.
  o->removeMountNode(1);
  EXPECT_NE(o->findLinkPoint(1), nullptr);
  o->removeMountNode(1);
  EXPECT_EQ(o->findLinkPoint(1), nullptr);
  capture.clear();
  o->removeMountNode(9);
  EXPECT_EQ(linesWith("c2dSceneObject::removeMountNode() - Couldn't find mount-ID (9)").size(), 1u);
  EXPECT_TRUE(o->setLinkPoint(3, Point2F(0.5f, 0.5f)));
  EXPECT_FALSE(o->setLinkPoint(7, Point2F(0.5f, 0.5f)));
  // The default object is 10 x 10 at the origin, so local 0.5 is half of the half size 5.
  EXPECT_EQ(o->findLinkPoint(3)->worldPosition, Point2F(2.5f, 2.5f));
  o->deleteObject();
}

TEST_F(C2DSceneObject, ConfigAgainstTheDefaultDatablock) {
  // The config differs from the default in GraphGroup alone, so that is the only static field it
  // may pass on. Layer and Visible are equal in both blocks and must leave the object's own values
  // untouched.
  Con::evaluate("datablock c2dSceneObjectDatablock(DefaultBlock) { Layer = 3; Visible = false; extra = \"x\"; };"
                "datablock c2dSceneObjectDatablock(ConfigBlock) { Layer = 3; GraphGroup = 4; extra = \"x\"; "
                "Visible = false; };"
                "new c2dSceneObject(Configured) { Layer = 9; };");
  c2dSceneObjectDatablock* defaults = nullptr;
  c2dSceneObjectDatablock* config = nullptr;
  ASSERT_TRUE(Sim::findObject("DefaultBlock", defaults));
  ASSERT_TRUE(Sim::findObject("ConfigBlock", config));
  auto* o = dynamic_cast<c2dSceneObject*>(Sim::findObject("Configured"));
  callGlobal("setDefaultSceneObjectDatablock", "DefaultBlock");
  callGlobal("setDefaultSceneObjectDatablock", "NoSuchBlock");  // unknown: the default stays
  callGlobal("setDefaultSceneObjectDatablock", "Configured");   // not a data block: likewise
  EXPECT_EQ(c2dSceneObject::getDefaultSceneObjectDatablock(), defaults);
  o->setConfigDatablock("ConfigBlock");
  EXPECT_EQ(o->getLayer(), 9);       // equal to the default's: not applied
  EXPECT_EQ(o->getGraphGroup(), 4);  // differs from the default's
  EXPECT_TRUE(o->getVisible());
  EXPECT_STREQ(o->getDataField(StringTable->insert("extra"), nullptr), "x");  // dynamic fields always
  EXPECT_TRUE(config->getUsers().isMember(o));

  // Saved fields equal to the config's are left out, as are "mass" and
  // "inertia" while the mass is automatic.
  EXPECT_FALSE(o->writeField(StringTable->insert("GraphGroup"), "4"));
  EXPECT_TRUE(o->writeField(StringTable->insert("GraphGroup"), "5"));
  EXPECT_FALSE(o->writeField(StringTable->insert("mass"), "2"));
  EXPECT_FALSE(o->writeField(StringTable->insert("scenegraph"), ""));
  // Some fields are skipped for their value even though the config does not mention them, while a
  // rotation of 45 is saved.
  EXPECT_FALSE(o->writeField(StringTable->insert("MountForce"), "0"));
  EXPECT_TRUE(o->writeField(StringTable->insert("Rotation"), "45"));
  o->getPhysics().setAutoMassInertia(false);
  EXPECT_TRUE(o->writeField(StringTable->insert("mass"), "2"));

  // An unknown name keeps the config but leaves the user set.
  o->setConfigDatablock("NoSuchBlock");
  EXPECT_EQ(o->getConfigDatablock(), config);
  EXPECT_FALSE(config->getUsers().isMember(o));
  // The failed lookup took the object out of the user set, so it is attached again before the
  // block is deleted. The deletion must then clear the object's pointer, and GraphGroup 4, left
  // out above as equal to the config's, has to be saved again.
  o->setConfigDatablock("ConfigBlock");
  config->deleteObject();
  EXPECT_EQ(o->getConfigDatablock(), nullptr);
  EXPECT_TRUE(o->writeField(StringTable->insert("GraphGroup"), "4"));
  o->deleteObject();
}

TEST_F(C2DSceneObject, CollisionMaterials) {
  Con::evaluate("datablock c2dCollisionMaterialDatablock(AutoMat) { automassinertia = true; mass = 50; };"
                "datablock c2dCollisionMaterialDatablock(Massless) { automassinertia = false; mass = 0; };"
                "datablock c2dCollisionMaterialDatablock(Bouncy) { restitution = 1.5; friction = 0.7; "
                "damping = 0.25; };"
                "new ScriptObject(NotAMaterial);");
  c2dSceneObject* o = make<c2dSceneObject>();
  o->setCollisionMaterial("AutoMat");
  EXPECT_NEAR(o->getPhysics().getMass(), 1.0f, 1e-5);  // area-based, not 50
  o->setCollisionMaterial("Massless");
  // A mass of 0 is stored as an inverse mass of 0, which makes the body static.
  EXPECT_EQ(o->getPhysics().getInverseMass(), 0.0f);
  EXPECT_TRUE(o->getPhysics().isStatic());
  // The known starting value shows that the material's 1.5 was refused and not clamped. The
  // refusal concerns restitution alone; friction and damping are still taken over.
  o->getPhysics().setRestitution(0.5f);
  capture.clear();
  o->setCollisionMaterial("Bouncy");
  EXPECT_EQ(o->getPhysics().getRestitution(), 0.5f);
  EXPECT_FLOAT_EQ(o->getPhysics().getFriction(), 0.7f);
  EXPECT_EQ(o->getPhysics().getDamping(), 0.25f);
  EXPECT_EQ(linesWith("c2dSceneObject::setRestitution() - Restitution must be in the range (0->1)! (1.500000)").size(),
            1u);
  o->setCollisionMaterial("NotAMaterial");
  o->setCollisionMaterial("");
  // The object exists but is of the wrong class, and it is reported as an invalid datablock.
  EXPECT_EQ(
      linesWith("c2dSceneObject::setCollisionMaterial() - Invalid c2dCollisionMaterialDatablock datablock (NotAMaterial)")
          .size(),
      1u);
  o->deleteObject();
}

TEST_F(C2DSceneObject, ClonesCarryBehavioursFieldsAndLinkPoints) {
  // The behaviour's speed defaults to 1 and the original sets 7, so a clone made with fresh
  // defaults would be noticed. The escaped tabs separate template name, field and value, and the
  // four numbers in LinkPoints are two points.
  Con::evaluate("new BehaviorTemplate(CloneSpin); CloneSpin.addBehaviorField(speed, \"\", float, \"1\");"
                "$adds = 0; function c2dSceneObject::onAdd(%this) { $adds++; }"
                "new c2dSceneObject(Original) { Position = \"4 5\"; Layer = 6; Friction = 0.5; note = \"hi\";"
                " _behavior0 = \"CloneSpin\\tspeed\\t7\"; LinkPoints = \"1 1 -1 0\"; };");
  auto* o = dynamic_cast<c2dSceneObject*>(Sim::findObject("Original"));
  ASSERT_NE(o, nullptr);
  ASSERT_EQ(o->getBehaviorCount(), 1);
  c2dSceneObject* clone = o->cloneWithBehaviors();
  ASSERT_NE(clone, nullptr);
  EXPECT_NE(clone->getId(), o->getId());
  EXPECT_EQ(clone->getPhysics().getPosition(), Point2F(4, 5));
  EXPECT_EQ(clone->getLayer(), 6);
  EXPECT_EQ(clone->getLayerMask(), 1u << 6);
  EXPECT_FLOAT_EQ(clone->getPhysics().getFriction(), 0.5f);
  EXPECT_STREQ(clone->getDataField(StringTable->insert("note"), nullptr), "hi");
  ASSERT_EQ(clone->getLinkPoints().size(), 2u);
  EXPECT_EQ(clone->getLinkPoints()[1].localPosition, Point2F(-1, 0));
  ASSERT_EQ(clone->getBehaviorCount(), 1);
  BehaviorInstance* b = clone->getBehaviorByIndex(0);
  // The clone must own its own instance; sharing the original's would tie the two objects'
  // behaviour fields and lifetimes together.
  EXPECT_NE(b, o->getBehaviorByIndex(0));
  EXPECT_STREQ(b->getDataField(StringTable->insert("speed"), nullptr), "7");
  EXPECT_EQ(clone->findBehaviorByName("CloneSpin"), b);
  EXPECT_EQ(clone->findBehaviorByName("Nothing"), nullptr);
  EXPECT_EQ(Con::getIntVariable("$adds"), 3);  // the original, the clone's registration and copyTo
  clone->deleteObject();
  o->deleteObject();
}

// A kind that refuses to send collisions, as tile maps do.
struct NoSendObject : c2dSceneObject {
  // The flag is set in the constructor, so it already holds while the object registers and its
  // fields are applied.
  NoSendObject() { mCollisionSendAllowed = false; }
};

TEST_F(C2DSceneObject, CollisionSettingChecks) {
  auto* o = new NoSendObject;
  ASSERT_TRUE(o->registerObject());
  capture.clear();
  // Only the send half of the request is refused, with a warning that carries the object's id.
  // Receiving is still switched on.
  o->setCollisionActive(true, true);
  EXPECT_FALSE(o->getCollisionActiveSend());
  EXPECT_TRUE(o->getCollisionActiveReceive());
  EXPECT_EQ(linesWith("c2dSceneObject::setCollisionActive() - Send collision not allowed for this object! (" +
                      std::to_string(o->getId()) + ").")
                .size(),
            1u);

  // More than 64 word pairs: the body's warning, the polygon unchanged.
  std::string text;
  // 65 points are one more than the limit. The polygon must keep the four corners it started with,
  // here and after the refused primitives below.
  for (int i = 0; i < 65; ++i) text += "0 0 ";
  o->setDataField(StringTable->insert("CollisionPolyList"), nullptr, text.c_str());
  EXPECT_EQ(o->getPhysics().getLocalCollisionPolygon().size(), 4u);
  EXPECT_EQ(linesWith("c2dPhysics::setCollisionPolyCustom() - Cannot generate a 65 edged collision polygon.  "
                      "Maximum is 64!")
                .size(),
            1u);
  o->setCollisionPolyPrimitive(0);
  o->setCollisionPolyPrimitive(65);
  EXPECT_EQ(linesWith("c2dSceneObject::setCollisionPolyPrimitive() - Invalid Polygon Edge Count '0' (>1).").size(), 1u);
  EXPECT_EQ(linesWith("c2dSceneObject::setCollisionPolyPrimitive() - Cannot generate a 65 edged").size(), 1u);
  EXPECT_EQ(o->getPhysics().getLocalCollisionPolygon().size(), 4u);

  c2dSceneObject* other = make<c2dSceneObject>();
  other->setLayer(4);
  other->setGraphGroup(2);
  o->setCollisionMasks(1, 1);
  // With false, the other object's bits are added to the masks: layers 1 | 16 = 17 and groups 1 |
  // 4 = 5. With true they replace what was there, leaving layer bit 4 alone.
  o->setCollisionAgainst(other, false);
  EXPECT_EQ(o->getCollisionLayers(), 1u | (1u << 4));
  EXPECT_EQ(o->getCollisionGroups(), 1u | (1u << 2));
  o->setCollisionAgainst(other, true);
  EXPECT_EQ(o->getCollisionLayers(), 1u << 4);
  other->deleteObject();
  o->deleteObject();
}

TEST_F(C2DSceneObject, MouseEventsFormatLargePointsWhole) {
  Con::evaluate("new c2dSceneObject(Clicky);"
                "function Clicky::onMouseDown(%this, %touch, %point, %clicks) {"
                " $got = %touch @ \"|\" @ %point @ \"|\" @ %clicks; }");
  auto* o = dynamic_cast<c2dSceneObject*>(Sim::findObject("Clicky"));
  GuiEvent event;
  event.touchId = 2;
  event.mouseClickCount = 3;
  // Each coordinate prints as 31 digits plus the decimals, so the point's text is 78 characters
  // long. The bars around it in $got make a cut-off text or a lost argument show up in the
  // comparison.
  o->onMouseEvent("onMouseDown", event, Point2F(1e30f, -1e30f));
  const std::string got = Con::getVariable("$got");
  EXPECT_EQ(got, "2|1000000015047466219876688855040.000000 -1000000015047466219876688855040.000000|3");
  o->deleteObject();
}

}  // namespace
