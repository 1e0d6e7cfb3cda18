#include "sim/processList.h"

#include "console/simManager.h"
#include "sim/gameConnection.h"
#include "sim/move.h"

ProcessList::~ProcessList() {
  // Objects still listed stand alone, so that their own unlinking later
  // touches nothing of this list.
  while (mHead.getProcessNext() != &mHead) mHead.getProcessNext()->plUnlink();
}

void ProcessList::orderList() {
  if (++mCurrentTag == 0) ++mCurrentTag;
  GameBase list;
  list.plLinkBefore(mHead.getProcessNext());
  mHead.plUnlink();
  while (list.getProcessNext() != &list) {
    GameBase* obj = list.getProcessNext();
    obj->mProcessTag = mCurrentTag;
    obj->plUnlink();
    if (!obj->getProcessAfter()) {
      obj->plLinkBefore(&mHead);
      continue;
    }
    // Pull the chain of objects this one waits on ahead of it; a chain
    // placed earlier in this pass (or a cycle) stops the walk.
    GameBase* walk = obj;
    for (GameBase* after = walk->getProcessAfter(); after && after->mProcessTag != mCurrentTag;
         after = walk->getProcessAfter()) {
      after->mProcessTag = mCurrentTag;
      after->plUnlink();
      after->plLinkBefore(walk);
      walk = after;
    }
    walk->plJoin(&mHead);
  }
  mDirty = false;
}

template <typename Fn>
void ProcessList::forEachObject(Fn fn) {
  // Every object goes back to the real ring before fn runs on it: what fn
  // deletes simply leaves whichever ring it is in.
  GameBase list;
  list.plLinkBefore(mHead.getProcessNext());
  mHead.plUnlink();
  while (list.getProcessNext() != &list) {
    GameBase* obj = list.getProcessNext();
    obj->plUnlink();
    obj->plLinkBefore(&mHead);
    // The tick holds its object: a callback that deletes it leaves the rest
    // of the tick readable memory.
    SimObject::Hold hold(obj);
    fn(obj);
  }
}

void ProcessList::processMoves(GameBase* obj, GameConnection* client) {
  SimObjectPtr<GameBase> object = obj;
  SimObjectPtr<GameConnection> connection = client;
  Move* moves = nullptr;
  U32 count = 0;
  client->getMoveList(&moves, &count);
  U32 used = 0;
  // A callback may delete the object or the connection, or hand the object
  // to another connection: the remaining moves are then not its.
  while (used < count && object && connection && object->getControllingClient() == client) {
    object->processTick(&moves[used]);
    ++used;
  }
  if (connection) connection->clearMoves(used);
}

void ProcessList::advanceObjects() {
  forEachObject([this](GameBase* obj) {
    GameConnection* client = obj->getControllingClient();
    if ((obj->getType() & GameBaseObjectType) && client && client->getControlObject() == obj)
      processMoves(obj, client);
    else if (obj->mProcessTick)
      obj->processTick(nullptr);
  });
}

bool ProcessList::advanceServerTime(U32 timeDelta) {
  if (mDirty) orderList();
  U32 targetTime = mLastTime + timeDelta;
  U32 targetTick = targetTime & ~TickMask;
  U32 startTick = mLastTick;
  bool ticked = false;
  while (mLastTick != targetTick) {
    advanceObjects();
    mLastTick += TickMs;
    ticked = true;
  }
  if (SimGroup* clients = Sim::getClientGroup()) {
    U32 ticks = (targetTick - startTick) / TickMs;
    for (SimObject* member : *clients)
      if (auto* connection = dynamic_cast<GameConnection*>(member)) connection->addMoveCredit(ticks);
  }
  mLastTime = targetTime;
  return ticked;
}

bool ProcessList::advanceClientTime(U32 timeDelta) {
  if (mDirty) orderList();
  U32 targetTime = mLastTime + timeDelta;
  U32 targetTick = (targetTime + TickMask) & ~TickMask;
  U32 tickCount = (targetTick - mLastTick) / TickMs;

  SimObjectPtr<GameConnection> connection = dynamic_cast<GameConnection*>(NetConnection::getConnectionToServer());
  if (connection && connection->isBacklogged()) {
    // Frozen until the server acknowledges moves again; the time is lost.
    mLastTime = targetTime;
    mLastTick = targetTick;
    return false;
  }
  SimObjectPtr<GameBase> control;
  if (connection && connection->areMovesPending()) control = connection->getControlObject();

  if (mLastDelta != 0 && (tickCount != 0 || control))
    forEachObject([](GameBase* obj) {
      if (obj->mProcessTick) obj->interpolateTick(0);
    });

  if (tickCount != 0) {
    while (mLastTick != targetTick) {
      // A recording plays up to and including its next move block per tick;
      // at its end the connection is gone and the rest of the time waits.
      if (connection && connection->isPlayingBack()) {
        bool moveBlock = false;
        while (!moveBlock) {
          moveBlock = connection->getNextBlockType() == NetConnection::BlockTypeMove;
          if (!connection->playNextBlock() || !connection) return true;
        }
      }
      if (connection) connection->collectMove(mLastTick);
      advanceObjects();
      mLastTick += TickMs;
    }
  } else if (control && connection) {
    // Keeps the locally predicted control object up to date between ticks.
    processMoves(control, connection);
  }

  mLastDelta = (TickMs - (targetTime & TickMask)) & TickMask;
  F32 fraction = F32(mLastDelta) / F32(TickMs);
  forEachObject([fraction](GameBase* obj) {
    if (obj->mProcessTick) obj->interpolateTick(fraction);
  });
  F32 seconds = F32(timeDelta) / 1000.0f;
  forEachObject([seconds](GameBase* obj) { obj->advanceTime(seconds); });
  mLastTime = targetTime;
  return tickCount != 0;
}

namespace {
ProcessList gServerList(true);
ProcessList gClientList(false);
}  // namespace

ProcessList* gServerProcessList = &gServerList;
ProcessList* gClientProcessList = &gClientList;
