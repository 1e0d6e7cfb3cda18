/*
 * Reports which scene objects enter, stay in or leave an area by comparing the contacts of two
 * successive ticks. Two id sets take turns: preIntegrate empties the current one, notifyCollision
 * fills it, and postIntegrate compares it with the other, raises the script callbacks and swaps
 * them. The steps must run in that order once per tick. Three flags choose which callbacks are
 * raised, and they are the only trigger state that is copied or saved.
 */
#include "C2D/sprites/c2dTrigger.h"

#include <string>

#include "C2D/scene/c2dSceneObjectDatablock.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/stringTable.h"
#include "platform/platformString.h"

IMPLEMENT_CONOBJECT(c2dTrigger);

// The defaults are written as strings to the default datablock, with enter and leave on and stay
// off. This object's own flags are not touched here, and without a datablock nothing is written.
c2dTrigger::c2dTrigger() {
  if (c2dSceneObjectDatablock* block = getDefaultSceneObjectDatablock()) {
    block->setDataField(StringTable->insert("EnterCallback"), nullptr, "1");
    block->setDataField(StringTable->insert("StayCallback"), nullptr, "0");
    block->setDataField(StringTable->insert("LeaveCallback"), nullptr, "1");
  }
}

// Each setter stores the parsed flag itself and returns false, which tells the console not to
// write the field again.
struct c2dTriggerFields {
  static bool enter(ConsoleObject* o, const char* d) {
    static_cast<c2dTrigger*>(o)->mEnterCallback = Platform::atob(d);
    return false;
  }
  static bool stay(ConsoleObject* o, const char* d) {
    static_cast<c2dTrigger*>(o)->mStayCallback = Platform::atob(d);
    return false;
  }
  static bool leave(ConsoleObject* o, const char* d) {
    static_cast<c2dTrigger*>(o)->mLeaveCallback = Platform::atob(d);
    return false;
  }
};

void c2dTrigger::initPersistFields() {
  typedef c2dTriggerFields F;
  addProtectedField("EnterCallback", TypeBool, Offset(mEnterCallback, c2dTrigger), &F::enter,
                    &defaultProtectedGetFn);
  addProtectedField("StayCallback", TypeBool, Offset(mStayCallback, c2dTrigger), &F::stay, &defaultProtectedGetFn);
  addProtectedField("LeaveCallback", TypeBool, Offset(mLeaveCallback, c2dTrigger), &F::leave,
                    &defaultProtectedGetFn);
  Parent::initPersistFields();
}

bool c2dTrigger::onAdd() {
  if (!Parent::onAdd()) return false;
  // Contacts reach the sets only through notifyCollision, so collision is switched on as soon as
  // the parent has accepted the object.
  setCollisionActive(true, true);
  // Collisions the trigger finds while it moves are reported, never resolved.
  setIsTrigger(true);
  return true;
}

// The id sets are left out, so the copy does not take over who is inside this trigger. A
// destination that is no trigger receives just the parent's part.
void c2dTrigger::copyTo(SimObject* object) {
  Parent::copyTo(object);
  auto* dest = dynamic_cast<c2dTrigger*>(object);
  if (!dest) return;
  dest->mEnterCallback = mEnterCallback;
  dest->mStayCallback = mStayCallback;
  dest->mLeaveCallback = mLeaveCallback;
}

// The trigger may be on either side of the record, so the other side is the one to note. Keeping
// the id instead of a pointer means that an object deleted before the dispatch leaves no dangling
// reference.
void c2dTrigger::notifyCollision(c2dCollisionStatus* record) {
  if (!record) return;
  c2dSceneObject* other = record->dstObject == this ? record->srcObject : record->dstObject;
  if (!other || other == this) return;
  mInsideSets[mCurrentSet].insert(other->getId());
}

void c2dTrigger::preIntegrate(F32 sceneTime, F32 elapsed, c2dDebugStats& stats) {
  Parent::preIntegrate(sceneTime, elapsed, stats);
  // With all flags off both sets are dropped, so old contacts can't turn up later as leaves.
  // Otherwise the other set must survive, because it holds the last tick's contacts for the
  // comparison.
  if (!mEnterCallback && !mStayCallback && !mLeaveCallback) {
    mInsideSets[0].clear();
    mInsideSets[1].clear();
    mCurrentSet = 0;
  } else {
    mInsideSets[mCurrentSet].clear();
  }
  // Always emptied: a flag switched on during the tick must not raise
  // the notifications of an earlier one.
  mEnterList.clear();
  mStayList.clear();
  mLeaveList.clear();
}

