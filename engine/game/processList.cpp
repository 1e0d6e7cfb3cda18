/*
 * Turns elapsed milliseconds into whole 32 ms ticks, counted per list, and points both global
 * pointers at default instances here.
 */
#include "game/processList.h"

// With no objects yet a tick only moves the list's clock.
bool ProcessList::advanceTime(U32 timeDelta) {
  U32 targetTime = mLastTime + timeDelta;
  // From time 30, a delta of 40 gives 70, rounded down to 64: two ticks.
  U32 targetTick = targetTime - (targetTime % TickMs);
  bool ticked = false;
  while (mLastTick != targetTick) {
    mLastTick += TickMs;
    ++mTotalTicks;
    ticked = true;
  }
  mLastTime = targetTime;
  return ticked;
}

bool ProcessList::advanceServerTime(U32 timeDelta) { return advanceTime(timeDelta); }
bool ProcessList::advanceClientTime(U32 timeDelta) { return advanceTime(timeDelta); }

namespace {
ProcessList gServerList;
ProcessList gClientList;
}  // namespace

ProcessList* gServerProcessList = &gServerList;
ProcessList* gClientProcessList = &gClientList;
