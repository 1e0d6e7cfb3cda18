// Script objects and groups: their onAdd and onRemove callbacks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "simTestUtil.h"

namespace {

using corvex::test::SimTest;

// Global because the callback is a plain function with no place for a pointer to the fixture.
// SetUp empties it for each test.
std::vector<std::string> gCalls;

// argv[0] is the callback's name and argv[2] its one script argument, the object's id; argv[1] is
// the object's own slot. The recorded line joins the name, the id and whether the namespace still
// resolves.
void soLogCall(SimObject* obj, S32 argc, const char** argv) {
  std::string line = std::string(argv[0]) + " " + (argc > 2 ? argv[2] : "?");
  // The object still answers through its namespace chain during the call.
  line += obj && obj->isMethod("onRemove") ? " linked" : " unlinked";
  gCalls.push_back(line);
}

class ScriptObjects : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    gCalls.clear();
    // A count of exactly 3 stands for the name, the object and the id. SoCbSuper gets onRemove
    // alone, so adding an object linked to it records nothing.
    Con::addCommand("SoCbClass", "onAdd", &soLogCall, "", 3, 3);
    Con::addCommand("SoCbClass", "onRemove", &soLogCall, "", 3, 3);
    Con::addCommand("SoCbSuper", "onRemove", &soLogCall, "", 3, 3);
  }
};

TEST_F(ScriptObjects, CallbacksWithTheId) {
  auto* obj = new ScriptObject;
  // Has to come before registerObject, because onAdd is called during registration and is looked
  // up through this class.
  obj->setClassNamespace("SoCbClass");
  ASSERT_TRUE(obj->registerObject());
  // Copied while the object exists, for use after deleteObject has destroyed it.
  std::string id = obj->getIdString();
  EXPECT_EQ(gCalls, std::vector<std::string>{"onAdd " + id + " linked"});
  obj->deleteObject();
  EXPECT_EQ(gCalls, (std::vector<std::string>{"onAdd " + id + " linked", "onRemove " + id + " linked"}));
  EXPECT_TRUE(capture.lines().empty());
}

TEST_F(ScriptObjects, SuperclassCallbackAndNoCallbacks) {
  auto* obj = new ScriptObject;
  obj->setSuperClassNamespace("SoCbSuper");
  ASSERT_TRUE(obj->registerObject());
  EXPECT_TRUE(gCalls.empty());
  std::string id = obj->getIdString();
  obj->deleteObject();
  EXPECT_EQ(gCalls, std::vector<std::string>{"onRemove " + id + " linked"});

  // Without any script methods nothing is called and nothing printed.
  auto* quiet = new ScriptObject;
  ASSERT_TRUE(quiet->registerObject());
  quiet->deleteObject();
  EXPECT_TRUE(capture.lines().empty());
}

TEST_F(ScriptObjects, GroupCallsBeforeItsMembersGo) {
  auto* group = new ScriptGroup;
  group->setClassNamespace("SoCbClass");
  ASSERT_TRUE(group->registerObject());
  // Must succeed even though the argument array is null.
  EXPECT_TRUE(group->processArguments(2, nullptr));
  // A script class links below one engine class only, so the member has its own.
  Con::addCommand("SoCbMember", "onRemove", &soLogCall, "", 3, 3);
  auto* member = new ScriptObject;
  member->setClassNamespace("SoCbMember");
  ASSERT_TRUE(member->registerObject());
  group->addObject(member);
  std::string gid = group->getIdString(), mid = member->getIdString();
  // Drops the onAdd of the group, so that the comparison below is about removal alone.
  gCalls.clear();
  group->deleteObject();
  // The group's callback comes first, so a script's onRemove can still reach the members.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"onRemove " + gid + " linked", "onRemove " + mid + " linked"}));
  // Deleting the group has deleted its member as well.
  EXPECT_EQ(Sim::findObject(mid.c_str()), nullptr);
}

}  // namespace
