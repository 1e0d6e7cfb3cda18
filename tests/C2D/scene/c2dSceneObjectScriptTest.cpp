// The scene object's script methods and the set methods as the console's
// registry holds them: argument counts as scripts see them and result kinds,
// transcribed from the method tables.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "C2D/scene/c2dSceneGraph.h"
#include "C2D/scene/c2dSceneObject.h"
#include "C2D/scene/c2dSceneObjectSet.h"
#include "console/console.h"
#include "console/consoleInternal.h"
#include "console/simTestUtil.h"
#include "core/stringTable.h"
#include "C2D/scriptMethodRows.h"

namespace c2dSceneObjectScriptTest {

using namespace scriptMethodRows;

// State, spatial, movement and link-point methods.
const Row kStateMethods[] = {
    {"addToScene", 1, 1, Non},
    {"removeFromScene", 0, 0, Non},
    {"getSceneGraph", 0, 0, Int},
    {"setEnabled", 1, 1, Non},
    {"setVisible", 1, 1, Non},
    {"getVisible", 0, 0, Bol},
    {"setPaused", 1, 1, Non},
    {"getPaused", 0, 0, Bol},
    {"setMouseLocked", 1, 1, Non},
    {"getMouseLocked", 0, 0, Bol},
    {"getIsChild", 0, 0, Bol},
    {"setUseMouseEvents", 1, 1, Non},
    {"getUseMouseEvents", 0, 0, Bol},
    {"enableUpdateCallback", 0, 0, Non},
    {"disableUpdateCallback", 0, 0, Non},
    {"safeDelete", 0, 0, Non},
    {"setLifetime", 1, 1, Non},
    {"getLifetime", 0, 0, Flt},
    {"setTimerOn", 1, 1, Non},
    {"setTimerOff", 0, 0, Non},
    {"getAttachedToPath", 0, 0, Int},
    {"behavior", 1, 1, Int},
    {"getConfigDatablock", 0, 0, Str},
    {"setConfigDatablock", 0, 1, Non},
    {"cloneWithBehaviors", 0, 1, Int},
    {"attachGui", 2, 3, Non},
    {"detachGui", 0, 0, Non},
    {"setArea", 1, 4, Non},
    {"getArea", 0, 0, Str},
    {"getAreaMin", 0, 0, Str},
    {"getAreaMax", 0, 0, Str},
    {"setPosition", 1, 2, Non},
    {"getPosition", 0, 0, Str},
    {"getRenderPosition", 0, 0, Str},
    {"setPositionX", 1, 1, Non},
    {"setPositionY", 1, 1, Non},
    {"getPositionX", 0, 0, Flt},
    {"getPositionY", 0, 0, Flt},
    {"setRotation", 1, 1, Non},
    {"getRotation", 0, 0, Flt},
    {"getRenderRotation", 0, 0, Flt},
    {"setMountRotation", 1, 1, Non},
    {"getMountRotation", 0, 0, Flt},
    {"setFlipX", 1, 1, Non},
    {"setFlipY", 1, 1, Non},
    {"setFlip", 2, 2, Non},
    {"getFlipX", 0, 0, Bol},
    {"getFlipY", 0, 0, Bol},
    {"getFlip", 0, 0, Str},
    {"setSortPoint", 1, 2, Non},
    {"setSortPointX", 1, 1, Non},
    {"setSortPointY", 1, 1, Non},
    {"getSortPoint", 0, 0, Str},
    {"getSortPointX", 0, 0, Flt},
    {"getSortPointY", 0, 0, Flt},
    {"setSize", 1, 2, Non},
    {"getSize", 0, 0, Str},
    {"setSizeX", 1, 1, Non},
    {"setSizeY", 1, 1, Non},
    {"setWidth", 1, 1, Non},
    {"setHeight", 1, 1, Non},
    {"getSizeX", 0, 0, Flt},
    {"getWidth", 0, 0, Flt},
    {"getSizeY", 0, 0, Flt},
    {"getHeight", 0, 0, Flt},
    {"setLayer", 1, 1, Non},
    {"getLayer", 0, 0, Int},
    {"setGraphGroup", 1, 1, Non},
    {"getGraphGroup", 0, 0, Int},
    {"getLocalPoint", 1, 2, Str},
    {"getWorldPoint", 1, 2, Str},
    {"getIsPointInObject", 1, 2, Bol},
    {"setDebugOn", 1, 8, Non},
    {"setDebugOff", 1, 8, Non},
    {"setAutoRotation", 1, 1, Non},
    {"getAutoRotation", 0, 0, Flt},
    {"setAutoMountRotation", 1, 1, Non},
    {"getAutoMountRotation", 0, 0, Flt},
    {"setForwardMovementOnly", 1, 1, Non},
    {"getForwardMovementOnly", 0, 0, Bol},
    {"setForwardSpeed", 1, 1, Non},
    {"setPositionTarget", 1, 6, Non},
    {"setPositionTargetOff", 0, 0, Non},
    {"setRotationTarget", 1, 5, Non},
    {"setRotationTargetOff", 0, 0, Non},
    {"moveTo", 2, 7, Non},
    {"rotateTo", 2, 6, Non},
    {"addLinkPoint", 0, 2, Int},
    {"removeLinkPoint", 1, 1, Non},
    {"removeAllLinkPoints", 0, 0, Non},
    {"setLinkPoint", 2, 3, Non},
    {"getLinkPoint", 1, 1, Str},
    {"getLinkCount", 0, 0, Int},
    {"getAllLinkpointIDs", 0, 0, Str},
};

// Copy and mount methods, registered with object records and mounts.
const Row kCopyAndMountMethods[] = {
    {"clone", 0, 1, Int},
    {"copy", 1, 2, Bol},
    {"loadCopy", 1, 1, Bol},
    {"saveCopy", 1, 1, Bol},
    {"mount", 1, 8, Int},
    {"mountToLinkpoint", 1, 7, Int},
    {"dismount", 0, 0, Non},
    {"getIsMounted", 0, 0, Bol},
    {"getMountedParent", 0, 0, Int},
    {"getMountForce", 0, 0, Flt},
    {"getMountTrackRotation", 0, 0, Bol},
    {"getMountOwned", 0, 0, Bol},
    {"getMountInheritAttributes", 0, 0, Bol},
    {"setMountForce", 1, 1, Non},
    {"setMountTrackRotation", 1, 1, Non},
    {"setMountOwned", 1, 1, Non},
    {"setMountInheritAttributes", 1, 1, Non},
    {"getAllMountedChildren", 0, 0, Str},
    {"getChildrenOfLinkpoint", 1, 1, Str},
};

// Collision, physics, world-limit and blending methods.
const Row kPhysicsMethods[] = {
    {"setCollisionActive", 2, 2, Non},
    {"setCollisionActiveSend", 1, 1, Non},
    {"setCollisionActiveReceive", 1, 1, Non},
    {"getCollisionActiveSend", 0, 0, Bol},
    {"getCollisionActiveReceive", 0, 0, Bol},
    {"getCollisionActive", 0, 0, Str},
    {"setCollisionPhysicsSend", 1, 1, Non},
    {"setCollisionPhysicsReceive", 1, 1, Non},
    {"setCollisionPhysics", 2, 2, Non},
    {"getCollisionPhysicsSend", 0, 0, Bol},
    {"getCollisionPhysicsReceive", 0, 0, Bol},
    {"getCollisionPhysics", 0, 0, Str},
    {"setCollisionMasks", 1, 2, Non},
    {"getCollisionMasks", 0, 0, Str},
    {"setCollisionAgainst", 1, 2, Non},
    {"setCollisionGroups", 1, 32, Non},
    {"setCollisionLayers", 1, 32, Non},
    {"getCollisionGroups", 0, 0, Str},
    {"getCollisionLayers", 0, 0, Str},
    {"setCollisionCallback", 1, 1, Non},
    {"getCollisionCallback", 0, 0, Bol},
    {"setCollisionSuppress", 1, 1, Non},
    {"getCollisionSuppress", 0, 0, Bol},
    {"setCollisionDetection", 1, 1, Non},
    {"getCollisionDetection", 0, 0, Str},
    {"setCollisionResponse", 1, 1, Non},
    {"getCollisionResponse", 0, 0, Str},
    {"setCollisionMaxIterations", 1, 1, Non},
    {"getCollisionMaxIterations", 0, 0, Int},
    {"setCollisionCircleSuperscribed", 1, 1, Non},
    {"getCollisionCircleSuperscribed", 0, 0, Bol},
    {"setCollisionCircleScale", 1, 1, Non},
    {"getCollisionCircleScale", 0, 0, Flt},
    {"setCollisionPolyScale", 1, 2, Non},
    {"getCollisionPolyScale", 0, 0, Str},
    {"setCollisionPolyPrimitive", 1, 1, Non},
    {"setCollisionPolyCustom", 2, 65, Non},
    {"getCollisionPolyCount", 0, 0, Int},
    {"getCollisionPoly", 0, 0, Str},
    {"setCollisionMaterial", 1, 1, Non},
    {"castCollision", 1, 1, Str},
    {"castCollisionList", 1, 1, Str},
    {"setWorldLimit", 1, 6, Non},
    {"getWorldLimit", 0, 0, Str},
    {"setDefaultWorldLimit", 0, 0, Non},
    {"setImpulseForce", 1, 3, Non},
    {"setImpulseForcePolar", 2, 3, Non},
    {"setConstantForce", 1, 3, Non},
    {"setConstantForcePolar", 2, 3, Non},
    {"setConstantForceX", 1, 1, Non},
    {"setConstantForceY", 1, 1, Non},
    {"setGraviticConstantForce", 1, 1, Non},
    {"stopConstantForce", 0, 0, Non},
    {"getConstantForce", 0, 0, Str},
    {"getConstantForceX", 0, 0, Flt},
    {"getConstantForceY", 0, 0, Flt},
    {"getGraviticConstantForce", 0, 0, Bol},
    {"setForceScale", 1, 1, Non},
    {"getForceScale", 0, 0, Flt},
    {"setAtRest", 0, 0, Non},
    {"getAtRest", 0, 0, Bol},
    {"setPhysicsSuppress", 1, 1, Non},
    {"getPhysicsSuppress", 0, 0, Bol},
    {"setFriction", 1, 1, Non},
    {"setRestitution", 1, 1, Non},
    {"setDensity", 1, 1, Non},
    {"setAutoMassInertia", 1, 1, Non},
    {"setMass", 1, 1, Non},
    {"setInertialMoment", 1, 1, Non},
    {"setDamping", 1, 1, Non},
    {"setImmovable", 0, 1, Non},
    {"getImmovable", 0, 0, Bol},
    {"getFriction", 0, 0, Flt},
    {"getRestitution", 0, 0, Flt},
    {"getDensity", 0, 0, Flt},
    {"getMass", 0, 0, Flt},
    {"getInertialMoment", 0, 0, Flt},
    {"getDamping", 0, 0, Flt},
    {"getAutoMassInertia", 0, 0, Bol},
    {"setUsesPhysics", 1, 1, Non},
    {"getUsesPhysics", 0, 0, Bol},
    {"setLinearVelocity", 1, 2, Non},
    {"setLinearVelocityPolar", 2, 2, Non},
    {"setLinearVelocityX", 1, 1, Non},
    {"setLinearVelocityY", 1, 1, Non},
    {"getLinearVelocity", 0, 0, Str},
    {"getLinearVelocityX", 0, 0, Flt},
    {"getLinearVelocityY", 0, 0, Flt},
    {"getLinearVelocityPolar", 0, 0, Str},
    {"setAngularVelocity", 1, 1, Non},
    {"getAngularVelocity", 0, 0, Flt},
    {"setMinLinearVelocity", 1, 1, Non},
    {"setMaxLinearVelocity", 1, 1, Non},
    {"setMinAngularVelocity", 1, 1, Non},
    {"setMaxAngularVelocity", 1, 1, Non},
    {"getMinLinearVelocity", 0, 0, Flt},
    {"getMaxLinearVelocity", 0, 0, Flt},
    {"getMinAngularVelocity", 0, 0, Flt},
    {"getMaxAngularVelocity", 0, 0, Flt},
    {"setBlendingStatus", 1, 1, Non},
    {"setSrcBlendFactor", 1, 1, Non},
    {"setDstBlendFactor", 1, 1, Non},
    {"getBlendingStatus", 0, 0, Bol},
    {"getSrcBlendFactor", 0, 0, Str},
    {"getDstBlendFactor", 0, 0, Str},
    {"setBlending", 1, 3, Non},
    {"getBlending", 0, 0, Str},
    {"setAlphaTestValue", 1, 1, Non},
    {"getAlphaTestValue", 0, 0, Str},
    {"setBlendColour", 1, 4, Non},
    {"setBlendColor", 1, 4, Non},
    {"setBlendAlpha", 1, 1, Non},
    {"getBlendColour", 0, 0, Str},
    {"getBlendColor", 0, 0, Str},
    {"getBlendAlpha", 0, 0, Flt},
};

// Set methods, which groups inherit.
const Row kSetMethods[] = {
    {"setPositionX", 1, 1, Non},
    {"setPositionY", 1, 1, Non},
    {"setWidth", 1, 1, Non},
    {"setHeight", 1, 1, Non},
    {"setRotation", 1, 1, Non},
    {"setFlipX", 1, 1, Non},
    {"setFlipY", 1, 1, Non},
    {"setGraphGroup", 1, 1, Non},
    {"setLayer", 1, 1, Non},
    {"getPosition", 0, 0, Str},
    {"getPositionX", 0, 0, Flt},
    {"getPositionY", 0, 0, Flt},
    {"getSize", 0, 0, Str},
    {"getWidth", 0, 0, Flt},
    {"getHeight", 0, 0, Flt},
    {"getRotation", 0, 0, Flt},
    {"getFlipX", 0, 0, Bol},
    {"getFlipY", 0, 0, Bol},
    {"getGraphGroup", 0, 0, Int},
    {"getLayer", 0, 0, Int},
};

// Compares the class's registered methods with kStateMethods, so a changed argument count or
// result kind needs its row changed as well. A row gives the smallest count, the largest count and
// the result kind: setConfigDatablock with 0, 1, Non may be called with no argument or one and
// returns nothing.
TEST(C2DSceneObjectScript, StateMethodsAreRegisteredWithTheirCountsAndKinds) {
  // The row count comes from the array through std::size, so rows can be added to a table without
  // touching the call.
  checkRows("c2dSceneObject", kStateMethods, std::size(kStateMethods), false);
}

// Uses the same class name as the state test but a separate table, so a failure points to one
// group of methods. Some ranges are wide, such as 1 to 32 for setCollisionGroups and 2 to 65 for
// setCollisionPolyCustom, and both ends are part of what scripts may rely on.
TEST(C2DSceneObjectScript, PhysicsMethodsAreRegisteredWithTheirCountsAndKinds) {
  checkRows("c2dSceneObject", kPhysicsMethods, std::size(kPhysicsMethods), false);
}

// Differs from the other table tests in the last argument, true instead of false. As the test's
// name says, the counts and kinds are held to the table for methods once they are registered.
TEST(C2DSceneObjectScript, CopyAndMountMethodsOnceRegisteredHaveTheirCountsAndKinds) {
  checkRows("c2dSceneObject", kCopyAndMountMethods, std::size(kCopyAndMountMethods), true);
}

// Checks two things in order: the set's own rows, then that the group class reaches one of those
// methods through its parent and not through a registration of its own.
TEST(C2DSceneObjectScript, SetMethodsAreRegisteredWithTheirCountsAndKinds) {
  checkRows("c2dSceneObjectSet", kSetMethods, std::size(kSetMethods), false);
  // Groups inherit them.
  Namespace* group = Namespace::find(StringTable->insert("c2dSceneObjectGroup"));
  // ASSERT stops the test here, because the next line dereferences the pointer; the same holds for
  // the lookup result below.
  ASSERT_NE(group, nullptr);
  // Names go through the string table because namespace lookup compares interned pointers, not
  // text; a plain literal would not match even when spelled the same.
  E* e = group->lookup(StringTable->insert("setRotation"));
  ASSERT_NE(e, nullptr);
  // The lookup starts at the group, yet the entry found must belong to the set's namespace. A
  // group that registered its own setRotation would still pass the null check above but fail here,
  // since its entry would carry the group's namespace.
  EXPECT_EQ(e->mNamespace, Namespace::find(StringTable->insert("c2dSceneObjectSet")));
}

// Covers a global function, which belongs to no class and so has no row in the tables.
TEST(C2DSceneObjectScript, DefaultDatablockFunctionIsRegistered) {
  // This test neither goes through checkRows nor uses the SimTest fixture, so it brings the
  // console up itself before it reads the global namespace.
  Con::init();
  E* e = Namespace::global()->lookup(StringTable->insert("setDefaultSceneObjectDatablock"));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->mType, Non);
  // These are the console's raw counts, which include the function name in the first slot. A
  // minimum and maximum of 2 therefore mean exactly one script argument, unlike the table rows,
  // which leave such slots out.
  EXPECT_EQ(e->mMinArgs, 2);
  EXPECT_EQ(e->mMaxArgs, 2);
}

