/*
 * Runs timed events on simulation objects. postEvent takes over an event and files it by due time,
 * and runEventsUntil sets the clock to each due event in turn, runs it and deletes it. The lock is
 * held through a whole pass, so posts from other threads wait for its end. Events themselves may
 * post and cancel while they run, so the lock has to let its holder in again.
 */
#include "console/simEvents.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "console/console.h"
#include "console/consoleInternal.h"
#include "console/dictionary.h"
#include "console/simManager.h"
#include "console/simSet.h"
#include "core/stringTable.h"
#include "platform/threads/mutex.h"
#include "platform/threads/semaphore.h"

namespace {

// The lock lives as long as the process, so a thread that posts while the
// simulation shuts down finds a valid lock and an empty queue.
Mutex& queueMutex() {
  static Mutex* m = new Mutex;
  return *m;
}

U32 gCurrentTime = 0;
U32 gTargetTime = 0;
U32 gNextSequence = 1;
SimEvent* gEventQueue = nullptr;
// Events posted during a pass that were already due when posted: they join
// the queue when the pass ends, so an event that re-posts itself without
// delay runs once per pass rather than for ever.
SimEvent* gDeferred = nullptr;
bool gInPass = false;

// Events with equal times stay in the order they were posted, because the walk passes those
// already there. Holding the address of the link makes an insert at the head no special case.
void insertSorted(SimEvent*& head, SimEvent* event) {
  SimEvent** walk = &head;
  while (*walk && (*walk)->time <= event->time) walk = &(*walk)->nextEvent;
  event->nextEvent = *walk;
  *walk = event;
}

void appendTo(SimEvent*& head, SimEvent* event) {
  SimEvent** walk = &head;
  while (*walk) walk = &(*walk)->nextEvent;
  event->nextEvent = nullptr;
  *walk = event;
}

// The caller holds the lock. An event being run is in neither list, so it is not pending to itself
// and cannot be cancelled.
SimEvent* findEvent(U32 seq) {
  for (SimEvent* list : {gEventQueue, gDeferred})
    for (SimEvent* e = list; e; e = e->nextEvent)
      if (e->sequenceCount == seq) return e;
  return nullptr;
}

// Unlinks and deletes events matching pred from one list; the count removed.
template <typename Pred>
S32 removeFrom(SimEvent*& head, Pred pred, bool firstOnly) {
  S32 n = 0;
  for (SimEvent** walk = &head; *walk;) {
    SimEvent* e = *walk;
    if (pred(e)) {
      *walk = e->nextEvent;
      delete e;
      ++n;
      if (firstOnly) return n;
    } else {
      // Moves on only past an event that stays; after a removal *walk already holds the next one.
      walk = &e->nextEvent;
    }
  }
  return n;
}

void deleteAll(SimEvent*& head) {
  while (SimEvent* e = head) {
    head = e->nextEvent;
    delete e;
  }
}

}  // namespace

//-----------------------------------------------------------------------------
// Console events

SimConsoleEvent::SimConsoleEvent(S32 argc, const char** argv, bool onObject) : mArgc(argc < 0 ? 0 : argc), mOnObject(onObject) {
  size_t total = sizeof(char*) * size_t(mArgc);
  for (S32 i = 0; i < mArgc; ++i) total += strlen(argv[i] ? argv[i] : "") + 1;
  char* block = static_cast<char*>(malloc(total ? total : 1));
  mArgv = reinterpret_cast<const char**>(block);
  char* text = block + sizeof(char*) * size_t(mArgc);
  for (S32 i = 0; i < mArgc; ++i) {
    const char* s = argv[i] ? argv[i] : "";
    size_t n = strlen(s) + 1;
    memcpy(text, s, n);
    mArgv[i] = text;
    text += n;
  }
}

SimConsoleEvent::~SimConsoleEvent() { free(mArgv); }

