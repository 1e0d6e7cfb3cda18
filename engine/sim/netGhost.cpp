// Ghosting: the server side keeps one record per object in scope for a
// client and decides each packet which objects to update; the client side
// keeps its ghosts by index and creates, updates and deletes them.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "console/console.h"
#include "console/consoleObject.h"
#include "console/simManager.h"
#include "console/simSet.h"
#include "core/bitStream.h"
#include "core/resManager.h"
#include "sim/connectionProtocol.h"
#include "sim/netConnection.h"
#include "sim/netObject.h"

namespace {
// A full mask marks every state bit as unsent. It also serves for kills, where any nonzero value
// would do, because only records with a nonzero mask are visited by the packet writer.
constexpr U32 kAllGhostBits = 0xFFFFFFFFu;
// Masking an object id reaches every bucket only while the table size is a power of two.
constexpr U32 LookupMask = NetConnection::GhostLookupTableSize - 1;

// Each record stores its own place in the array, so both back references must change along with
// the pointers. Swapping a slot with itself is harmless.
void swapPositions(GhostInfo** array, U32 a, U32 b) {
  GhostInfo* ga = array[a];
  GhostInfo* gb = array[b];
  array[a] = gb;
  array[b] = ga;
  gb->arrayIndex = a;
  ga->arrayIndex = b;
}

// Leaves index, arrayIndex and connection alone: they tie the record to its fixed ghost number and
// its current array slot, and must survive reuse.
void resetRecord(GhostInfo* g) {
  g->obj = nullptr;
  g->updateMask = 0;
  g->lastUpdateChain = nullptr;
  g->nextObjectRef = g->prevObjectRef = nullptr;
  g->nextLookupInfo = nullptr;
  g->updateSkipCount = 0;
  g->flags = 0;
  g->priority = 0;
}

void freeRefList(GhostRef* ref) {
  while (ref) {
    GhostRef* next = ref->nextRef;
    delete ref;
    ref = next;
  }
}
}  // namespace

//-----------------------------------------------------------------------------
// Tables

void NetConnection::setGhostFrom(bool ghostFrom) {
  if (ghostFrom == doesGhostFrom()) return;
  if (!ghostFrom) {
    // Must run while the tables still exist: it unlinks the records from the objects' own
    // reference lists, which would otherwise point into freed memory.
    clearGhostRecords();
    mGhostRefs.reset();
    mGhostArray.reset();
    mGhostLookupTable.reset();
    return;
  }
  mGhostRefs.reset(new GhostInfo[MaxGhostCount]);
  mGhostArray.reset(new GhostInfo*[MaxGhostCount]);
  mGhostLookupTable.reset(new GhostInfo*[GhostLookupTableSize]());
  // Ghost i is always mGhostRefs[i]; only the pointers in mGhostArray move. The array has three
  // parts: records with updates to send below mGhostZeroUpdateIndex, records in use with an empty
  // mask up to mGhostFreeIndex, and free records after that. All start out free.
  for (U32 i = 0; i < MaxGhostCount; ++i) {
    mGhostRefs[i].index = i;
    mGhostRefs[i].arrayIndex = i;
    mGhostRefs[i].connection = this;
    mGhostArray[i] = &mGhostRefs[i];
  }
  mGhostZeroUpdateIndex = mGhostFreeIndex = 0;
}

void NetConnection::setGhostTo(bool ghostTo) {
  if (ghostTo == doesGhostTo()) return;
  if (ghostTo) {
    mLocalGhosts.reset(new NetObject*[MaxGhostCount]());
    mGhostsActive = 0;
    return;
  }
  for (U32 i = 0; i < MaxGhostCount; ++i) {
    if (NetObject* ghost = mLocalGhosts[i]) {
      // Slot and owner are cleared before the deletion, so the dying ghost has no link back to
      // this table.
      mLocalGhosts[i] = nullptr;
      ghost->mGhostOwner = nullptr;
      ghost->deleteObject();
    }
  }
  mLocalGhosts.reset();
  mGhostsActive = 0;
}

void NetConnection::setScopeObject(NetObject* object) { mScopeObject = object; }

NetObject* NetConnection::getScopeObject() const { return static_cast<NetObject*>(mScopeObject.getObject()); }