// The debug mask has no script getter: its bits are read here.
class C2DSceneObjectScriptDebug : public corvex::test::SimTest {};

// Runs one object through a chain of calls and compares the whole mask after each one. Mode n
// stands for bit 1 << n with n from 0 to 7, so modes 1 and 3 give 0x02 + 0x08 = 0x0A.
TEST_F(C2DSceneObjectScriptDebug, DebugModesSetAndClearTheirBits) {
  // One object serves all cases. The first case expects exactly 0x0A, so a new object must start
  // with no other debug bit set.
  c2dSceneObject* o = make<c2dSceneObject>();
  struct Case {
    std::vector<const char*> args;  // method first
    U32 mask;                       // afterwards
  };
  // The order matters, because each mask builds on the one before. Modes outside 0 to 7 are
  // skipped one by one: "2 -1 8 0" adds bits 2 and 0 to 0x0A and gives 0x0F. An empty first
  // argument leaves the mask alone even when "7" follows. Nine modes in one string change nothing
  // when setting, but ten in one string still clear 0x0F to 0x00. Separate arguments behave like a
  // list: "7", "12", "6" gives 0x80 + 0x40 = 0xC0.
  const std::vector<Case> cases = {
      {{"setDebugOn", "1 3"}, 0x0Au},
      {{"setDebugOff", "1"}, 0x08u},
      {{"setDebugOn", "1", "3"}, 0x0Au},
      {{"setDebugOn", "9"}, 0x0Au},
      {{"setDebugOn", "2 -1 8 0"}, 0x0Fu},
      {{"setDebugOn", ""}, 0x0Fu},
      {{"setDebugOn", "", "7"}, 0x0Fu},
      {{"setDebugOn", "0 1 2 3 4 5 6 7 0"}, 0x0Fu},
      {{"setDebugOff", "0 1 2 3 4 5 6 7 0 1"}, 0x00u},
      {{"setDebugOn", "7", "12", "6"}, 0xC0u},
      {{"setDebugOff", ""}, 0xC0u},
      {{"setDebugOff", "6", "-3"}, 0x80u},
  };
  // A case that leaves the wrong mask can make later ones fail too, as nothing is reset between
  // rounds; read the first failure first.
  for (const Case& c : cases) {
    // A console method call has the method name in slot 0 and the object's id in slot 1. The empty
    // string only holds that second place, which Con::execute fills in, so the script arguments
    // must start at slot 2.
    std::vector<const char*> argv = {c.args[0], ""};
    // Skips the method name, already in slot 0. For "setDebugOn", "1", "3" the result has four
    // entries: name, placeholder, "1" and "3".
    argv.insert(argv.end(), c.args.begin() + 1, c.args.end());
    // Calling through the console rather than the C++ method also exercises the argument handling
    // that scripts meet.
    Con::execute(o, S32(argv.size()), argv.data());
    // The message names the method and its first argument to tell the cases apart; the size test
    // keeps a case without arguments from reading past its vector.
    EXPECT_EQ(o->getDebugMask(), c.mask) << c.args[0] << " " << (c.args.size() > 1 ? c.args[1] : "");
  }
}

