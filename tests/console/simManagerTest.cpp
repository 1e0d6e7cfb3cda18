// The registry: ids and names after start-up, look-ups by id, name and
// path, renaming, failed registration and the name tables' growth.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "simTestUtil.h"

// Its onAdd refuses registration.
class SimTestFailingObject : public SimObject {
  typedef SimObject Parent;

 public:
  DECLARE_CONOBJECT(SimTestFailingObject);
  // The parent's onAdd runs before the refusal, so registration has to undo an object whose base
  // part was already added.
  bool onAdd() override {
    Parent::onAdd();
    return false;
  }
  void onRemove() override {
    // Counted so the test can tell that a refused registration calls onRemove exactly once.
    ++removed;
    Parent::onRemove();
  }
  int removed = 0;
};
IMPLEMENT_CONOBJECT(SimTestFailingObject);

// Its onRemove deletes another object first, as a script callback may.
class SimTestDeletingObject : public SimObject {
  typedef SimObject Parent;

 public:
  DECLARE_CONOBJECT(SimTestDeletingObject);
  void onRemove() override {
    // The victim goes while this object is itself only partly removed, before the parent's
    // onRemove has run. When the victim owns this object, that deletion comes back to it.
    if (SimObject* v = victim) v->deleteObject();
    Parent::onRemove();
  }
  // Clears itself when the victim is deleted elsewhere, so onRemove then finds null and skips it.
  SimObjectPtr<SimObject> victim;
};
IMPLEMENT_CONOBJECT(SimTestDeletingObject);

// Does nothing: only whether it is queued counts.
class SimTestQuietEvent : public SimEvent {
 public:
  void process(SimObject*) override {}
};

namespace {

using corvex::test::SimTest;

class SimRegistry : public SimTest {};

TEST_F(SimRegistry, StartUpIdsAndNames) {
  struct Row {
    const char* name;
    U32 id;
  };
  // These ids are fixed by start-up and expected exactly, so creating the start-up sets and groups
  // in another order changes them. The root group has the highest 32-bit value and is left out of
  // the owner check, as it is the owner of the others.
  const Row rows[] = {
      {"RootGroup", 0xFFFFFFFFu}, {"ActiveActionMapSet", 1091}, {"fxFoliageSet", 1096},
      {"ActionMapGroup", 1097},   {"GuiGroup", 1099},           {"ChunkFileGroup", 1103},
      {"AchievementSet", 1105},   {"DataBlockGroup", 1106},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    SimObject* obj = Sim::findObject(r.name);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->getId(), r.id);
    if (r.id != 0xFFFFFFFFu) {
      EXPECT_EQ(obj->getGroup(), Sim::getRootGroup());
    }
  }
  EXPECT_NE(dynamic_cast<SimGroup*>(Sim::findObject("ClientGroup")), nullptr);
  EXPECT_EQ(dynamic_cast<SimGroup*>(Sim::findObject("LightSet")), nullptr);
  EXPECT_EQ(Sim::getGuiGroup(), Sim::findObject("GuiGroup"));
  EXPECT_EQ(Sim::getDataBlockGroup(), Sim::findObject(1106));
  // The ids 1091 to 1106 are sixteen numbers, which matches the root group's size, and the next
  // object made gets 1107.
  EXPECT_EQ(Sim::getRootGroup()->size(), 16u);

  SimObject* next = make();
  EXPECT_EQ(next->getId(), 1107u);
  next->deleteObject();
}

