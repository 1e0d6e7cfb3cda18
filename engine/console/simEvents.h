#pragma once
// The simulation clock and its queue of timed events, each aimed at an object.
#include "platform/types.h"

class SimObject;
class Semaphore;

class SimEvent {
 public:
  SimEvent() = default;
  virtual ~SimEvent() = default;
  SimEvent(const SimEvent&) = delete;
  SimEvent& operator=(const SimEvent&) = delete;
  // Runs the event on its destination (never a deleted object).
  virtual void process(SimObject* object) = 0;

  SimEvent* nextEvent = nullptr;
  U32 startTime = 0;
  U32 time = 0;
  U32 sequenceCount = 0;
  SimObject* destObject = nullptr;
};

// Calls a script function, or a method on the destination, with copied
// arguments.
class SimConsoleEvent : public SimEvent {
 public:
  SimConsoleEvent(S32 argc, const char** argv, bool onObject);
  ~SimConsoleEvent() override;
  void process(SimObject* object) override;

  S32 getArgc() const { return mArgc; }
  const char** getArgv() const { return mArgv; }

 protected:
  S32 mArgc;
  const char** mArgv;  // one block: the pointers, then the texts
  bool mOnObject;
};

// Where a script command run for another thread leaves its result.
struct SimConsoleThreadExecCallback {
  SimConsoleThreadExecCallback();
  ~SimConsoleThreadExecCallback();
  SimConsoleThreadExecCallback(const SimConsoleThreadExecCallback&) = delete;
  SimConsoleThreadExecCallback& operator=(const SimConsoleThreadExecCallback&) = delete;
  void handleCallback(S32 result);
  // Waits for the result; 0 when the wait fails.
  S32 waitForResult();

 private:
  Semaphore* mSem;
  S32 mRetVal = 0;
};

class SimConsoleThreadExecEvent : public SimConsoleEvent {
 public:
  SimConsoleThreadExecEvent(S32 argc, const char** argv, bool onObject, SimConsoleThreadExecCallback* callback);
  void process(SimObject* object) override;

 private:
  SimConsoleThreadExecCallback* mCallback;
};

namespace Sim {
constexpr U32 EventDueNow = 0xFFFFFFFFu;

void resetEventQueue();
// Frees every pending event unprocessed and the queue lock.
void shutdownEventQueue();
// Queues the event (the queue owns it from now on); its sequence number, or
// 0 when refused (null object).
U32 postEvent(SimObject* destObject, SimEvent* event, U32 time);
inline U32 postCurrentEvent(SimObject* destObject, SimEvent* event) { return postEvent(destObject, event, EventDueNow); }
U32 postScriptEvent(U32 delayMs, SimObject* object, S32 argc, const char** argv, bool onObject);
void cancelEvent(U32 eventSequence);
void cancelEventsFor(SimObject* object);
bool isEventPending(U32 eventSequence);
S32 getEventTimeLeft(U32 eventSequence);
S32 getTimeSinceStart(U32 eventSequence);
S32 getScheduleDuration(U32 eventSequence);
S32 cancelAllEvents();
U32 getCurrentTime();
inline U32 getSimTime() { return getCurrentTime(); }
U32 getTargetTime();
// Simulation ms until the earliest queued event is due (0 when overdue);
// false when none is queued.
bool getTimeToNextEvent(U32& ms);
void runEventsUntil(U32 time);
void advanceTime(U32 deltaMs);
// Reads a script delay: a number of milliseconds truncated to a whole one.
// False (with a console error naming `caller`) for a negative, infinite or
// NaN delay; text that is no number reads as 0.
bool parseDelay(const char* text, U32& outMs, const char* caller);
}  // namespace Sim