//-----------------------------------------------------------------------------
// The four moves between the parts of the array

void NetConnection::ghostPushNonZero(GhostInfo* info) {
  // Expects a record from the empty-mask part. It trades places with the first one there and the
  // border moves past it: with the border at 3, a record at 5 goes to slot 3 and the border
  // becomes 4. The caller sets the mask.
  swapPositions(mGhostArray.get(), info->arrayIndex, mGhostZeroUpdateIndex);
  ++mGhostZeroUpdateIndex;
}

void NetConnection::ghostPushToZero(GhostInfo* info) {
  // The border drops first, so that it names the last slot of the nonzero part, which the record
  // takes before falling outside it.
  --mGhostZeroUpdateIndex;
  swapPositions(mGhostArray.get(), info->arrayIndex, mGhostZeroUpdateIndex);
}

void NetConnection::ghostPushZeroToFree(GhostInfo* info) {
  // Expects a record of the empty-mask part; one with updates pending must go through
  // ghostPushToZero first, or the nonzero part would be left with a stray entry.
  --mGhostFreeIndex;
  swapPositions(mGhostArray.get(), info->arrayIndex, mGhostFreeIndex);
}

void NetConnection::ghostPushFreeToZero(GhostInfo* info) {
  swapPositions(mGhostArray.get(), info->arrayIndex, mGhostFreeIndex);
  ++mGhostFreeIndex;
}

//-----------------------------------------------------------------------------
// Scope

void NetConnection::putInScope(NetObject* object) {
  if (!mScoping || !doesGhostFrom() || !object) return;
  if (object->isScopeLocal() && !isLocalConnection()) return;
  U32 bucket = object->getId() & LookupMask;
  for (GhostInfo* walk = mGhostLookupTable[bucket]; walk; walk = walk->nextLookupInfo) {
    if (walk->obj == object) {
      // Already known: renewing the flag keeps the next scope check in writeGhostSection from
      // detaching it.
      walk->flags |= GhostInfo::InScope;
      return;
    }
  }
  // With every record in use the object is skipped without an error; a later call can still take
  // it in once a record is free.
  if (mGhostFreeIndex == MaxGhostCount) return;

  GhostInfo* g = mGhostArray[mGhostFreeIndex];
  ghostPushFreeToZero(g);
  // The reset wipes the flags and links, so everything below has to be set after it. The full mask
  // makes the first update carry the whole state.
  resetRecord(g);
  g->updateMask = kAllGhostBits;
  ghostPushNonZero(g);
  g->flags = GhostInfo::NotYetGhosted | GhostInfo::InScope;
  if (object->isGhostAlways()) g->flags |= GhostInfo::ScopeAlways;
  g->obj = object;
  g->connection = this;

  // Joins the head of the object's list of records. The reset left prevObjectRef null, which is
  // how detachGhost recognises the head.
  g->nextObjectRef = object->mFirstObjectRef;
  if (object->mFirstObjectRef) object->mFirstObjectRef->prevObjectRef = g;
  object->mFirstObjectRef = g;

  g->nextLookupInfo = mGhostLookupTable[bucket];
  mGhostLookupTable[bucket] = g;
}

namespace {
GhostInfo* findRecord(GhostInfo* const* table, NetObject* object) {
  for (GhostInfo* walk = table[object->getId() & LookupMask]; walk; walk = walk->nextLookupInfo)
    if (walk->obj == object) return walk;
  return nullptr;
}
}  // namespace

void NetConnection::scopeAlwaysHere(NetObject* object) {
  if (!doesGhostFrom() || !object) return;
  putInScope(object);
  // The record can be missing even after putInScope, for instance while scoping is off or the
  // table is full.
  if (GhostInfo* g = findRecord(mGhostLookupTable.get(), object)) g->flags |= GhostInfo::ScopeLocalAlways;
}

void NetConnection::clearScopeAlwaysHere(NetObject* object) {
  if (!doesGhostFrom() || !object) return;
  if (GhostInfo* g = findRecord(mGhostLookupTable.get(), object)) g->flags &= ~U32(GhostInfo::ScopeLocalAlways);
}