void SimConsoleEvent::process(SimObject* object) {
  if (mArgc < 1) return;
  if (mOnObject) {
    Con::execute(object, mArgc, mArgv);
    return;
  }
  // "Space::func" is looked up in the namespace by hand. When no entry is found, the event ends
  // here without a message.
  if (const char* sep = strstr(mArgv[0], "::")) {
    StringTableEntry nsName = StringTable->insertn(mArgv[0], S32(sep - mArgv[0]));
    Namespace* ns = Namespace::find(nsName);
    if (Namespace::Entry* ent = ns ? ns->lookupRecursive(StringTable->insert(sep + 2)) : nullptr)
      ent->execute(mArgc, mArgv, &gEvalState);
    return;
  }
  Con::executeGlobal(mArgc, mArgv);
}

SimConsoleThreadExecCallback::SimConsoleThreadExecCallback() : mSem(new Semaphore(0)) {}
SimConsoleThreadExecCallback::~SimConsoleThreadExecCallback() { delete mSem; }

void SimConsoleThreadExecCallback::handleCallback(S32 result) {
  // Stored before the release, so the waiting thread wakes to the finished value.
  mRetVal = result;
  mSem->release();
}

S32 SimConsoleThreadExecCallback::waitForResult() { return mSem->acquire(true, -1) ? mRetVal : 0; }

// The callback is not owned: the event never deletes it, so it has to outlive the event.
SimConsoleThreadExecEvent::SimConsoleThreadExecEvent(S32 argc, const char** argv, bool onObject,
                                                     SimConsoleThreadExecCallback* callback)
    : SimConsoleEvent(argc, argv, onObject), mCallback(callback) {}

void SimConsoleThreadExecEvent::process(SimObject* object) {
  const char* result = "";
  if (mArgc >= 1) result = mOnObject ? Con::execute(object, mArgc, mArgv) : Con::executeGlobal(mArgc, mArgv);
  // Called even when there was nothing to execute, so a waiting thread is let go. Text that is no
  // number gives 0.
  if (mCallback) mCallback->handleCallback(atoi(result ? result : ""));
}

//-----------------------------------------------------------------------------
// The queue

