#pragma once
// The fixed-step schedulers of game objects: every live GameBase sits in one
// ordered ring, advanced in ticks of exactly 32 ms of game time. The server
// list holds the authoritative objects, the client list the ghosts.
#include "sim/gameBase.h"
#include "platform/types.h"

class ProcessList {
 public:
  static constexpr U32 TickMs = 32;
  static constexpr U32 TickMask = 31;

  explicit ProcessList(bool isServer = false) : mIsServer(isServer) {}
  virtual ~ProcessList();
  ProcessList(const ProcessList&) = delete;
  ProcessList& operator=(const ProcessList&) = delete;

  // Runs one tick per completed 32 ms and credits the client connections;
  // true when at least one tick ran.
  virtual bool advanceServerTime(U32 timeDelta);
  // Collects and runs moves per tick (rounded up to the next boundary), then
  // interpolates and advances every object; true when a tick ran.
  virtual bool advanceClientTime(U32 timeDelta);

  void markDirty() { mDirty = true; }
  bool isDirty() const { return mDirty; }
  // Appends the object at the end of the ring.
  void addObject(GameBase* obj) { obj->plLinkBefore(&mHead); }
  // Re-orders the ring so that each object follows its process-after one.
  void orderList();
  // One tick over the ring.
  void advanceObjects();

  GameBase* first() { return mHead.getProcessNext() == &mHead ? nullptr : mHead.getProcessNext(); }
  // The object after obj, null at the end.
  GameBase* next(GameBase* obj) { return obj->getProcessNext() == &mHead ? nullptr : obj->getProcessNext(); }
  bool isServer() const { return mIsServer; }
  U32 getLastTick() const { return mLastTick; }
  U32 getLastTime() const { return mLastTime; }
  // Client list: ms from the last time forward to the next tick boundary.
  U32 getLastDelta() const { return mLastDelta; }

 protected:
  // Calls fn on every object, tolerating objects deleted or added by it.
  template <typename Fn>
  void forEachObject(Fn fn);
  // Runs a control object's moves while it and its connection live.
  void processMoves(GameBase* obj, GameConnection* client);

  GameBase mHead;
  U32 mCurrentTag = 0;
  U32 mLastTick = 0;
  U32 mLastTime = 0;
  U32 mLastDelta = 0;
  bool mIsServer;
  bool mDirty = false;
};

// The server and client lists; replaceable so that a test can put its own in.
extern ProcessList* gServerProcessList;
extern ProcessList* gClientProcessList;