// Cuts the tie between object and record but keeps the record, since the client must still be told
// to delete its ghost. The record is freed when the kill is acknowledged, or at once by
// writeGhostSection if the ghost was never sent.
void NetConnection::detachGhost(GhostInfo* info) {
  NetObject* object = info->obj;
  if (!object) return;
  info->flags |= GhostInfo::KillGhost;
  // A record with an empty mask lies outside the part the packet writer walks, so its kill would
  // not go out.
  if (!info->updateMask) {
    info->updateMask = kAllGhostBits;
    ghostPushNonZero(info);
  }
  if (info->prevObjectRef) info->prevObjectRef->nextObjectRef = info->nextObjectRef;
  else object->mFirstObjectRef = info->nextObjectRef;
  if (info->nextObjectRef) info->nextObjectRef->prevObjectRef = info->prevObjectRef;
  info->nextObjectRef = info->prevObjectRef = nullptr;

  // The bucket is found from the object's id, so obj may be cleared only after this.
  GhostInfo** walk = &mGhostLookupTable[object->getId() & LookupMask];
  while (*walk && *walk != info) walk = &(*walk)->nextLookupInfo;
  if (*walk) *walk = info->nextLookupInfo;
  info->nextLookupInfo = nullptr;
  info->obj = nullptr;
}

S32 NetConnection::getGhostIndex(NetObject* object) {
  if (!object) return -1;
  if (!doesGhostFrom()) return object->mNetIndex;
  GhostInfo* g = findRecord(mGhostLookupTable.get(), object);
  if (!g) return -1;
  // An index is given out only once the client has acknowledged the ghost's creation, and no
  // longer once its removal has begun.
  if (g->flags & (GhostInfo::NotYetGhosted | GhostInfo::Ghosting | GhostInfo::KillGhost | GhostInfo::KillingGhost))
    return -1;
  return S32(g->index);
}

NetObject* NetConnection::localGhost(S32 index) const {
  if (!doesGhostTo() || index < 0 || U32(index) >= MaxGhostCount) return nullptr;
  return mLocalGhosts[index];
}

NetObject* NetConnection::resolveObjectFromGhostIndex(S32 index) const {
  if (!doesGhostFrom() || index < 0 || U32(index) >= MaxGhostCount) return nullptr;
  // Indexes the fixed record table, not the reordered array. A free or detached record gives null.
  return mGhostRefs[index].obj;
}

void NetConnection::forgetLocalGhost(NetObject* ghost) {
  ghost->mGhostOwner = nullptr;
  if (!doesGhostTo()) return;
  S32 index = ghost->mNetIndex;
  // The slot must still hold this very ghost, so a second call, or one after the slot was cleared,
  // does not lower the count again.
  if (index >= 0 && U32(index) < MaxGhostCount && mLocalGhosts[index] == ghost) {
    mLocalGhosts[index] = nullptr;
    --mGhostsActive;
  }
}

void NetConnection::freeGhostRecord(GhostInfo* info) {
  // Packets in flight still own these refs. Clearing their ghost pointer stops a later delivery or
  // loss from touching the record after it has been reused.
  for (GhostRef* ref = info->lastUpdateChain; ref; ref = ref->nextUpdateChain) ref->ghost = nullptr;
  if (info->arrayIndex < mGhostZeroUpdateIndex) ghostPushToZero(info);
  ghostPushZeroToFree(info);
  resetRecord(info);
}

void NetConnection::clearGhostRecords() {
  if (!doesGhostFrom()) return;
  // Updates in flight count as delivered: every record is freed below.
  for (PacketNotify* note = mNotifyQueueHead; note; note = note->nextPacket) {
    freeRefList(note->ghostList);
    note->ghostList = nullptr;
  }
  // detachGhost may move the current record to the border, but the one it trades with sits at i or
  // earlier, so no attached record is missed.
  for (U32 i = 0; i < mGhostFreeIndex; ++i) {
    GhostInfo* g = mGhostArray[i];
    if (g->obj) detachGhost(g);
  }
  for (U32 i = 0; i < MaxGhostCount; ++i) resetRecord(&mGhostRefs[i]);
  for (U32 i = 0; i < GhostLookupTableSize; ++i) mGhostLookupTable[i] = nullptr;
  mGhostZeroUpdateIndex = mGhostFreeIndex = 0;
}