namespace Sim {

void resetEventQueue() {
  std::lock_guard<Mutex> guard(queueMutex());
  deleteAll(gEventQueue);
  deleteAll(gDeferred);
  gCurrentTime = 0;
  gTargetTime = 0;
  gNextSequence = 1;
}

// Unlike resetEventQueue, leaves the clock and the event numbers as they are.
void shutdownEventQueue() {
  std::lock_guard<Mutex> guard(queueMutex());
  deleteAll(gEventQueue);
  deleteAll(gDeferred);
}

// Owns the event from the call on: a refused one is deleted here, so the caller must not touch it
// after a 0.
U32 postEvent(SimObject* destObject, SimEvent* event, U32 time) {
  if (!event) return 0;
  std::lock_guard<Mutex> guard(queueMutex());
  if (time == EventDueNow) time = gCurrentTime;
  event->time = time;
  event->destObject = destObject;
  // An object gone for scripts gets no events: its unregistering cancelled
  // those it had, and a later one would outlive its memory.
  if (!destObject || destObject->isRemoved() || destObject->isFreePending()) {
    delete event;
    return 0;
  }
  event->startTime = gCurrentTime;
  event->sequenceCount = gNextSequence++;
  if (gNextSequence == 0) gNextSequence = 1;  // 0 means "refused"
  if (gInPass && time <= gCurrentTime) appendTo(gDeferred, event);
  else insertSorted(gEventQueue, event);
  return event->sequenceCount;
}

// Without an object the root group stands in as the target, and the command runs as a function
// rather than as a method.
U32 postScriptEvent(U32 delayMs, SimObject* object, S32 argc, const char** argv, bool onObject) {
  if (!object) {
    object = getRootGroup();
    onObject = false;
  }
  SimConsoleEvent* event = new SimConsoleEvent(argc, argv, onObject);
  return postEvent(object, event, getCurrentTime() + delayMs);
}

void cancelEvent(U32 seq) {
  std::lock_guard<Mutex> guard(queueMutex());
  auto match = [seq](SimEvent* e) { return e->sequenceCount == seq; };
  // Numbers identify one event, so the second list is searched only when the first had no match.
  if (!removeFrom(gEventQueue, match, true)) removeFrom(gDeferred, match, true);
}

void cancelEventsFor(SimObject* object) {
  std::lock_guard<Mutex> guard(queueMutex());
  auto match = [object](SimEvent* e) { return e->destObject == object; };
  removeFrom(gEventQueue, match, false);
  removeFrom(gDeferred, match, false);
}

bool isEventPending(U32 seq) {
  std::lock_guard<Mutex> guard(queueMutex());
  return findEvent(seq) != nullptr;
}

S32 getEventTimeLeft(U32 seq) {
  std::lock_guard<Mutex> guard(queueMutex());
  SimEvent* e = findEvent(seq);
  // Negative for an event that is overdue: due at 100 with the clock at 150 gives -50.
  return e ? S32(e->time - gCurrentTime) : 0;
}

S32 getTimeSinceStart(U32 seq) {
  std::lock_guard<Mutex> guard(queueMutex());
  SimEvent* e = findEvent(seq);
  return e ? S32(gCurrentTime - e->startTime) : 0;
}

S32 getScheduleDuration(U32 seq) {
  std::lock_guard<Mutex> guard(queueMutex());
  SimEvent* e = findEvent(seq);
  return e ? S32(e->time - e->startTime) : 0;
}

S32 cancelAllEvents() {
  std::lock_guard<Mutex> guard(queueMutex());
  auto all = [](SimEvent*) { return true; };
  return removeFrom(gEventQueue, all, false) + removeFrom(gDeferred, all, false);
}

U32 getCurrentTime() {
  std::lock_guard<Mutex> guard(queueMutex());
  return gCurrentTime;
}

U32 getTargetTime() { return gTargetTime; }

bool getTimeToNextEvent(U32& ms) {
  std::lock_guard<Mutex> guard(queueMutex());
  if (!gEventQueue) return false;
  // An overdue event counts as 0 ms away; the plain unsigned difference would wrap to a huge wait.
  ms = gEventQueue->time > gCurrentTime ? gEventQueue->time - gCurrentTime : 0;
  return true;
}

void runEventsUntil(U32 time) {
  std::lock_guard<Mutex> guard(queueMutex());
  if (gInPass) {
    // A pass started from inside an event would run events out of order.
    Con::errorf("Sim::runEventsUntil - called while events are running; ignored.");
    return;
  }
  gInPass = true;
  gTargetTime = time;
  // Reads the head afresh each time, so events posted during the pass can still run in it. In a
  // pass from 0 to 100, an event at 40 that posts another 30 ms ahead sees it run at 70, while one
  // posted without delay waits for the next pass.
  while (gEventQueue && gEventQueue->time <= time) {
    SimEvent* event = gEventQueue;
    // Unlinked before it runs, so that cancelling events from inside it cannot delete the event
    // itself.
    gEventQueue = event->nextEvent;
    event->nextEvent = nullptr;
    // The clock stands at the event's own time, not at the target, so delays it posts count from
    // when it was due.
    gCurrentTime = event->time;
    SimObject* obj = event->destObject;
    if (obj && !obj->isDeleted()) {
      // The event may delete its own target, so the object is held until process has returned.
      SimObject::Hold hold(obj);
      event->process(obj);
    }
    delete event;
  }
  // The clock ends on the target even when the last event was earlier or there was none.
  gCurrentTime = time;
  gInPass = false;
  // Taken from the front, so deferred events with equal times keep their posting order. The flag
  // is already down and the loop above is over, so they wait for the next call.
  while (SimEvent* e = gDeferred) {
    gDeferred = e->nextEvent;
    insertSorted(gEventQueue, e);
  }
}

void advanceTime(U32 deltaMs) { runEventsUntil(getCurrentTime() + deltaMs); }

bool parseDelay(const char* text, U32& outMs, const char* caller) {
  outMs = 0;
  F32 v = F32(strtod(text ? text : "", nullptr));
  // The upper bound is 2 to the 32nd, the first value that no longer fits outMs. Fractions are
  // dropped, so "12.9" gives 12, and text without a number counts as 0 and is accepted.
  if (std::isnan(v) || std::isinf(v) || v < 0 || v >= 4294967296.0f) {
    Con::errorf("%s - invalid delay '%s': a delay is a finite number of milliseconds, 0 or more.", caller,
                text ? text : "");
    return false;
  }
  outMs = U32(v);
  return true;
}

}  // namespace Sim