// A group joined to a scene graph that is then deleted keeps no reference to
// it: an object added afterwards stays out of every scene.
TEST_F(C2DSceneObjectScriptDebug, GroupForgetsADeletedSceneGraph) {
  auto* scene = make<c2dSceneGraph>();
  auto* group = make<c2dSceneObjectGroup>();
  scene->addGroupToScene(group);
  // Confirms the link exists first; without this, the null check after the deletion could pass for
  // a group that had never joined.
  EXPECT_EQ(group->getSceneGraph(), scene);
  // The scene pointer dangles from here on and is not used again. The group outlives the scene, so
  // its own reference has to be cleared by the deletion.
  scene->deleteObject();
  EXPECT_EQ(group->getSceneGraph(), nullptr);
  auto* object = make<c2dSceneObject>();
  // Adding a member is the step where a stale scene reference in the group would do harm, since
  // the object could be passed to a scene that no longer exists.
  group->addObject(object);
  EXPECT_EQ(object->getSceneGraph(), nullptr);
  // Membership in the group works without a scene: only the scene reference stays null.
  EXPECT_EQ(object->getSceneObjectGroup(), group);
  // Deleting the group must leave its member alive, as the next line still reads the object, and
  // must clear the member's link back to the group.
  group->deleteObject();
  EXPECT_EQ(object->getSceneObjectGroup(), nullptr);
}

