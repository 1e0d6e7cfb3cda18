// Ghost-always objects: sent once each as ordered events when ghosting is
// activated, registered one by one on the client (after downloading the
// files they lack); normal ghosting starts when the client says all are in.
#include <cstring>

#include "console/console.h"
#include "console/simManager.h"
#include "console/simSet.h"
#include "core/resManager.h"
#include "sim/ghostAlwaysObjectEvent.h"
#include "sim/netConnection.h"
#include "sim/netObject.h"

// Starts a new round on the sending side: the ghost records are laid out afresh, the set is put in
// scope and one event is posted for each record in use. The sequence number raised here comes back
// in the client's ReadyForNormalGhosts, so a reply to an earlier round no longer matches and is
// ignored.
void NetConnection::activateGhosting() {
  if (!doesGhostFrom()) return;
  ++mGhostingSequence;
  mReadyForGhosts = false;
  // Records still in use from an earlier activation would be lost by the
  // layout below.
  if (mGhostFreeIndex) clearGhostRecords();

  SimSet* set = Sim::getGhostAlwaysSet();
  U32 count = set->size();
  if (count > MaxGhostCount) {
    Con::errorf("NetConnection::activateGhosting: %u ghost-always objects; only the first %u are sent", count,
                MaxGhostCount);
    count = MaxGhostCount;
  }
  // Ghost-always objects take the highest indices.
  for (U32 i = 0; i < MaxGhostCount; ++i) {
    // The first count slots take the last count records and the other slots follow from record 0,
    // so each record lands in exactly one slot. With count 3, slots 0 to 2 get records
    // MaxGhostCount-3 to MaxGhostCount-1 and slot 3 gets record 0.
    GhostInfo* g = i < count ? &mGhostRefs[MaxGhostCount - count + i] : &mGhostRefs[i - count];
    mGhostArray[i] = g;
    g->arrayIndex = i;
  }
  mGhostZeroUpdateIndex = mGhostFreeIndex = 0;

  mScoping = true;
  for (U32 i = 0; i < count && i < set->size(); ++i) {
    auto* object = dynamic_cast<NetObject*>((*set)[i]);
    if (object && object->isGhostable()) putInScope(object);
  }
  sendConnectionMessage(GhostAlwaysStarting, mGhostingSequence, count);

  // The signed index ends the loop at once when nothing came into scope: 0 - 1 gives -1.
  for (S32 i = S32(mGhostZeroUpdateIndex) - 1; i >= 0; --i) {
    GhostInfo* g = mGhostArray[i];
    g->updateMask = 0;
    ghostPushToZero(g);
    // ScopedEvent marks a record whose object travels by event, until ReadyForNormalGhosts clears
    // it.
    g->flags = (g->flags & ~U32(GhostInfo::NotYetGhosted)) | GhostInfo::ScopedEvent;
    postNetEvent(new GhostAlwaysObjectEvent(S32(g->obj->getId()), g->index));
  }
  // Has to follow the object events, since the client queues it as the null entry behind them.
  sendConnectionMessage(GhostAlwaysDone, mGhostingSequence);
}

void NetConnection::handleGhostMessage(S32 message, U32 sequence, U32 ghostCount) {
  bool clientOnly = message == GhostAlwaysDone || message == EndGhosting || message == GhostAlwaysStarting ||
                    message == SendNextDownloadRequest || message == FileDownloadSizeMessage;
  // Message 1 walks the ghost records: only a server has them.
  if ((clientOnly && !doesGhostTo()) || (message == ReadyForNormalGhosts && !doesGhostFrom())) {
    setLastError("Invalid packet.");
    return;
  }
  switch (message) {
    case GhostAlwaysDone:
      mGhostingSequence = sequence;
      // The limit still leaves room for the end marker behind a list of exactly MaxGhostCount
      // objects.
      if (mGhostAlwaysSaveList.size() > MaxGhostCount) {
        setLastError("Invalid packet.");
        return;
      }
      // A null object marks the end of the list. If it stands alone, loading it sends the reply at
      // once; otherwise it waits its turn behind the objects.
      mGhostAlwaysSaveList.push_back({nullptr, -1});
      if (mGhostAlwaysSaveList.size() == 1) loadGhostAlwaysObjects(true);
      break;
    case ReadyForNormalGhosts: {
      // Once per activation: a repeat would run the callback again.
      if (sequence != mGhostingSequence || mReadyForGhosts) return;
      mReadyForGhosts = true;
      // The script callback may delete this connection, so the token is tested before any member
      // is touched again.
      std::shared_ptr<bool> alive = getAliveToken();
      Con::executef(this, 1, "onGhostAlwaysObjectsReceived");
      if (!*alive || !doesGhostFrom()) return;
      Con::printf("Ghost Always objects received.");
      mGhosting = true;
      for (U32 i = 0; i < mGhostFreeIndex; ++i) {
        GhostInfo* g = mGhostArray[i];
        if (g->flags & GhostInfo::ScopedEvent) g->flags &= ~U32(GhostInfo::ScopedEvent | GhostInfo::Ghosting);
      }
      break;
    }
    case EndGhosting: {
      for (U32 i = 0; i < MaxGhostCount && doesGhostTo(); ++i) {
        if (NetObject* ghost = mLocalGhosts[i]) {
          forgetLocalGhost(ghost);
          ghost->deleteObject();
        }
      }
      std::vector<GhostSave> saved;
      // Swapped out first, so the member list is already empty while the objects are being
      // deleted.
      saved.swap(mGhostAlwaysSaveList);
      for (GhostSave& save : saved) delete save.object;
      break;
    }
    case GhostAlwaysStarting: {
      char count[16];
      snprintf(count, sizeof count, "%u", ghostCount);
      if (Con::isFunction("onGhostAlwaysStarted")) Con::executefGlobal(2, "onGhostAlwaysStarted", count);
      break;
    }
    case SendNextDownloadRequest:
      handleNextDownloadRequest();
      break;
    case FileDownloadSizeMessage:
      // For this message the sequence argument carries the size.
      setDownloadSize(sequence);
      break;
    default:
      break;
  }
}

