/*
 * Paces the main loop and turns elapsed time and quit requests into events for Game. waitForFrame
 * waits out what is left of the interval since the last time event; postTimeEvent measures again,
 * restarts the interval and posts the result. Both share one FrameTimer, created on first use and
 * bound to the current clock source.
 */
#include "platform/platform.h"

#include <atomic>
#include <cmath>
#include <cstdio>

#include "math/mRandom.h"
#include "platform/event.h"
#include "platform/gameInterface.h"

S32 Pref::backgroundSleepTime = 200;
S32 Pref::timeManagerProcessInterval = 0;

namespace Platform {

namespace {
ClockSource* gClock = nullptr;
FrameTimer* gFrameTimer = nullptr;
U32 gVirtualMilliseconds = 0;
bool gInBackground = false;

// Quit requests may come from a signal handler: plain lock-free atomics.
std::atomic<bool> gQuitPending{false};
std::atomic<U32> gQuitExitCode{0};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<U32>::is_always_lock_free);

}  // namespace

ClockSource& getClockSource() { return gClock ? *gClock : getSystemClock(); }

// The timer holds a pointer to its clock and start readings taken from it, so it is rebuilt here.
// References from an earlier getFrameTimer call dangle afterwards.
void setClockSource(ClockSource* source) {
  gClock = source;
  delete gFrameTimer;
  gFrameTimer = new FrameTimer(getClockSource());
}

FrameTimer& getFrameTimer() {
  if (!gFrameTimer) gFrameTimer = new FrameTimer(getClockSource());
  return *gFrameTimer;
}

FrameTimer::FrameTimer(ClockSource& clock) : mClock(&clock) {
  mUsingCounter = mClock->getCounterFrequency(mFrequency) && mFrequency > 0 &&
                  mClock->readCounter(mStartCounter);
  mCurrentCounter = mStartCounter;
  if (!mUsingCounter) mStartTick = mCurrentTick = mClock->getTickCount();
}

U32 FrameTimer::getElapsedMs() {
  if (mUsingCounter) {
    // A failed read counts as no progress; the start stays put, so the next good read makes up the
    // time.
    if (!mClock->readCounter(mCurrentCounter)) mCurrentCounter = mStartCounter;
    F64 elapsed = F64(mCurrentCounter - mStartCounter) * 1000.0 / F64(mFrequency) + mCarriedFraction;
    if (elapsed < 0) elapsed = 0;
    // Rounding through F32 can reach the next integer: 16.9999999 becomes 17 and leaves -0.0000001
    // pending, which the next interval repays. Hence the check for a negative sum.
    F64 whole = std::floor(F64(F32(elapsed)));
    if (whole > 4294967295.0) whole = 4294967295.0;
    mPendingFraction = elapsed - whole;
    return U32(whole);
  }
  mCurrentTick = mClock->getTickCount();
  // Unsigned subtraction survives a wrap of the tick count: from 4294967290 to 5 gives 11.
  return mCurrentTick - mStartTick;
}

void FrameTimer::advance() {
  mStartTick = mCurrentTick;
  mStartCounter = mCurrentCounter;
  mCarriedFraction = mPendingFraction;
}

void processTimeManager(U32 idleWaitMs) {
  waitForFrame(idleWaitMs);
  postTimeEvent();
}

// With a preference of 0 and idleWaitMs 50, the cap makes the interval 16; after 10 ms it waits at
// most 6. Once the interval has passed it returns false without waiting.
bool waitForFrame(U32 idleWaitMs) {
  S32 interval = isInBackground() ? Pref::backgroundSleepTime : Pref::timeManagerProcessInterval;
  if (interval < 0) interval = 0;
  if (idleWaitMs > IdleWaitMaxMs) idleWaitMs = IdleWaitMaxMs;
  if (U32(interval) < idleWaitMs) interval = S32(idleWaitMs);
  FrameTimer& timer = getFrameTimer();
  U32 elapsed = timer.getElapsedMs();
  return elapsed < U32(interval) && getClockSource().waitForInput(U32(interval) - elapsed);
}

void postTimeEvent() {
  FrameTimer& timer = getFrameTimer();
  TimeEvent event;
  event.elapsedTime = timer.getElapsedMs();
  timer.advance();
  if (Game) Game->postEvent(event);
}

U32 getRealMilliseconds() { return getClockSource().getTickCount(); }

U32 getVirtualMilliseconds() { return gVirtualMilliseconds; }
void advanceTime(U32 delta) { gVirtualMilliseconds += delta; }
void resetVirtualMilliseconds() { gVirtualMilliseconds = 0; }

const char* getLocalTimeString(char* buffer, U32 size) {
  LocalTime lt;
  getLocalTime(lt);
  snprintf(buffer, size, "%d/%d/%d %02d:%02d:%02d", lt.monthday, lt.month + 1, lt.year + 1900, lt.hour,
           lt.min, lt.sec);
  return buffer;
}

S32 getBackgroundSleepTime() { return Pref::backgroundSleepTime; }
void setBackgroundSleepTime(S32 ms) { Pref::backgroundSleepTime = ms; }
bool isInBackground() { return gInBackground; }
void setInBackground(bool background) { gInBackground = background; }

F32 getRandom() { return MRandom::platform().randF(); }

void postQuitMessage(U32 exitCode) {
  // The code is stored before the flag, so whoever sees the flag finds its code.
  gQuitExitCode.store(exitCode);
  gQuitPending.store(true);
}

U32 getQuitExitCode() { return gQuitExitCode.load(); }

void process() {
  if (gQuitPending.exchange(false) && Game) {
    QuitEvent quit;
    Game->postEvent(quit);
  }
}

}  // namespace Platform