// Sets that hold each other flatten to each scene object once.
TEST_F(C2DSceneObjectScriptDebug, SetsHoldingEachOtherFlattenOnce) {
  // Builds a cycle in which a holds b then x, and b holds a then y. A walk that did not remember
  // the sets already visited would never end.
  auto* a = make<c2dSceneObjectSet>();
  auto* b = make<c2dSceneObjectSet>();
  auto* x = make<c2dSceneObject>();
  auto* y = make<c2dSceneObject>();
  // The nested sets go in before the plain objects, and the expected orders below depend on that.
  a->addObject(b);
  b->addObject(a);
  a->addObject(x);
  b->addObject(y);
  a->addObject(a);  // refused by the set itself
  std::vector<c2dSceneObject*> members;
  a->collectObjects(members);
  // Members are walked in the order they were added, going into a nested set where it stands. From
  // a, the walk enters b first, passes over a as already visited, takes y, then returns for x.
  EXPECT_EQ(members, (std::vector<c2dSceneObject*>{y, x}));
  b->collectObjects(members);
  // The same vector is passed again without clearing it. It held y, x and must now hold just x, y,
  // so collectObjects replaces earlier contents instead of appending to them. Starting from b, the
  // walk enters a and takes x before it reaches y.
  EXPECT_EQ(members, (std::vector<c2dSceneObject*>{x, y}));
}

}  // namespace c2dSceneObjectScriptTest