TEST_F(SimRegistry, FindObjectTable) {
  SimGroup* outer = make<SimGroup>("Outer");
  SimSet* inner = make<SimSet>("Inner");
  SimObject* leaf = make("Leaf");
  // A name that begins with a digit, to tell reading text as an id from looking it up as a name.
  SimObject* digitName = make("9lives");
  outer->addObject(inner);
  outer->addObject(digitName);
  // Being in a set does not own the object, so the leaf can be listed here and still be owned by
  // the root group below.
  inner->addObject(leaf);
  Sim::getRootGroup()->addObject(outer);
  Sim::getRootGroup()->addObject(leaf);  // owned there, found through the set
  // Ids are given out at run time, so paths that start with one are put together here. This is
  // also why the rows hold std::string and not plain pointers.
  std::string innerPath = std::to_string(inner->getId()) + "/Leaf";
  std::string outerPath = std::to_string(outer->getId()) + "/Inner/Leaf";

  struct Row {
    std::string text;
    SimObject* expect;
  };
  SimObject* gui = Sim::getGuiGroup();
  const Row rows[] = {
      {"GuiGroup", gui},
      {"guigroup", gui},  // names ignore case
      {"/GuiGroup", gui},
      {"1099", gui},
      {"/Outer/Inner/Leaf", leaf},
      {"Outer/Inner", inner},
      {"Outer/Inner/Leaf", leaf},
      {innerPath, leaf},
      {outerPath, leaf},
      {"1091/Anything", nullptr},  // a set without that member
      {std::to_string(leaf->getId()) + "/x", nullptr},  // a plain object has no members
      {"Leaf/x", nullptr},
      {"Outer/Missing", nullptr},
      {"NeverInternedNameXyz", nullptr},
      {"99999", nullptr},
      {"0", nullptr},
      {"", nullptr},
      {"/", nullptr},
      {"9lives", nullptr},  // read as the id 9
      {"Outer/9lives", digitName},  // found by name inside a path
      {"Outer//Inner", nullptr},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(Sim::findObject(r.text.c_str()), r.expect);
  }
  // The cast selects the look-up by text; null text finds nothing, like empty text.
  EXPECT_EQ(Sim::findObject(static_cast<const char*>(nullptr)), nullptr);

  // Two sets that list each other: a very long path ends with an error.
  SimSet* ping = make<SimSet>("PathPing");
  SimSet* pong = make<SimSet>("PathPong");
  ping->addObject(pong);
  pong->addObject(ping);
  Sim::getRootGroup()->addObject(ping);
  Sim::getRootGroup()->addObject(pong);
  // Coming back to a set already passed on the way is allowed; only the depth of the path is
  // limited.
  EXPECT_EQ(Sim::findObject("PathPing/PathPong/PathPing"), ping);
  std::string deep = "PathPing";
  // Adds PathPong and PathPing in turn, so each of the 5001 steps names a real member and nothing
  // but the depth limit can make the look-up fail.
  for (int i = 0; i < 5000; ++i) deep += i % 2 ? "/PathPing" : "/PathPong";
  EXPECT_EQ(Sim::findObject(deep.c_str()), nullptr);
  // One message for the whole look-up, not one for each level it backs out of.
  EXPECT_EQ(linesWith("path deeper than").size(), 1u);
}

TEST_F(SimRegistry, IsObjectAndNameToId) {
  SimObject* obj = make("Named");
  std::string id = std::to_string(obj->getId());
  EXPECT_EQ(callGlobal("isObject", "Named"), "1");
  EXPECT_EQ(callGlobal("isObject", id.c_str()), "1");
  EXPECT_EQ(callGlobal("isObject", "0"), "0");
  EXPECT_EQ(callGlobal("isObject", ""), "0");
  EXPECT_EQ(callGlobal("isObject", "NoSuchThing"), "0");
  EXPECT_EQ(callGlobal("nameToID", "Named"), id);
  EXPECT_EQ(callGlobal("nameToID", "NoSuchThing"), "-1");
  // The root group's id has all 32 bits set, which reads as -1 when signed. Scripts get the same
  // text for it as for a name that was not found.
  EXPECT_EQ(callGlobal("nameToID", "RootGroup"), "-1");  // the root group's own id
  obj->deleteObject();
  EXPECT_EQ(callGlobal("isObject", id.c_str()), "0");
  EXPECT_EQ(Sim::findObject("Named"), nullptr);
}

TEST_F(SimRegistry, SeveralObjectsShareOneName) {
  SimObject* a = make("Twin");
  SimObject* b = make("Twin");
  SimObject* found = Sim::findObject("Twin");
  // Which of the two is found is not fixed, so the test accepts either and goes on with the one it
  // got.
  EXPECT_TRUE(found == a || found == b);
  found->deleteObject();
  SimObject* other = found == a ? b : a;
  // Removing one object must take out its own entry only and not the whole name, or its twin could
  // no longer be found.
  EXPECT_EQ(Sim::findObject("Twin"), other);
  other->deleteObject();
  EXPECT_EQ(Sim::findObject("Twin"), nullptr);
}

TEST_F(SimRegistry, RenameInAGroup) {
  SimGroup* group = make<SimGroup>();
  SimObject* obj = make("OldName");
  group->addObject(obj);
  EXPECT_EQ(group->findObject("OldName"), obj);
  // The name is listed both globally and in the group's own table. A rename has to take the old
  // entry out of both and put the new one into both, which the four checks below cover.
  obj->assignName("NewName");
  EXPECT_EQ(Sim::findObject("OldName"), nullptr);
  EXPECT_EQ(group->findObject("OldName"), nullptr);
  EXPECT_EQ(Sim::findObject("NewName"), obj);
  EXPECT_EQ(group->findObject("NewName"), obj);
  // An empty name removes the name: C++ then gets null from getName, while scripts get empty text.
  call(obj, "setName", "");
  EXPECT_EQ(obj->getName(), nullptr);
  EXPECT_EQ(Sim::findObject("NewName"), nullptr);
  EXPECT_EQ(call(obj, "getName"), "");
  group->deleteObject();
}