void NetConnection::resetGhosting() {
  if (!doesGhostFrom()) return;
  mGhosting = false;
  mScoping = false;
  // The message carries the sequence that is ending; the number goes up only afterwards.
  sendConnectionMessage(2, mGhostingSequence);
  ++mGhostingSequence;
  clearGhostRecords();
}

void NetConnection::releaseGhostTables() {
  // The tables stay allocated and are only emptied; setGhostFrom and setGhostTo are what free
  // them.
  if (doesGhostFrom()) {
    clearGhostRecords();
    mGhosting = mScoping = false;
  }
  if (doesGhostTo()) {
    for (U32 i = 0; i < MaxGhostCount; ++i) {
      if (NetObject* ghost = mLocalGhosts[i]) {
        mLocalGhosts[i] = nullptr;
        ghost->mGhostOwner = nullptr;
        ghost->deleteObject();
      }
    }
    mGhostsActive = 0;
  }
  for (GhostSave& save : mGhostAlwaysSaveList) delete save.object;
  mGhostAlwaysSaveList.clear();
  if (mCurrentUpload && ResourceManager) ResourceManager->closeStream(mCurrentUpload);
  mCurrentUpload = nullptr;
}

//-----------------------------------------------------------------------------
// The ghost section

void NetConnection::writeGhostSection(BitStream* stream, PacketNotify* note) {
  if (!doesGhostFrom()) return;
  // One bit tells the client whether a ghost section follows; readGhostSection stops on the same
  // bit.
  if (!stream->writeFlag(mGhosting)) return;

  // Scope is rebuilt for each packet, but only for records with something to send. One with an
  // empty mask keeps its flag, and so its ghost, until its mask gains a bit.
  for (U32 i = 0; i < mGhostZeroUpdateIndex; ++i) {
    GhostInfo* g = mGhostArray[i];
    ++g->updateSkipCount;
    if (!(g->flags & (GhostInfo::ScopeAlways | GhostInfo::ScopeLocalAlways))) g->flags &= ~U32(GhostInfo::InScope);
  }

  CameraScopeQuery query;
  // putInScope calls made during the query set the flag again, and may add new records, which
  // raises mGhostZeroUpdateIndex for the loops below.
  if (NetObject* scope = getScopeObject()) scope->onCameraScopeQuery(this, &query);

  for (S32 i = S32(mGhostZeroUpdateIndex) - 1; i >= 0; --i) {
    GhostInfo* g = mGhostArray[i];
    if (g->obj && !(g->flags & GhostInfo::InScope)) detachGhost(g);
  }

  U32 maxIndex = 0;
  // Runs backwards because freeing a record pulls the last one of the nonzero part into its slot,
  // and that one has already been handled.
  for (S32 i = S32(mGhostZeroUpdateIndex) - 1; i >= 0; --i) {
    GhostInfo* g = mGhostArray[i];
    maxIndex = std::max(maxIndex, g->index);
    if ((g->flags & GhostInfo::KillGhost) && (g->flags & GhostInfo::NotYetGhosted)) {
      // Never sent: nothing to tell the client.
      freeGhostRecord(g);
    } else if (g->flags & (GhostInfo::KillingGhost | GhostInfo::Ghosting)) {
      // These wait for the fate of a creation or kill in flight and are skipped when writing.
      g->priority = 0;
    } else if (g->flags & GhostInfo::KillGhost) {
      g->priority = 10000;
    } else {
      // The object pointer is valid here: detachGhost sets KillGhost whenever it clears it, and
      // the branches above catch those records.
      g->priority = g->obj->getUpdatePriority(&query, g->updateMask, S32(g->updateSkipCount));
    }
  }

  // NaN counts as lowest so the order stays strict and weak.
  auto key = [](F32 p) { return std::isnan(p) ? -std::numeric_limits<F32>::infinity() : p; };
  // Ascending order, since the write loop starts at the back and so sends the highest priority
  // first.
  std::sort(mGhostArray.get(), mGhostArray.get() + mGhostZeroUpdateIndex,
            [&](const GhostInfo* a, const GhostInfo* b) { return key(a->priority) < key(b->priority); });
  // The sort moved only pointers, and the swaps rely on correct arrayIndex values.
  for (U32 i = 0; i < mGhostZeroUpdateIndex; ++i) mGhostArray[i]->arrayIndex = i;

  // Finds the fewest bits, at least 3, that hold the largest index: 7 fits in 3 bits, 8 needs 4,
  // and 100 needs 7, written as 4. The reader adds the 3 back.
  S32 indexSize = 3;
  while (indexSize < 32 && (1u << indexSize) <= maxIndex) ++indexSize;
  stream->writeInt(indexSize - 3, 4);

  for (S32 i = S32(mGhostZeroUpdateIndex) - 1; i >= 0 && !stream->isFull(); --i) {
    GhostInfo* g = mGhostArray[i];
    if (g->flags & (GhostInfo::KillingGhost | GhostInfo::Ghosting)) continue;
    stream->writeFlag(true);
    stream->writeInt(S32(g->index), indexSize);

    // The ref hangs in two lists: the packet's, which owns it, and the record's, newest first,
    // which lets a loss see what was sent later.
    GhostRef* update = new GhostRef;
    update->mask = g->updateMask;
    update->ghost = g;
    update->nextRef = note->ghostList;
    note->ghostList = update;
    update->nextUpdateChain = g->lastUpdateChain;
    g->lastUpdateChain = update;

    if (g->flags & GhostInfo::KillGhost) {
      g->flags = (g->flags & ~U32(GhostInfo::KillGhost)) | GhostInfo::KillingGhost;
      g->updateMask = 0;
      // The slot is refilled from the end of the nonzero part, already visited by this backward
      // walk. The record then rests with an empty mask until the kill is acknowledged or lost.
      ghostPushToZero(g);
      update->ghostInfoFlags = GhostInfo::KillingGhost;
      stream->writeFlag(true);
    } else {
      stream->writeFlag(false);
      if (g->flags & GhostInfo::NotYetGhosted) {
        S32 classId = g->obj->getClassRep()->getClassId(mNetClassGroup);
        stream->writeClassId(U32(classId), NetClassTypeObject, mNetClassGroup);
        // Ghosting holds back further updates until the creation is acknowledged, because the
        // client expects a class id whenever its slot is empty.
        g->flags = (g->flags & ~U32(GhostInfo::NotYetGhosted)) | GhostInfo::Ghosting;
        update->ghostInfoFlags = GhostInfo::Ghosting;
      }
      U32 oldMask = g->updateMask;
      U32 left = g->obj->packUpdate(this, oldMask, stream);
      g->updateMask = left;
      if (!left) ghostPushToZero(g);
      // packUpdate returns the bits it could not send. With mask 0x0F and 0x03 left over, 0x0C is
      // noted as sent and 0x03 stays pending.
      update->mask = oldMask & ~left;
    }
    g->updateSkipCount = 0;
  }
  stream->writeFlag(false);
}