// Takes ownership of the object: it is either queued or deleted here. An index that is out of
// range, already holds a ghost or is already queued is refused, and the range tests must come
// before the mLocalGhosts lookup.
void NetConnection::queueGhostAlwaysObject(NetObject* object, S32 index) {
  bool occupied = !doesGhostTo() || index < 0 || U32(index) >= MaxGhostCount || mLocalGhosts[index];
  U32 objects = 0;
  for (const GhostSave& save : mGhostAlwaysSaveList) {
    if (save.object) ++objects;
    if (save.object && save.ghostIndex == index) occupied = true;
  }
  if (occupied || objects >= MaxGhostCount) {
    delete object;
    setLastError("Invalid packet.");
    return;
  }
  object->setNetFlags(object->getNetFlags() | NetObject::IsGhost);
  object->setNetIndex(index);
  if (NetConnection* peer = getRemoteConnection()) object->mServerObject = peer->resolveObjectFromGhostIndex(index);
  mGhostAlwaysSaveList.push_back({object, index});
  // Only a lone entry starts the loader. With more in the list, an earlier entry is still at the
  // head, perhaps waiting for files, and processGhostAlwaysQueue takes it up again.
  if (mGhostAlwaysSaveList.size() == 1) loadGhostAlwaysObjects(true);
}

void NetConnection::processGhostAlwaysQueue() {
  if (!mGhostAlwaysSaveList.empty()) loadGhostAlwaysObjects(mNumDownloadedFiles != 0);
}

// Registers queued objects from the front until the end marker, a failure or a wait for files.
// hadNewFiles says whether a failure may ask for missing files: it is false when the last request
// brought none, which stops the same object from asking forever.
void NetConnection::loadGhostAlwaysObjects(bool hadNewFiles) {
  std::shared_ptr<bool> alive = getAliveToken();
  while (!mGhostAlwaysSaveList.empty()) {
    if (hadNewFiles && ResourceManager) {
      ResourceManager->setMissingFileLogging(true);
      ResourceManager->clearMissingFileList();
    }
    GhostSave head = mGhostAlwaysSaveList.front();
    if (!head.object) {
      mGhostAlwaysSaveList.erase(mGhostAlwaysSaveList.begin());
      sendConnectionMessage(ReadyForNormalGhosts, mGhostingSequence);
      if (ResourceManager) ResourceManager->setMissingFileLogging(false);
      return;
    }
    // Out of the list while its registration runs script.
    mGhostAlwaysSaveList.erase(mGhostAlwaysSaveList.begin());
    NetObject* object = head.object;
    // Registration can run script that deletes the object; this pointer then reads null and the
    // object is not added.
    SimObjectPtr<NetObject> registered;
    bool ok = object->registerObject();
    if (ok) registered = object;
    if (!*alive) {
      // An object that failed to register is in no list at this point, so nobody else would free
      // it.
      if (!ok) delete object;
      return;
    }
    if (ok) {
      if (ResourceManager) ResourceManager->setMissingFileLogging(false);
      if (registered) {
        if (doesGhostTo() && !mLocalGhosts[head.ghostIndex]) {
          addObject(object);
          mLocalGhosts[head.ghostIndex] = object;
          object->mGhostOwner = this;
          ++mGhostsActive;
        } else {
          object->deleteObject();
          setLastError("Invalid packet.");
          return;
        }
      }
      hadNewFiles = true;
      continue;
    }
    // Back at the head, so a later retry keeps the order and the end marker stays last.
    mGhostAlwaysSaveList.insert(mGhostAlwaysSaveList.begin(), head);
    if (!mErrorBuffer[0]) setLastError("Invalid packet.");
    if (!hadNewFiles) {
      if (mLastFileErrorBuffer[0]) setLastError("%s", mLastFileErrorBuffer);
      if (ResourceManager) ResourceManager->setMissingFileLogging(false);
      return;
    }
    Vector<char*> missing;
    if (ResourceManager && ResourceManager->getMissingFileList(missing)) {
      for (char* path : missing) {
        mMissingFiles.emplace_back(path);
        free(path);
      }
      // A missing file is not yet an error: the text is set aside and reported only if the
      // download brings nothing.
      snprintf(mLastFileErrorBuffer, sizeof mLastFileErrorBuffer, "%s", mErrorBuffer);
      mErrorBuffer[0] = 0;
      mNumDownloadedFiles = 0;
      requestMissingFiles();
      return;
    }
    if (ResourceManager) ResourceManager->setMissingFileLogging(false);
    return;
  }
}
