#pragma once
// Process lists of networked game objects, advanced in 32 ms ticks by the
// time event. Engine networking supplies the objects and moves.
#include "platform/types.h"

class ProcessList {
 public:
  static constexpr U32 TickMs = 32;

  virtual ~ProcessList() = default;
  // Runs one pass per elapsed 32 ms tick; true when at least one ran.
  virtual bool advanceServerTime(U32 timeDelta);
  virtual bool advanceClientTime(U32 timeDelta);

  U32 getTotalTicks() const { return mTotalTicks; }

 protected:
  bool advanceTime(U32 timeDelta);
  U32 mLastTick = 0;
  U32 mLastTime = 0;
  U32 mTotalTicks = 0;
};

// The server and client lists; replaceable so that a connection layer or a
// test can put its own in.
extern ProcessList* gServerProcessList;
extern ProcessList* gClientProcessList;