void NetConnection::readGhostSection(BitStream* stream) {
  if (!doesGhostTo()) return;
  if (!stream->readFlag()) return;
  // Deleting, unpacking or registering a ghost can end this connection, so the token is checked
  // before members are used again.
  std::shared_ptr<bool> alive = getAliveToken();
  S32 indexSize = stream->readInt(4) + 3;

  while (stream->readFlag()) {
    ++Stats::netGhostUpdates;
    S32 index = stream->readInt(indexSize);
    if (stream->hasError() || index < 0 || U32(index) >= MaxGhostCount) {
      setLastError("Invalid packet.");
      return;
    }
    if (stream->readFlag()) {
      if (NetObject* ghost = mLocalGhosts[index]) {
        // Empties the slot and lowers the count before the deletion. A kill for an empty slot is
        // ignored.
        forgetLocalGhost(ghost);
        ghost->deleteObject();
        if (!*alive) return;
      }
    } else if (NetObject* ghost = mLocalGhosts[index]) {
      ghost->unpackUpdate(this, stream);
      if (!*alive) return;
      if (stream->hasError()) {
        setLastError("Invalid packet.");
        return;
      }
    } else {
      S32 classId = stream->readClassId(NetClassTypeObject, mNetClassGroup);
      if (stream->hasError() || classId == -1) {
        setLastError("Invalid packet.");
        return;
      }
      ConsoleObject* created = ConsoleObject::createByClassId(mNetClassGroup, NetClassTypeObject, classId);
      auto* object = dynamic_cast<NetObject*>(created);
      if (!object) {
        delete created;
        setLastError("Invalid packet.");
        return;
      }
      object->mNetFlags |= NetObject::IsGhost;
      // Set before unpackUpdate, so the object already knows it is a ghost, and which one, while
      // reading its first state.
      object->mNetIndex = index;
      object->unpackUpdate(this, stream);
      if (!*alive) {
        delete object;
        return;
      }
      if (stream->hasError()) {
        delete object;
        setLastError("Invalid packet.");
        return;
      }
      // With a peer connection at hand, the ghost is linked straight to the server object behind
      // the same index, or to null if that has been detached.
      if (NetConnection* peer = getRemoteConnection()) object->mServerObject = peer->resolveObjectFromGhostIndex(index);
      // The slot is filled before registration so that lookups made during it find the ghost; a
      // failure has to undo this through forgetLocalGhost.
      mLocalGhosts[index] = object;
      object->mGhostOwner = this;
      ++mGhostsActive;
      if (!object->registerObject()) {
        if (!*alive) {
          delete object;
          return;
        }
        forgetLocalGhost(object);
        delete object;
        // Keeps a more precise error that registration may already have set.
        if (!mErrorBuffer[0]) setLastError("Invalid packet.");
        return;
      }
      if (!*alive) return;
      // A script callback of the registration may have deleted it.
      if (mLocalGhosts[index] == object) addObject(object);
    }
    if (mErrorBuffer[0]) return;
  }
}