TEST_F(SimRegistry, NamingLikeTheClassWarnsButNames) {
  // Differs from the class name only in case, which still counts as the same name.
  SimObject* obj = make("simobject");
  EXPECT_EQ(linesWith("Assigning name 'SimObject' to instance of object with type 'simobject'").size(), 1u);
  EXPECT_EQ(Sim::findObject("simobject"), obj);
  obj->deleteObject();
}

TEST_F(SimRegistry, SetIdMovesARegisteredObject) {
  SimObject* obj = make();
  U32 old = obj->getId();
  obj->setId(5000);
  EXPECT_EQ(Sim::findObject(old), nullptr);
  EXPECT_EQ(Sim::findObject(5000), obj);
  obj->setId(0);  // 0 takes the next free id
  EXPECT_NE(obj->getId(), 0u);
  EXPECT_EQ(Sim::findObject(obj->getId()), obj);
  obj->deleteObject();
  // 5000 was given up by the second setId, and deleting the object must not bring it back.
  EXPECT_EQ(Sim::findObject(5000), nullptr);
}



TEST_F(SimRegistry, AnIdFoundBeforeNeverAnswersForAnObjectThatLeftIt) {
  // Each look-up below follows one of the same id, so a remembered answer
  // would show.
  SimObject* obj = make();
  U32 old = obj->getId();
  EXPECT_EQ(Sim::findObject(old), obj);
  obj->setId(5001);
  EXPECT_EQ(Sim::findObject(old), nullptr);
  EXPECT_EQ(Sim::findObject(5001), obj);
  SimObject* seenByThread = nullptr;
  // Joined at once, so the look-ups never overlap and the thread's result is visible here when it
  // is compared.
  std::thread([&] { seenByThread = Sim::findObject(5001); }).join();
  EXPECT_EQ(seenByThread, obj);
  obj->deleteObject();
  EXPECT_EQ(Sim::findObject(5001), nullptr);
  // seenByThread still holds the object from the first thread, so a null afterwards can only come
  // from this look-up.
  std::thread([&] { seenByThread = Sim::findObject(5001); }).join();
  EXPECT_EQ(seenByThread, nullptr);
  auto* next = new SimObject;
  // The freed id goes to a new object. Both older answers for 5001, the deleted object and null,
  // would now be wrong.
  ASSERT_TRUE(next->registerObjectWithId(5001));
  EXPECT_EQ(Sim::findObject(5001), next);
  next->deleteObject();
  EXPECT_EQ(Sim::findObject(5001), nullptr);
}

TEST_F(SimRegistry, FailedOnAddIsUndone) {
  SimGroup* group = make<SimGroup>();
  SimSet* set = make<SimSet>();
  auto* obj = new SimTestFailingObject;
  obj->assignName("WillFail");
  // Joins a group and a set before it is registered, so the refusal has to withdraw these
  // memberships as well as the id and the name.
  group->addObject(obj);
  set->addObject(obj);
  SimObjectPtr<SimObject> ptr = obj;
  EXPECT_FALSE(obj->registerObject());
  U32 id = obj->getId();
  // The object keeps the id it was given, but the registry no longer finds it under that id.
  EXPECT_NE(id, 0u);
  EXPECT_EQ(obj->removed, 1);
  EXPECT_TRUE(obj->getFlags() & SimObject::Removed);
  EXPECT_FALSE(obj->isProperlyAdded());
  EXPECT_EQ(Sim::findObject(id), nullptr);
  EXPECT_EQ(Sim::findObject("WillFail"), nullptr);
  EXPECT_EQ(obj->getGroup(), nullptr);
  EXPECT_EQ(group->size(), 0u);
  EXPECT_EQ(group->findObject("WillFail"), nullptr);
  EXPECT_EQ(set->size(), 0u);
  // Watching pointers are cleared although the object's memory still exists, because the object is
  // finished for everyone but the caller.
  EXPECT_TRUE(ptr.isNull());
  delete obj;  // the caller keeps ownership of a refused object
  group->deleteObject();
  set->deleteObject();
}

