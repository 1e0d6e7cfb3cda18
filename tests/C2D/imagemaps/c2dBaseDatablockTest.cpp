/*
 * Makes base datablocks from script and checks what the engine keeps about them. One test follows
 * the global set, which is registered with the simulation only while it has members; the other
 * passes values through the console's pointer type into a SimObjectPtr and reads them back. Both
 * rely on the fixture's simulation and its message capture, which is cleared before messages are
 * counted.
 */
#include <gtest/gtest.h>

#include "C2D/imagemaps/c2dBaseDatablock.h"
#include "console/console.h"
#include "console/simManager.h"
#include "console/simTestUtil.h"

namespace {

using corvex::test::SimTest;

class C2DBaseDatablock : public SimTest {};

TEST_F(C2DBaseDatablock, GlobalSetFollowsItsMembers) {
  SimSet& set = c2dBaseDatablock::getGlobalSet();
  EXPECT_FALSE(set.isProperlyAdded());

  Con::evaluate("datablock c2dBaseDatablock(FirstBlock) { defaultConfig = \"Base\"; };");
  c2dBaseDatablock* first = nullptr;
  ASSERT_TRUE(Sim::findObject("FirstBlock", first));
  EXPECT_TRUE(first->getIsValid());
  EXPECT_STREQ(first->getDefaultConfig(), "Base");
  EXPECT_TRUE(set.isProperlyAdded());
  // Kept because the set loses its registration later, when the old id must find nothing.
  const SimObjectId setId = set.getId();
  EXPECT_EQ(Sim::findObject(setId), &set);

  Con::evaluate("datablock c2dBaseDatablock(SecondBlock) { x = 1; };");
  c2dBaseDatablock* second = nullptr;
  ASSERT_TRUE(Sim::findObject("SecondBlock", second));
  ASSERT_EQ(set.size(), 2u);
  EXPECT_EQ(set.at(0), first);
  EXPECT_EQ(set.at(1), second);

  first->deleteObject();
  EXPECT_TRUE(set.isProperlyAdded());
  EXPECT_EQ(set.size(), 1u);
  // Unregistering takes the last member out, and the set with it, but leaves the object in memory:
  // its validity can still be asked, and the test has to delete it itself.
  second->unregisterObject();
  EXPECT_FALSE(second->getIsValid());
  EXPECT_FALSE(set.isProperlyAdded());
  EXPECT_EQ(Sim::findObject(setId), nullptr);
  delete second;

  // Registered anew by the next block; the simulation's shutdown takes it out.
  Con::evaluate("datablock c2dBaseDatablock(ThirdBlock) { x = 1; };");
  EXPECT_TRUE(set.isProperlyAdded());
  Sim::shutdown();
  EXPECT_FALSE(set.isProperlyAdded());
  EXPECT_TRUE(set.empty());
  // Started again so that the fixture finishes with a running simulation.
  Sim::init();
}

TEST_F(C2DBaseDatablock, PointerType) {
  ConsoleBaseType* type = ConsoleBaseType::getType(Typec2dBaseDatablockPtr);
  ASSERT_NE(type, nullptr);
  EXPECT_TRUE(type->isDatablock());
  EXPECT_STREQ(type->getTypeClassName(), "c2dBaseDatablock");

  // The ScriptObject is there to be found by name and yet be of the wrong class.
  Con::evaluate("datablock c2dBaseDatablock(PtrBlock) { x = 1; }; new ScriptObject(NotABlock);");
  c2dBaseDatablock* block = nullptr;
  ASSERT_TRUE(Sim::findObject("PtrBlock", block));

  SimObjectPtr<c2dBaseDatablock> ref;
  const char* name[] = {"PtrBlock"};
  Con::setData(Typec2dBaseDatablockPtr, &ref, 0, 1, name);
  EXPECT_EQ(ref.getObject(), block);
  EXPECT_EQ(std::string(Con::getData(Typec2dBaseDatablockPtr, &ref, 0)), std::to_string(block->getId()));

  capture.clear();
  const char* two[] = {"PtrBlock", "PtrBlock"};
  // Two values are refused whatever the reference held: tried once from null and once from a set
  // reference, each stays as it was and each logs a line.
  ref = nullptr;
  Con::setData(Typec2dBaseDatablockPtr, &ref, 0, 2, two);
  EXPECT_TRUE(ref.isNull());
  Con::setData(Typec2dBaseDatablockPtr, &ref, 0, 1, name);
  Con::setData(Typec2dBaseDatablockPtr, &ref, 0, 2, two);
  EXPECT_EQ(ref.getObject(), block);  // unchanged
  EXPECT_EQ(linesWith("Cannot set multiple args to a single pointer.").size(), 2u);

  const char* other[] = {"NotABlock"};
  // Unlike a wrong number of values, a wrong class clears the reference.
  Con::setData(Typec2dBaseDatablockPtr, &ref, 0, 1, other);
  EXPECT_TRUE(ref.isNull());
  EXPECT_EQ(linesWith("Object 'NotABlock' is not a member of the 'c2dBaseDatablock' data block class").size(), 1u);

  // Set again first, so that the null below comes from the empty string, which clears without a
  // message.
  Con::setData(Typec2dBaseDatablockPtr, &ref, 0, 1, name);
  capture.clear();
  const char* empty[] = {""};
  Con::setData(Typec2dBaseDatablockPtr, &ref, 0, 1, empty);
  EXPECT_TRUE(ref.isNull());
  EXPECT_TRUE(capture.lines().empty());
  EXPECT_STREQ(Con::getData(Typec2dBaseDatablockPtr, &ref, 0), "");

  // The reference lets go of a deleted block.
  Con::setData(Typec2dBaseDatablockPtr, &ref, 0, 1, name);
  block->deleteObject();
  EXPECT_TRUE(ref.isNull());
}

}  // namespace