void NetConnection::ghostUpdatesDelivered(PacketNotify* note) {
  GhostRef* ref = note->ghostList;
  note->ghostList = nullptr;
  while (ref) {
    GhostRef* next = ref->nextRef;
    if (GhostInfo* g = ref->ghost) {
      GhostRef** walk = &g->lastUpdateChain;
      while (*walk && *walk != ref) walk = &(*walk)->nextUpdateChain;
      // The chain runs newest first, so this cuts off the ref together with anything older behind
      // it.
      if (*walk) *walk = nullptr;
      if (ref->ghostInfoFlags & GhostInfo::Ghosting) g->flags &= ~U32(GhostInfo::Ghosting);
      // Only now may the index be reused: the client has confirmed that its ghost is gone.
      if (ref->ghostInfoFlags & GhostInfo::KillingGhost) freeGhostRecord(g);
    }
    delete ref;
    ref = next;
  }
}

void NetConnection::ghostUpdatesLost(PacketNotify* note) {
  GhostRef* ref = note->ghostList;
  note->ghostList = nullptr;
  while (ref) {
    GhostRef* next = ref->nextRef;
    if (GhostInfo* g = ref->ghost) {
      U32 newer = 0;
      GhostRef** walk = &g->lastUpdateChain;
      while (*walk && *walk != ref) {
        // Bits sent again in a later packet need no repeat. If 0x0C was lost and a newer update
        // carried 0x04, only 0x08 is queued again.
        newer |= (*walk)->mask;
        walk = &(*walk)->nextUpdateChain;
      }
      if (*walk) *walk = nullptr;
      U32 lost = ref->mask & ~newer;
      if (lost) {
        // Only a record whose mask was empty has to cross the border; pushing one already in the
        // nonzero part would spoil the partition.
        if (!g->updateMask) {
          g->updateMask = lost;
          ghostPushNonZero(g);
        } else {
          g->updateMask |= lost;
        }
      }
      // Steps the state back so the writer sends the creation or kill anew. If the object was
      // detached meanwhile, a lost creation leaves NotYetGhosted beside KillGhost, and the writer
      // then frees the record without sending anything.
      if (ref->ghostInfoFlags & (GhostInfo::Ghosting | GhostInfo::KillingGhost)) {
        if (ref->ghostInfoFlags & GhostInfo::Ghosting)
          g->flags = (g->flags & ~U32(GhostInfo::Ghosting)) | GhostInfo::NotYetGhosted;
        else
          g->flags = (g->flags & ~U32(GhostInfo::KillingGhost)) | GhostInfo::KillGhost;
        // The creation or kill goes out again, whatever its mask.
        if (!g->updateMask) {
          g->updateMask = kAllGhostBits;
          ghostPushNonZero(g);
        }
      }
    }
    delete ref;
    ref = next;
  }
}