// Deleted from C++ (no script holds it), the member's onRemove frees the
// group that owns it: the deletion's own hold keeps it until it is done.
TEST_F(SimRegistry, ADeletionHoldsItsObjectWhileItsGroupIsFreed) {
  for (bool byGroup : {false, true}) {
    SCOPED_TRACE(byGroup ? "the member's group deleted, its onRemove deleting the group above"
                         : "the member deleted, its onRemove deleting its group");
    SimGroup* outer = make<SimGroup>();
    SimGroup* group = make<SimGroup>();
    outer->addObject(group);
    auto* member = make<SimTestDeletingObject>();
    group->addObject(member);
    // The cast gives both branches one type. With byGroup the victim is two levels above the
    // member, otherwise it is the member's direct owner.
    member->victim = byGroup ? static_cast<SimObject*>(outer) : group;
    // Taken beforehand, since the pointers may be dangling once the deletion returns.
    const U32 ids[] = {outer->getId(), group->getId(), member->getId()};
    if (byGroup)
      group->deleteObject();
    else
      member->deleteObject();
    EXPECT_EQ(Sim::findObject(ids[1]), nullptr);
    EXPECT_EQ(Sim::findObject(ids[2]), nullptr);
    // When the victim was the inner group, the outer one is still there and has to be cleaned up.
    // It is looked up by id because its pointer may be stale in the other case.
    if (SimObject* left = Sim::findObject(ids[0])) left->deleteObject();
  }
}

TEST_F(SimRegistry, AnObjectGoneForScriptsIsNeitherRegisteredAgainNorSentEvents) {
  SimObject* held = make();
  {
    // Keeps the memory until the block ends, so the calls on the object after deleteObject are
    // still valid.
    SimObject::Hold hold(held);
    held->deleteObject();
    EXPECT_TRUE(held->isFreePending());
    EXPECT_FALSE(held->registerObject());
    EXPECT_EQ(linesWith("has been deleted and cannot be registered again").size(), 1u);
    EXPECT_EQ(Sim::findObject(held->getId()), nullptr);
    EXPECT_EQ(Sim::postEvent(held, new SimTestQuietEvent, Sim::getCurrentTime() + 1), 0u);
  }
  // Unregistered only: no events until it is registered again.
  SimObject* out = make();
  // Takes the object out of the registry without freeing it, so the same pointer can be registered
  // again below.
  out->unregisterObject();
  EXPECT_EQ(Sim::postEvent(out, new SimTestQuietEvent, Sim::getCurrentTime() + 1), 0u);
  EXPECT_TRUE(out->registerObject());
  EXPECT_NE(Sim::postEvent(out, new SimTestQuietEvent, Sim::getCurrentTime() + 1), 0u);
  out->deleteObject();
}

TEST_F(SimRegistry, GroupNameTableGrows) {
  SimGroup* group = make<SimGroup>();
  EXPECT_EQ(group->names().getBucketCount(), 0);  // made on the first named member
  // Thirty members are one more than the 29 buckets the table starts with, so it must grow along
  // the way: 2 * 29 + 1 = 59.
  for (int i = 0; i < 30; ++i) {
    SimObject* obj = make(("Member" + std::to_string(i)).c_str());
    group->addObject(obj);
    if (i == 0) {
      EXPECT_EQ(group->names().getBucketCount(), 29);
    }
  }
  EXPECT_EQ(group->names().getBucketCount(), 59);
  // The bucket of a name depends on the table's size, so growing has to place every entry anew. A
  // member left in its old bucket would be missed here.
  for (int i = 0; i < 30; ++i) EXPECT_NE(group->findObject(("Member" + std::to_string(i)).c_str()), nullptr);
  group->deleteObject();
}

TEST_F(SimRegistry, InitAndShutdownRepeat) {
  // Members of the root group go with it.
  Sim::getRootGroup()->addObject(make("Survivor"));
  Sim::shutdown();
  EXPECT_EQ(Sim::findObject("RootGroup"), nullptr);
  EXPECT_FALSE(Sim::isInitialized());
  auto* loose = new SimObject;
  EXPECT_FALSE(loose->registerObject());  // no simulation: refused with an error
  EXPECT_EQ(linesWith("the simulation is not running").size(), 1u);
  // It was never registered, so it is freed directly and not through deleteObject.
  delete loose;
  Sim::init();
  // The id counter starts over with each init; without that, the second run would give out other
  // ids than the first.
  EXPECT_EQ(Sim::findObject("ActiveActionMapSet")->getId(), 1091u);
}

}  // namespace