//-----------------------------------------------------------------------------
// Script functions

ConsoleFunction(schedule, S32, 3, ConsoleAnyArgs,
                "(time, refobject|0, command, <arg1...argN>) Calls command after time ms; the event goes away with "
                "refobject. Returns the event id.") {
  U32 delay;
  if (!Sim::parseDelay(argv[1], delay, "schedule")) return 0;
  SimObject* refObject = Sim::findObject(argv[2]);
  if (!refObject) {
    // Only an argument starting with "0" may fall back to the root group. Another reference that
    // finds no object schedules nothing and returns 0.
    if (argv[2][0] != '0') return 0;
    refObject = Sim::getRootGroup();
  }
  // Skips the function name, the delay and the reference object, so the command becomes argument 0
  // of the event.
  SimConsoleEvent* event = new SimConsoleEvent(argc - 3, argv + 3, false);
  return S32(Sim::postEvent(refObject, event, Sim::getCurrentTime() + delay));
}

ConsoleMethod(SimObject, schedule, S32, 2, ConsoleAnyArgs,
              "(time, command, <arg1...argN>) Calls the method command on this object after time ms. Returns the "
              "event id.") {
  U32 delay;
  if (!Sim::parseDelay(argv[2], delay, "SimObject::schedule")) return 0;
  // The event's arguments: method name, object id, then the script's.
  std::string id = std::to_string(S32(object->getId()));
  Vector<const char*> args;
  args.push_back(argv[3]);
  args.push_back(id.c_str());
  for (S32 i = 4; i < argc; ++i) args.push_back(argv[i]);
  // Copies the strings, so id and args may go out of scope as soon as the event is built.
  SimConsoleEvent* event = new SimConsoleEvent(S32(args.size()), args.address(), true);
  return S32(Sim::postEvent(object, event, Sim::getCurrentTime() + delay));
}

// Text that is no number reads as 0, which no queued event has, so nothing is cancelled.
ConsoleFunction(cancel, void, 1, 1, "(eventId) Removes a pending event.") { Sim::cancelEvent(U32(atoi(argv[1]))); }

ConsoleFunction(isEventPending, bool, 1, 1, "(eventId) Whether the event is still queued.") {
  return Sim::isEventPending(U32(atoi(argv[1])));
}

ConsoleFunction(getEventTimeLeft, S32, 1, 1, "(eventId) Milliseconds until the event is due, 0 when not queued.") {
  return Sim::getEventTimeLeft(U32(atoi(argv[1])));
}

ConsoleFunction(getTimeSinceStart, S32, 1, 1, "(eventId) Milliseconds since the event was posted, 0 when not queued.") {
  return Sim::getTimeSinceStart(U32(atoi(argv[1])));
}

ConsoleFunction(getScheduleDuration, S32, 1, 1, "(eventId) The event's whole delay, 0 when not queued.") {
  return Sim::getScheduleDuration(U32(atoi(argv[1])));
}

ConsoleFunction(getSimTime, S32, 0, 0, "() The simulation time in milliseconds.") { return S32(Sim::getSimTime()); }

ConsoleFunction(cancelAllSchedules, void, 0, 0, "() Removes every pending event.") {
  Con::printf("Cleared %d pending events", Sim::cancelAllEvents());
}
