// Data blocks: their id range, the data block group, change keys and
// deleteDataBlocks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "simTestUtil.h"

// A data block with a single integer field, enough to change one through setDataField and watch
// its change key.
class SimTestDataBlock : public SimDataBlock {
  typedef SimDataBlock Parent;

 public:
  DECLARE_CONOBJECT(SimTestDataBlock);
  S32 value = 0;
  static void initPersistFields() {
    // The parent's fields are added first, so the class keeps them next to its own.
    Parent::initPersistFields();
    addField("value", TypeS32, Offset(value, SimTestDataBlock));
  }
};
IMPLEMENT_CO_DATABLOCK_V1(SimTestDataBlock);

namespace {

using corvex::test::SimTest;

class DataBlocks : public SimTest {
 protected:
  // As a data block declaration does it: id, then registration.
  SimTestDataBlock* declare(U32 presetId = 0) {
    auto* db = new SimTestDataBlock;
    // Zero means no preset. A preset id is set before takeDataBlockId, which replaces it when it
    // lies outside the data block range.
    if (presetId) db->setId(presetId);
    db->takeDataBlockId();
    // An object that fails to register still belongs to the caller, so it is deleted here and the
    // test gets null.
    if (!db->registerObject()) {
      delete db;
      return nullptr;
    }
    return db;
  }
};

TEST_F(DataBlocks, IdsRestartAfterDeleteDataBlocks) {
  SimTestDataBlock* a = declare();
  SimTestDataBlock* b = declare(2000);  // out of range: renumbered
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->getId(), 3u);
  EXPECT_EQ(b->getId(), 4u);
  EXPECT_EQ(Sim::findObject(4), b);
  SimDataBlockGroup* group = Sim::getDataBlockGroup();
  EXPECT_EQ(group->size(), 2u);
  EXPECT_EQ(a->getGroup(), group);

  // Registered without a data block id: an ordinary object, outside the group.
  auto* loose = new SimTestDataBlock;
  ASSERT_TRUE(loose->registerObject());
  EXPECT_GE(loose->getId(), Sim::DynamicObjectIdFirst);
  EXPECT_EQ(loose->getGroup(), nullptr);
  // Deleted by hand because it is not in the group that deleteDataBlocks is checked against below.
  loose->deleteObject();

  // This pointer turns null when its object is deleted, so it can be tested afterwards where the
  // raw pointer a cannot.
  SimObjectPtr<SimObject> pa = a;
  callGlobal("deleteDataBlocks");
  EXPECT_TRUE(pa.isNull());
  EXPECT_EQ(group->size(), 0u);
  EXPECT_EQ(SimDataBlock::currentChangeKey(), 0u);
  SimTestDataBlock* again = declare();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->getId(), 3u);
}

TEST_F(DataBlocks, ChangeKeys) {
  SimTestDataBlock* a = declare();
  SimTestDataBlock* b = declare();
  EXPECT_EQ(a->getChangeKey(), 1u);
  EXPECT_EQ(b->getChangeKey(), 2u);
  // The change stamps a with the current key, 2, and then raises the counter to 3, which leaves a
  // level with b.
  a->setDataField(StringTable->insert("value"), nullptr, "5");
  EXPECT_EQ(a->value, 5);
  EXPECT_EQ(a->getChangeKey(), 2u);
  EXPECT_EQ(SimDataBlock::currentChangeKey(), 3u);
  // Sorting by key: b (2) before or level with a (2); a later change moves a last.
  b->setDataField(StringTable->insert("value"), nullptr, "1");
  a->setDataField(StringTable->insert("value"), nullptr, "2");
  SimDataBlockGroup* group = Sim::getDataBlockGroup();
  group->reOrder(a, b);
  // By now b was stamped with 3 and a with 4, and the sort puts the lower key first.
  group->sort();
  EXPECT_EQ(group->at(0), b);
  EXPECT_EQ(group->at(1), a);
  // Starts as "x" so that an empty string afterwards shows that preload cleared the buffer.
  char err[256] = "x";
  EXPECT_TRUE(a->preload(true, err));
  EXPECT_STREQ(err, "");
}

TEST_F(DataBlocks, RangeUsedUpIsRefused) {
  // Both ends of the range are valid ids, hence the + 1.
  U32 capacity = Sim::DataBlockObjectIdLast - Sim::DataBlockObjectIdFirst + 1;
  for (U32 i = 0; i < capacity; ++i) ASSERT_NE(declare(), nullptr);
  EXPECT_EQ(Sim::findObject(Sim::DataBlockObjectIdLast)->getGroup(), Sim::getDataBlockGroup());
  // Noted before the refused declaration and compared after it: an id running past the range would
  // land on this slot.
  SimObject* firstDynamic = Sim::findObject(Sim::DynamicObjectIdFirst);
  EXPECT_EQ(declare(), nullptr);
  EXPECT_EQ(linesWith("no data block id left").size(), 1u);
  EXPECT_EQ(Sim::findObject(Sim::DynamicObjectIdFirst), firstDynamic);  // no collision
  EXPECT_EQ(Sim::getDataBlockGroup()->size(), capacity);
  callGlobal("deleteDataBlocks");
  // Emptying the group also makes the used-up range available again, from its first id.
  EXPECT_EQ(declare()->getId(), 3u);
}

}  // namespace
