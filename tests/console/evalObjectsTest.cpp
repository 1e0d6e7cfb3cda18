// Objects from script: creation with fields and children, placement in
// groups, data blocks, methods, fields and the failure messages.
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console/simBase.h"
#include "simTestUtil.h"

namespace {

// Fixture for tests that drive objects through script text. Results come back as std::string
// copies, so a value kept from one eval is unaffected by the evaluations after it.
class EvalObjects : public corvex::test::SimTest {
 protected:
  std::string eval(const std::string& text) { return Con::evaluate(text.c_str()); }
  SimObject* named(const char* name) { return Sim::findObject(name); }
};

TEST_F(EvalObjects, FieldsChildrenAndPlacement) {
  eval("$evalA = new ScriptObject(EvalA) { fruit = \"apple\"; count[2] = 7; new ScriptObject(EvalB); };");
  SimObject* a = named("EvalA");
  SimObject* b = named("EvalB");
  ASSERT_TRUE(a && b);
  // The variable holds the new object's id as text, not its name, so it is compared with getId().
  EXPECT_EQ(eval("return $evalA;"), std::to_string(a->getId()));
  EXPECT_EQ(eval("return EvalA.fruit;"), "apple");
  EXPECT_EQ(eval("return EvalA.count[2];"), "7");
  // A script object is no group: both land in the root group.
  EXPECT_EQ(a->getGroup(), Sim::getRootGroup());
  EXPECT_EQ(b->getGroup(), Sim::getRootGroup());

  eval("new SimGroup(EvalG) { new ScriptObject(EvalC); };");
  SimGroup* g = dynamic_cast<SimGroup*>(named("EvalG"));
  ASSERT_TRUE(g && named("EvalC"));
  EXPECT_EQ(named("EvalC")->getGroup(), g);

  // $instantGroup takes root declarations.
  eval("$instantGroup = EvalG; new ScriptObject(EvalD); $instantGroup = \"\";");
  // The same script resets $instantGroup after the declaration, so the setting does not carry over
  // into the declarations further down.
  EXPECT_EQ(named("EvalD")->getGroup(), g);

  // Internal names and the -> access.
  eval("new SimGroup(EvalH) { new ScriptObject([EvalInner]); };");
  std::string id = eval("return EvalH->EvalInner;");
  EXPECT_NE(id, "0");
  EXPECT_EQ(eval("return EvalH->EvalMissing;"), "0");
  // Both failed lookups give "0", but for different reasons: EvalH is a group without such a
  // child, while EvalA is no group at all and is reported.
  EXPECT_EQ(eval("return EvalA->EvalInner;"), "0");
  EXPECT_EQ(linesWith("Attempt to use -> on non-group EvalA of class ScriptObject.").size(), 1u);
}

TEST_F(EvalObjects, FieldAssignmentReadAndComponents) {
  eval("new ScriptObject(EvalF);");
  // Assigning to a component rewrites one word of the field: y is the second word, so "1 2 3"
  // becomes "1 9 3" while x and z stay.
  eval("EvalF.pos = \"1 2 3\"; EvalF.pos.y = 9;");
  EXPECT_EQ(eval("return EvalF.pos;"), "1 9 3");
  EXPECT_EQ(eval("return EvalF.pos.z;"), "3");
  eval("EvalF.n = 5; EvalF.n += 2;");
  EXPECT_EQ(eval("return EvalF.n;"), "7");
  eval("$evalO = EvalF; $evalO.via = \"variable\";");
  EXPECT_EQ(eval("return EvalF.via;"), "variable");
}

TEST_F(EvalObjects, MethodsThisParentAndMissingObjects) {
  // The object arrives as %this, ahead of the written arguments. EvalObj.describe(1) therefore
  // joins "A", "EvalObj" and "1".
  eval("function EvalClassA::describe(%this, %x) { return \"A\" @ %this.getName() @ %x; }");
  eval("new ScriptObject(EvalObj) { class = EvalClassA; };");
  EXPECT_EQ(eval("return EvalObj.describe(1);"), "AEvalObj1");
  // The same method from engine code.
  EXPECT_EQ(call(named("EvalObj"), "describe", "7"), "AEvalObj7");
  eval("function evalGlobalFn(%a, %b) { return %a * %b; }");
  EXPECT_EQ(callGlobal("evalGlobalFn", "6", "7"), "42");

  // Parent:: is called like a plain function, so %this must be passed on by hand. For
  // EvalObj2.describe(2) the parent gives "A" + "EvalObj2" + "2", and the "B" in front makes
  // "BAEvalObj22".
  eval("function EvalClassB::describe(%this, %x) { return \"B\" @ Parent::describe(%this, %x); }");
  eval("new ScriptObject(EvalObj2) { class = EvalClassB; superClass = EvalClassA; };");
  EXPECT_EQ(eval("return EvalObj2.describe(2);"), "BAEvalObj22");

  capture.clear();
  EXPECT_EQ(eval("return EvalMissingObj.method();"), "");
  EXPECT_EQ(linesWith("Unable to find object: 'EvalMissingObj' attempting to call function 'method'").size(), 1u);

  capture.clear();
  EXPECT_EQ(eval("return EvalObj.noSuchMethod();"), "");
  EXPECT_EQ(linesWith("Unknown command noSuchMethod.").size(), 1u);
  EXPECT_EQ(linesWith("  Object EvalObj(").size(), 1u);
}

TEST_F(EvalObjects, DataBlocksRedeclareAndWrongClass) {
  eval("datablock SimDataBlock(EvalDB) { speed = 1; };");
  SimObject* db = named("EvalDB");
  ASSERT_TRUE(db);
  eval("datablock SimDataBlock(EvalDB) { speed = 2; };");
  // Declaring the block again with the same class must update the existing object in place: the
  // pointer stays the same and speed changes from 1 to 2.
  EXPECT_EQ(named("EvalDB"), db);
  EXPECT_EQ(eval("return EvalDB.speed;"), "2");
  // Data block ids lie between 3 and 1026, directly below the range starting at 1027 that the
  // newmsg test expects for messages.
  EXPECT_GE(db->getId(), 3u);
  EXPECT_LE(db->getId(), 1026u);

  capture.clear();
  eval("datablock SimDataBlockGroup(EvalDB) { a = 1; };");
  EXPECT_EQ(linesWith("Cannot re-declare data block EvalDB with a different class.").size(), 1u);

  capture.clear();
  eval("datablock ScriptObject(EvalNotDB) { a = 1; };");
  // The class is refused before anything is registered, so no object may be found under the name.
  EXPECT_EQ(named("EvalNotDB"), nullptr);
  EXPECT_EQ(linesWith("Unable to instantiate non-datablock class ScriptObject.").size(), 1u);
}

TEST_F(EvalObjects, CreationFailuresGiveZero) {
  EXPECT_EQ(eval("return new EvalNoClass(Bar);"), "0");
  EXPECT_EQ(linesWith("<input> (1): Unable to instantiate non-conobject class EvalNoClass.").size(), 1u);

  Con::setIntVariable("$pref::iOS::DeviceType", 0);
  EXPECT_EQ(eval("return new SimSet(iPadSet);"), "0");
  EXPECT_EQ(linesWith("Found the iPadSet").size(), 1u);

  capture.clear();
  // A missing parent is reported but does not stop the creation: the result is still a real id,
  // unlike the failures above.
  EXPECT_NE(eval("return new ScriptObject(EvalChild : EvalMissingParent);"), "0");
  EXPECT_EQ(linesWith("Unable to find parent object EvalMissingParent for ScriptObject.").size(), 1u);

  // Copying fields from a parent object.
  eval("new ScriptObject(EvalProto) { colour = \"red\"; };");
  eval("new ScriptObject(EvalCopy : EvalProto);");
  // EvalCopy is declared without a body, so "red" can only have come from EvalProto.
  EXPECT_EQ(eval("return EvalCopy.colour;"), "red");
}

}  // namespace
