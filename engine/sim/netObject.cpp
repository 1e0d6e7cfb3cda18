/*
 * Collects state changes on server objects and passes them to the connections that ghost them.
 * Setting mask bits links the object into one static dirty list; the flush empties that list and
 * merges each mask into the object's ghost records, which hang off mFirstObjectRef. A record is
 * pushed to its connection's non-zero part when its mask first gains bits, and to the zero part
 * when clearing takes the last ones. Removal detaches the records before the parent class takes
 * the object out.
 */
#include "sim/netObject.h"

#include "console/consoleObject.h"
#include "console/simManager.h"
#include "console/simSet.h"
#include "sim/netConnection.h"

IMPLEMENT_CO_NETOBJECT_V1(NetObject);

NetObject* NetObject::mDirtyList = nullptr;

NetObject::~NetObject() {
  // The list is static and outlives the object, so a dirty object must leave it here or its
  // neighbours would point at freed memory.
  unlinkDirty();
  mDirtyMaskBits = 0;
  // An object destroyed without removal may still sit in a client's slot.
  if (mGhostOwner) mGhostOwner->forgetLocalGhost(this);
}

void NetObject::unlinkDirty() {
  if (mPrevDirtyList) mPrevDirtyList->mNextDirtyList = mNextDirtyList;
  else if (mDirtyList == this) mDirtyList = mNextDirtyList;
  if (mNextDirtyList) mNextDirtyList->mPrevDirtyList = mPrevDirtyList;
  mPrevDirtyList = mNextDirtyList = nullptr;
}

// The base priority grows only with the updates skipped: 5 skips give 0.5.
F32 NetObject::getUpdatePriority(CameraScopeQuery*, U32, S32 updateSkips) { return F32(updateSkips) * 0.1f; }

U32 NetObject::packUpdate(NetConnection*, U32, BitStream*) { return 0; }

void NetObject::unpackUpdate(NetConnection*, BitStream*) {}

void NetObject::onCameraScopeQuery(NetConnection* connection, CameraScopeQuery*) {
  for (SimSetIterator it(Sim::getRootGroup()); *it; ++it) {
    auto* object = dynamic_cast<NetObject*>(*it);
    // Client copies living in the same program are never sent back.
    if (object && object->isScopeable() && !object->isGhost()) connection->putInScope(object);
  }
}

void NetObject::setMaskBits(U32 bits) {
  // Linked once, however often bits are set before the collapse.
  if (mDirtyList != this && !mPrevDirtyList) {
    mNextDirtyList = mDirtyList;
    if (mDirtyList) mDirtyList->mPrevDirtyList = this;
    mDirtyList = this;
  }
  mDirtyMaskBits |= bits;
}

void NetObject::clearMaskBits(U32 bits) {
  if (isDeleted()) return;
  mDirtyMaskBits &= ~bits;
  // Harmless for an object that is not listed: its links are null and it is not the head.
  if (!mDirtyMaskBits) unlinkDirty();
  for (GhostInfo* g = mFirstObjectRef; g; g = g->nextObjectRef) {
    // A record left with nothing to send leaves the part of records with
    // updates, whatever else it had.
    if (g->updateMask && !(g->updateMask & ~bits)) {
      g->updateMask = 0;
      g->connection->ghostPushToZero(g);
    } else {
      g->updateMask &= ~bits;
    }
  }
}

void NetObject::flushDirtyObjects() {
  while (NetObject* object = mDirtyList) {
    mDirtyList = object->mNextDirtyList;
    if (mDirtyList) mDirtyList->mPrevDirtyList = nullptr;
    U32 mask = object->mDirtyMaskBits;
    // Mask and links are reset before the skip below, so a deleted object leaves the list too and
    // its changes are dropped.
    object->mDirtyMaskBits = 0;
    object->mNextDirtyList = object->mPrevDirtyList = nullptr;
    if (object->isDeleted() || !mask) continue;
    for (GhostInfo* g = object->mFirstObjectRef; g; g = g->nextObjectRef) {
      // Only a record going from empty to non-empty is pushed; one already holding 0x1 that
      // receives 0x4 just becomes 0x5.
      if (!g->updateMask) {
        g->updateMask = mask;
        g->connection->ghostPushNonZero(g);
      } else {
        g->updateMask |= mask;
      }
    }
  }
}

void NetObject::setScopeAlways() {
  if (!(mNetFlags & Ghostable) || (mNetFlags & IsGhost)) return;
  mNetFlags |= ScopeAlways;
  Sim::getGhostAlwaysSet()->addObject(this);
  SimGroup* clients = Sim::getClientGroup();
  for (SimObject* member : *clients) {
    auto* connection = dynamic_cast<NetConnection*>(member);
    if (connection && connection->isGhosting()) connection->putInScope(this);
  }
}

void NetObject::clearScopeAlways() {
  if (mNetFlags & IsGhost) return;
  mNetFlags &= ~U32(ScopeAlways);
  Sim::getGhostAlwaysSet()->removeObject(this);
  while (mFirstObjectRef) mFirstObjectRef->connection->detachGhost(mFirstObjectRef);
}

bool NetObject::onAdd() {
  if (!Parent::onAdd()) return false;
  // The flag may have been set before the object was registered; running the call again puts it in
  // the set and in scope on ghosting connections.
  if (mNetFlags & ScopeAlways) setScopeAlways();
  return true;
}

void NetObject::onRemove() {
  while (mFirstObjectRef) mFirstObjectRef->connection->detachGhost(mFirstObjectRef);
  if (mGhostOwner) mGhostOwner->forgetLocalGhost(this);
  Parent::onRemove();
}
