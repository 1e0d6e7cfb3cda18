#include "platform/gameInterface.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/journal.h"
#include "platform/logSink.h"
#include "platform/platformAssert.h"

GameInterface* Game = nullptr;

namespace {
// One lock for both queues of every application object; never destroyed, so
// posting stays safe during static destruction.
std::mutex& eventQueueMutex() {
  static std::mutex* m = new std::mutex;
  return *m;
}

const EventSizeLimits kSizeLimits[] = {
    {sizeof(InputEvent), sizeof(InputEvent)},                 // input
    {sizeof(MouseMoveEvent), sizeof(MouseMoveEvent)},         // mouse move
    {sizeof(ScreenTouchEvent), sizeof(ScreenTouchEvent)},     // screen touch
    {20 + 1, sizeof(PacketReceiveEvent)},                     // packet: 1 to 1500 bytes
    {sizeof(TimeEvent), sizeof(TimeEvent)},                   // time
    {sizeof(QuitEvent), sizeof(QuitEvent)},                   // quit
    {4 + 1, sizeof(ConsoleEvent)},                            // console: text and its zero
    {8 + 1, sizeof(ConnectedReceiveEvent)},                   // connected receive: 1 to 1500 bytes
    {sizeof(ConnectedAcceptEvent), sizeof(ConnectedAcceptEvent)},
    {sizeof(ConnectedNotifyEvent), sizeof(ConnectedNotifyEvent)},
};
static_assert(sizeof(kSizeLimits) / sizeof(kSizeLimits[0]) == LastEventType + 1);
const EventSizeLimits kUnknownLimits = {sizeof(Event), U16_MAX};
}  // namespace

const EventSizeLimits& getEventSizeLimits(U16 type) {
  return type <= LastEventType ? kSizeLimits[type] : kUnknownLimits;
}

bool isEventRecordValid(const Event& event) {
  if (event.type > LastEventType) return false;
  const EventSizeLimits& lim = kSizeLimits[event.type];
  if (event.size < lim.minSize || event.size > lim.maxSize) return false;
  if (event.type == ConsoleEventType) {
    const char* text = static_cast<const ConsoleEvent&>(event).data;
    return memchr(text, 0, event.size - 4u) != nullptr;
  }
  return true;
}

GameInterface::GameInterface() {
  eventQueueMutex();
  mPreviousGame = Game;
  Game = this;
}

GameInterface::~GameInterface() {
  clearEventQueue();
  if (Game == this) Game = mPreviousGame;
}

void GameInterface::postEvent(const Event& event) {
  // During playback only recorded events and quit requests get through.
  if (mJournalMode == JournalPlay && event.type != QuitEventType) return;
  // The header must at least cover itself: a shorter size would make the
  // copy lose its own type and size.
  if (event.size < sizeof(Event)) {
    Log::errorf("GameInterface::postEvent - event of type %u has bad size %u; dropped.",
                unsigned(event.type), unsigned(event.size));
    return;
  }
  Event* copy = static_cast<Event*>(malloc(event.size));
  if (!copy) return;
  memcpy(copy, &event, event.size);
  std::lock_guard<std::mutex> lock(eventQueueMutex());
  mCurrentQueue->push_back(copy);
}

void GameInterface::processEvents() {
  Vector<Event*>* taken;
  {
    std::lock_guard<std::mutex> lock(eventQueueMutex());
    taken = mCurrentQueue;
    mCurrentQueue = (mCurrentQueue == &mEventQueue1) ? &mEventQueue2 : &mEventQueue1;
  }
  // Each record leaves the queue before it is handled: a handler that ends
  // the program (a fatal assertion, a lost display) sends the exit through
  // clearEventQueue, which must find only records nobody has freed.
  for (U32 i = 0; i < taken->size(); ++i) {
    Event* ev = (*taken)[i];
    (*taken)[i] = nullptr;
    processEvent(*ev);
    free(ev);
  }
  taken->setSize(0);
}

void GameInterface::processEvent(const Event& event) {
  // Nothing is handled behind a quit, nor while an assertion is being shown.
  if (!mRunning || PlatformAssert::processingAssert()) return;
  if (event.type > LastEventType) {
    Log::warnf("GameInterface::processEvent - unknown event type %u ignored.", unsigned(event.type));
    return;
  }
  if (!isEventRecordValid(event)) {
    Log::errorf("GameInterface::processEvent - event of type %u has bad size %u; ignored.",
                unsigned(event.type), unsigned(event.size));
    return;
  }
  if (mJournalMode == JournalSave) Journal::writeEvent(event);
  switch (event.type) {
    case InputEventType: processInputEvent(static_cast<const InputEvent&>(event)); break;
    case MouseMoveEventType: processMouseMoveEvent(static_cast<const MouseMoveEvent&>(event)); break;
    case ScreenTouchEventType: processScreenTouchEvent(static_cast<const ScreenTouchEvent&>(event)); break;
    case PacketReceiveEventType: processPacketReceiveEvent(static_cast<const PacketReceiveEvent&>(event)); break;
    case TimeEventType: processTimeEvent(static_cast<const TimeEvent&>(event)); break;
    case QuitEventType: processQuitEvent(); break;
    case ConsoleEventType: processConsoleEvent(static_cast<const ConsoleEvent&>(event)); break;
    case ConnectedReceiveEventType:
      processConnectedReceiveEvent(static_cast<const ConnectedReceiveEvent&>(event));
      break;
    case ConnectedAcceptEventType:
      processConnectedAcceptEvent(static_cast<const ConnectedAcceptEvent&>(event));
      break;
    case ConnectedNotifyEventType:
      processConnectedNotifyEvent(static_cast<const ConnectedNotifyEvent&>(event));
      break;
  }
}

U32 GameInterface::getQueuedEventCount() const {
  std::lock_guard<std::mutex> lock(eventQueueMutex());
  return mCurrentQueue->size();
}

void GameInterface::clearEventQueue() {
  std::lock_guard<std::mutex> lock(eventQueueMutex());
  for (Vector<Event*>* q : {&mEventQueue1, &mEventQueue2}) {
    for (U32 i = 0; i < q->size(); ++i) free((*q)[i]);
    q->setSize(0);
  }
}
