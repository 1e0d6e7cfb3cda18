/*
 * Gives game objects their default tick behaviour and keeps them in the process list of their
 * side. Each object is a node of a circular ring and starts as a ring of one, so the link methods
 * need no null checks. onAdd enters the client or server list, onRemove leaves it, and
 * processAfter records an order and marks the list dirty.
 */
#include "sim/gameBase.h"

#include "console/console.h"
#include "sim/gameConnection.h"
#include "sim/processList.h"

IMPLEMENT_CO_NETOBJECT_V1(GameBase);

GameBase::GameBase() : mProcessLinkNext(this), mProcessLinkPrev(this) {
  mNetFlags |= Ghostable;
  mTypeMask |= GameBaseObjectType;
}

GameBase::~GameBase() {
  plUnlink();
  mAfterObject = nullptr;
}

void GameBase::processTick(const Move*) { mLastDelta = 0; }
void GameBase::interpolateTick(F32 delta) { mLastDelta = delta; }
void GameBase::advanceTime(F32) {}
void GameBase::processHook(S32) {}
void GameBase::writePacketData(GameConnection*, BitStream*) {}
void GameBase::readPacketData(GameConnection*, BitStream*) {}
U32 GameBase::getPacketDataChecksum(GameConnection*) { return 0; }
U32 GameBase::packUpdate(NetConnection*, U32, BitStream*) { return 0; }
void GameBase::unpackUpdate(NetConnection*, BitStream*) {}

GameConnection* GameBase::getControllingClient() const { return mControllingClient; }

void GameBase::setControl(GameConnection* client) {
  if (isGhost()) {
    // The script may delete this object from the first callback.
    SimObjectPtr<GameBase> self = this;
    if (mControllingClient) Con::executef(this, 2, "setControl", "0");
    if (!self) return;
    if (client) Con::executef(this, 2, "setControl", "1");
    if (!self) return;
  }
  // Stored last, so the script callbacks above still see the old controller.
  mControllingClient = client;
}

bool GameBase::onAdd() {
  if (!Parent::onAdd()) return false;
  ProcessList* list = isGhost() ? gClientProcessList : gServerProcessList;
  list->addObject(this);
  return true;
}

void GameBase::onRemove() {
  plUnlink();
  Parent::onRemove();
}

void GameBase::processAfter(GameBase* obj) {
  mAfterObject = obj;
  // If A ticks after B and B is now told to tick after A, A's older order is cleared so the two do
  // not wait on each other.
  if (obj && obj->mAfterObject.getObject() == this) obj->mAfterObject = nullptr;
  (isGhost() ? gClientProcessList : gServerProcessList)->markDirty();
}

void GameBase::plUnlink() {
  mProcessLinkPrev->mProcessLinkNext = mProcessLinkNext;
  mProcessLinkNext->mProcessLinkPrev = mProcessLinkPrev;
  // Pointing at itself makes a second call change nothing, as when the destructor runs after
  // onRemove.
  mProcessLinkNext = mProcessLinkPrev = this;
}

void GameBase::plLinkBefore(GameBase* node) {
  mProcessLinkNext = node;
  mProcessLinkPrev = node->mProcessLinkPrev;
  node->mProcessLinkPrev = this;
  mProcessLinkPrev->mProcessLinkNext = this;
}

void GameBase::plLinkAfter(GameBase* node) {
  mProcessLinkPrev = node;
  mProcessLinkNext = node->mProcessLinkNext;
  node->mProcessLinkNext = this;
  mProcessLinkNext->mProcessLinkPrev = this;
}

void GameBase::plJoin(GameBase* head) {
  // Both last nodes are read before a link changes. Head's ring H, a and this ring T, b become H,
  // a, T, b. The rings must be separate: on a single ring the same steps would split it in two.
  GameBase* headLast = head->mProcessLinkPrev;
  GameBase* ringLast = mProcessLinkPrev;
  headLast->mProcessLinkNext = this;
  mProcessLinkPrev = headLast;
  ringLast->mProcessLinkNext = head;
  head->mProcessLinkPrev = ringLast;
}
