#pragma once
// Platform services of the application shell: clocks and frame pacing, the
// virtual millisecond clock, local time, random numbers, the user data folder
// and quitting. Other platform services declare their own Platform::
// functions in their own headers.
#include "platform/types.h"

struct LocalTime {
  U8 sec;      // 0-59
  U8 min;      // 0-59
  U8 hour;     // 0-23
  U8 month;    // 0-11
  U8 monthday; // 1-31
  U8 weekday;  // 0 Sunday
  U16 year;    // years since 1900
  U16 yearday; // 0-365
  bool isdst;
};

namespace Pref {
// Minimum ms between time events while another program has the foreground.
extern S32 backgroundSleepTime;
// Minimum ms between time events otherwise (0: no wait).
extern S32 timeManagerProcessInterval;
}  // namespace Pref

namespace Platform {

// Where every clock of the platform layer reads time from. The system source
// is the default; tests install their own so that nothing waits on the wall
// clock.
class ClockSource {
 public:
  virtual ~ClockSource() = default;
  // High-resolution counter; false when there is none.
  virtual bool getCounterFrequency(S64& countsPerSecond) = 0;
  virtual bool readCounter(S64& value) = 0;
  // Milliseconds since process start (wraps after 49 days).
  virtual U32 getTickCount() = 0;
  // Frame-pacing wait: returns after at most `ms`, earlier when woken; true
  // when input (or a wake) ended it.
  virtual bool waitForInput(U32 ms) = 0;
  // Seconds since 1970 for local time.
  virtual S64 getWallClockSeconds() = 0;
};

ClockSource& getSystemClock();
// A clock moved only by the pacing waits (CORVEX_STEP_CLOCK=1), for runs whose
// timing must not depend on the machine.
ClockSource& getSteppedClock();
ClockSource& getClockSource();
// Installs `source` (null: back to the system clock) and restarts the frame
// timer on it.
void setClockSource(ClockSource* source);

// Measures whole milliseconds between frames, carrying the fraction of a
// millisecond into the next measurement so that the reported times do not
// drift from real time.
class FrameTimer {
 public:
  explicit FrameTimer(ClockSource& clock);
  // Milliseconds since the last advance (whole, fraction carried).
  U32 getElapsedMs();
  // Starts the next interval at the last measurement.
  void advance();
  bool usesCounter() const { return mUsingCounter; }

 private:
  ClockSource* mClock;
  U32 mStartTick = 0;
  U32 mCurrentTick = 0;
  S64 mStartCounter = 0;
  S64 mCurrentCounter = 0;
  S64 mFrequency = 0;
  F64 mCarriedFraction = 0;
  F64 mPendingFraction = 0;
  bool mUsingCounter = false;
};

FrameTimer& getFrameTimer();

// One pacing step of the main loop: waits for the preference interval to pass
// since the last time event, then posts a time event with the elapsed ms.
// An interval of 0 never waits, as a shown window's buffer swap paces the
// frame. With nothing to swap, the caller passes idleWaitMs, the time until
// something needs the loop (at most IdleWaitMaxMs), and the step waits that
// long since the last time event unless input or a wake ends it sooner.
constexpr U32 IdleWaitMaxMs = 16;
void processTimeManager(U32 idleWaitMs = 0);
// The two halves of processTimeManager: the wait, true when input ended it
// early (the caller reads that input before the frame), and the time event.
bool waitForFrame(U32 idleWaitMs = 0);
void postTimeEvent();

// Real milliseconds since process start.
U32 getRealMilliseconds();
// Milliseconds since the system started: outlives the process (handshake
// words that must grow across restarts).
U32 getSystemMilliseconds();
// The virtual clock: the sum of elapsed times handed to the simulation.
U32 getVirtualMilliseconds();
void advanceTime(U32 delta);
// Back to 0 (tests).
void resetVirtualMilliseconds();

void sleep(U32 ms);
void getLocalTime(LocalTime& lt);
// "day/month/year hh:mm:ss" of the current local time.
const char* getLocalTimeString(char* buffer, U32 size);

S32 getBackgroundSleepTime();
void setBackgroundSleepTime(S32 ms);
// Whether another program owns the foreground (the window layer decides).
bool isInBackground();
void setInBackground(bool background);

// The per-user data folder, created when missing; "" when there is none.
StringTableEntry getUserDataDirectory();

// A float from 0 to 1 (both included) from the platform's own generator.
F32 getRandom();

// Asks the main loop to quit: the next platform processing step posts a quit
// event. Safe to call from a signal handler.
void postQuitMessage(U32 exitCode);
// The exit code of the last quit request (0 when none).
U32 getQuitExitCode();
// Platform processing of one main-loop pass: turns a pending quit request
// into a quit event.
void process();
// Ends the process at once.
[[noreturn]] void forceShutdown(S32 exitCode);
// Text and a newline to an attached debugger.
void outputDebugString(const char* text);

}  // namespace Platform
