/*
 * Numbers data blocks from an id range of their own and stamps them with a change key that their
 * group is sorted by. assignId comes before registration: it sets the id or marks the block as
 * refused, and onAdd then fails or files the block in the group. The id and key counters are
 * shared by all blocks and start over only in resetDataBlockState.
 */
#include "console/simDataBlock.h"

#include <algorithm>

#include "console/console.h"
#include "console/simManager.h"

IMPLEMENT_CO_DATABLOCK_V1(SimDataBlock);
IMPLEMENT_CONOBJECT(SimDataBlockGroup);

namespace {
U32 gModifiedKey = 0;
U32 gNextDataBlockId = Sim::DataBlockObjectIdFirst;

bool inDataBlockRange(U32 id) { return id >= Sim::DataBlockObjectIdFirst && id <= Sim::DataBlockObjectIdLast; }
}  // namespace

SimDataBlock::SimDataBlock() : SimObject(0) { mFlags |= ModStaticFields | ModDynamicFields; }

bool SimDataBlock::onAdd() {
  if (mIdRefused) {
    Con::errorf("SimDataBlock::onAdd - data block '%s' has no id: every data block id from %u to %u is taken.",
                getName() ? getName() : "", Sim::DataBlockObjectIdFirst, Sim::DataBlockObjectIdLast);
    return false;
  }
  if (!Parent::onAdd()) return false;
  mModifiedKey = ++gModifiedKey;
  // A block registered with an id outside the range stays out of the group.
  if (inDataBlockRange(getId()))
    if (SimGroup* group = Sim::getDataBlockGroup()) group->addObject(this);
  return true;
}

void SimDataBlock::onStaticModified(const char* slotName, const char* newValue) {
  Parent::onStaticModified(slotName, newValue);
  // Moving the counter is what makes the next sort do its work.
  mModifiedKey = gModifiedKey++;
}

bool SimDataBlock::preload(bool, char errorBuffer[256]) {
  if (errorBuffer) errorBuffer[0] = 0;
  return true;
}

bool SimDataBlock::assignId() {
  mIdRefused = false;
  // A second call keeps the id and uses up no other. Numbers only go up, so those of deleted
  // blocks stay unused until the reset.
  if (inDataBlockRange(getId())) return true;
  if (gNextDataBlockId > Sim::DataBlockObjectIdLast) {
    Con::errorf("SimDataBlock::assignId - no data block id left for '%s': at most %u data blocks can exist.",
                getName() ? getName() : "", Sim::DataBlockObjectIdLast - Sim::DataBlockObjectIdFirst + 1);
    mIdRefused = true;
    return false;
  }
  setId(gNextDataBlockId++);
  return true;
}

U32 SimDataBlock::currentChangeKey() { return gModifiedKey; }
U32 SimDataBlock::getNextDataBlockId() { return gNextDataBlockId; }

void SimDataBlock::resetDataBlockState() {
  gModifiedKey = 0;
  gNextDataBlockId = Sim::DataBlockObjectIdFirst;
}

void SimDataBlockGroup::sort() {
  // No add or change since the last sort means that the order still holds.
  if (mLastModifiedKey == SimDataBlock::currentChangeKey()) return;
  mLastModifiedKey = SimDataBlock::currentChangeKey();
  auto key = [](SimObject* o) {
    SimDataBlock* db = dynamic_cast<SimDataBlock*>(o);
    // Members that are no data blocks get key 0 and move to the front; equal keys keep their
    // order.
    return db ? db->getChangeKey() : 0u;
  };
  std::stable_sort(begin(), end(), [&](SimObject* a, SimObject* b) { return key(a) < key(b); });
}

ConsoleFunction(deleteDataBlocks, void, 0, 0, "() Deletes every data block and restarts their numbering.") {
  if (SimGroup* group = Sim::getDataBlockGroup()) {
    while (group->size()) {
      SimObject* obj = group->last();
      obj->deleteObject();
      // A block that could not be deleted now still leaves the group.
      if (group->size() && group->last() == obj) group->removeObject(obj);
    }
  }
  SimDataBlock::resetDataBlockState();
}