void c2dTrigger::postIntegrate(F32 sceneTime, F32 elapsed, c2dDebugStats& stats) {
  // A callback can delete this trigger, which clears the guarded pointer; the parent's step must
  // not run on it then.
  SimObjectPtr<c2dTrigger> self(this);
  dispatchTriggerEvents();
  if (!self) return;
  Parent::postIntegrate(sceneTime, elapsed, stats);
}

// With {5, 7} inside last tick and {7, 9} now, 9 enters, 7 stays and 5 leaves. The lists are
// complete before the first callback runs.
void c2dTrigger::dispatchTriggerEvents() {
  const IdSet& cur = mInsideSets[mCurrentSet];
  const IdSet& prev = mInsideSets[1 - mCurrentSet];
  // Nobody is inside now, so all earlier ids leave and there is nothing to enter or stay.
  if (cur.empty()) {
    if (mLeaveCallback) mLeaveList = prev.ids();
  } else {
    for (SimObjectId id : prev.ids()) {
      if (cur.contains(id)) {
        if (mStayCallback) mStayList.push_back(id);
      } else if (mLeaveCallback) {
        mLeaveList.push_back(id);
      }
    }
    if (mEnterCallback)
      for (SimObjectId id : cur.ids())
        if (!prev.contains(id)) mEnterList.push_back(id);
  }

  // A callback may delete this trigger or any object, or even tick the
  // trigger again: raise them from copies and stop once the trigger is gone.
  SimObjectPtr<c2dTrigger> self(this);
  const std::vector<SimObjectId> enter = mEnterList, stay = mStayList, leave = mLeaveList;
  auto raise = [&](const std::vector<SimObjectId>& ids, const char* callback) {
    for (SimObjectId id : ids) {
      const std::string text = std::to_string(S32(id));
      Con::executef(this, 2, callback, text.c_str());
      if (!self) return false;
    }
    return true;
  };
  // Each flag is read again before its group, so an onEnter handler that turns the stay flag off
  // suppresses this tick's onStay calls. A false result means the trigger is gone, and returning
  // at once avoids touching its members.
  if (mEnterCallback && !raise(enter, "onEnter")) return;
  if (mStayCallback && !raise(stay, "onStay")) return;
  if (mLeaveCallback && !raise(leave, "onLeave")) return;
  // The index flips between 0 and 1, making this tick's contacts the previous set for the next
  // one. The set that becomes current still holds older ids until preIntegrate empties it.
  mCurrentSet = 1 - mCurrentSet;
}

//-----------------------------------------------------------------------------
// Script interface

// ---- the record ------------------------------------------------------------------

namespace {

const c2dRecordVersion<c2dTrigger> kTriggerVersions[] = {
    {3, false, &c2dTrigger::readRecordV3, &c2dTrigger::writeRecordV3}};
const c2dRecordFormat<c2dTrigger> kTriggerRecord{"c2dTrigger", "2DTR", kTriggerVersions};

}  // namespace

bool c2dTrigger::saveStream(Stream& stream, U32 saveKey, U32 referenceId) {
  return c2dSaveChildRecord(*this, kTriggerRecord, mTriggerRecordKey, stream, saveKey,
                            [&] { return Parent::saveStream(stream, saveKey, referenceId); });
}

bool c2dTrigger::loadStream(Stream& stream, c2dSceneGraph* sceneGraph, c2dLoadedObjects& loadedObjects, bool copy) {
  // The parent's part comes first; if it fails, the trigger's own record is not read.
  if (!Parent::loadStream(stream, sceneGraph, loadedObjects, copy)) return false;
  return c2dReadRecord(*this, kTriggerRecord, stream, c2dRecordLoad{sceneGraph, loadedObjects, copy});
}

// The contact tables are not stored: a loaded trigger starts with nobody inside.
bool c2dTrigger::writeRecordV3(Stream& stream, U32) {
  // One byte per flag in the order enter, stay, leave, which readRecordV3 must match. The first
  // failed write ends the chain.
  return stream.write(U8(mEnterCallback ? 1 : 0)) && stream.write(U8(mStayCallback ? 1 : 0)) &&
         stream.write(U8(mLeaveCallback ? 1 : 0));
}

bool c2dTrigger::readRecordV3(Stream& stream, const c2dRecordLoad&) {
  // All three bytes are read into locals first, so a stream that ends early leaves the flags as
  // they were. Any nonzero byte counts as on.
  U8 enter = 0, stay = 0, leave = 0;
  if (!stream.read(&enter) || !stream.read(&stay) || !stream.read(&leave)) return false;
  mEnterCallback = enter != 0;
  mStayCallback = stay != 0;
  mLeaveCallback = leave != 0;
  return true;
}
