/*
 * Keeps a list of subscribed objects and callback methods for each registered event, and calls
 * them when a message reaches the manager's queue. postEvent does not call subscribers itself: it
 * hands the message to Dispatcher, which offers it to the queue's listeners, and the embedded
 * mListener looks up the event and runs the callbacks. A subscription's serial is in mLive for as
 * long as its record is in a list, so the two must change together. mSubscriptionCounts follows
 * the same changes per object. An event must be registered before anything can subscribe to it.
 */
#include "util/eventManager.h"

#include <algorithm>
#include <string>

#include "console/console.h"
#include "console/consoleInternal.h"
#include "console/simManager.h"
#include "core/stringTable.h"
#include "platform/platformString.h"

IMPLEMENT_CONOBJECT(EventManager);

//-----------------------------------------------------------------------------
// The listener on the manager's queue

void EventManagerListener::SubscriberList::add(const Subscriber& sub) {
  // The size before the push is the new record's index. It is greater than any earlier one, so the
  // object's positions stay ascending.
  mWhere[sub.listener].push_back(U32(mRecords.size()));
  mRecords.push_back(sub);
  ++mLive;
}

// With records [A, B, A], removing A frees slot 0: the A in slot 2 moves there, A's positions go
// from [0, 2] to [0], and [A, B] is left. A null object has no records and gives false.
bool EventManagerListener::SubscriberList::removeFirst(SimObject* object, U64* serial) {
  auto found = object ? mWhere.find(object) : mWhere.end();
  if (found == mWhere.end()) return false;
  // Dead records at the end go first, so the last record is a live one.
  while (!mRecords.back().listener) mRecords.pop_back();
  std::vector<U32>& mine = found->second;
  U32 index = mine.front();
  mine.erase(mine.begin());
  // Read before the slot is overwritten by the moved record.
  if (serial) *serial = mRecords[index].serial;
  U32 last = U32(mRecords.size() - 1);
  if (index != last) {
    const Subscriber moved = mRecords[last];
    mRecords[index] = moved;
    // The last record has the greatest index of all, so it ends its
    // object's list of positions.
    std::vector<U32>& theirs = mWhere.find(moved.listener)->second;
    theirs.pop_back();
    // Keeps the positions sorted: if an object has [1, 5, 9] and its record 9 moves to slot 3, the
    // list becomes [1, 3, 5].
    theirs.insert(std::lower_bound(theirs.begin(), theirs.end(), index), index);
  }
  mRecords.pop_back();
  --mLive;
  // No object keeps an empty position list; that is why front() above needs no test.
  if (mine.empty()) mWhere.erase(found);
  return true;
}

// Records are only marked dead, so the positions of all other objects stay valid without
// renumbering.
void EventManagerListener::SubscriberList::removeAll(SimObject* object, std::vector<U64>& serials) {
  auto found = mWhere.find(object);
  if (found == mWhere.end()) return;
  for (U32 index : found->second) {
    serials.push_back(mRecords[index].serial);
    mRecords[index].listener = nullptr;
    --mLive;
  }
  mWhere.erase(found);
  U32 dead = U32(mRecords.size()) - mLive;
  // Compacting visits every record, so it waits until the dead outnumber both 32 and the live: 60
  // dead beside 40 live are swept, 33 beside 33 are not.
  if (dead > 32 && dead > mLive) compact();
}

void EventManagerListener::SubscriberList::compact() {
  std::erase_if(mRecords, [](const Subscriber& s) { return !s.listener; });
  // Erasing shifts the records, so every stored position is stale and the index is rebuilt;
  // counting upwards makes each list ascending again.
  mWhere.clear();
  for (U32 i = 0; i < mRecords.size(); ++i) mWhere[mRecords[i].listener].push_back(i);
}

// An event with no live subscribers goes on to the queue's next listener. A callback stops the
// walk and the message only with a non-empty answer that reads as false; an empty answer lets both
// go on.
bool EventManagerListener::onMessageReceived(StringTableEntry, const char* event, const char* data) {
  StringTableEntry name = StringTable->lookup(event);
  auto found = name ? mSubscribers.find(name) : mSubscribers.end();
  if (found == mSubscribers.end() || found->second.empty()) return true;
  // Callbacks may subscribe, remove, delete subscribers or the manager: the
  // walk covers the subscriptions present now and skips those gone since.
  std::vector<Subscriber> walk;
  found->second.forEach([&](const Subscriber& s) { walk.push_back(s); });
  SimObjectPtr<SimObject> owner(mOwner);
  for (const Subscriber& sub : walk) {
    // Tested before mLive, which is part of the manager and is gone when a callback has deleted
    // it.
    if (!owner) return true;
    // A missing serial means the subscription was removed or its object deleted, so sub.listener
    // must not be used. An object that subscribes again during the walk gets a new serial and is
    // first called on the next post.
    if (!mLive.count(sub.serial)) continue;
    const char* result = Con::executef(sub.listener, 2, sub.callback, data);
    if (*result && !Platform::atob(result)) return false;
  }
  return true;
}

//-----------------------------------------------------------------------------
// The manager

EventManager::EventManager() : mListener(this) {}

EventManager::~EventManager() {
  setMessageQueue("");
  // Covers events registered while no queue was set: setMessageQueue drops events only when it
  // leaves a registered queue.
  unregisterAllEvents();
}

void EventManager::initPersistFields() {
  addProtectedField("queue", TypeString, Offset(mQueue, EventManager), &setQueueField, &defaultProtectedGetFn);
}

// setMessageQueue stores the name itself; the false result keeps the console from writing the
// field a second time.
bool EventManager::setQueueField(ConsoleObject* obj, const char* data) {
  static_cast<EventManager*>(obj)->setMessageQueue(data);
  return false;
}

// Leaving a registered queue drops all events and subscriptions, even when the same name is set
// again, so events must be registered after this call.
void EventManager::setMessageQueue(const char* name) {
  if (mQueue && *mQueue && Dispatcher::isQueueRegistered(mQueue)) {
    unregisterAllEvents();
    Dispatcher::unregisterMessageListener(mQueue, &mListener);
    Dispatcher::unregisterMessageQueue(mQueue);
  }
  if (name && *name) {
    Dispatcher::registerMessageQueue(name);
    Dispatcher::registerMessageListener(name, &mListener);
    // Interned with its case kept, because queue names are case-sensitive; event names are
    // interned without regard to case.
    mQueue = StringTable->insert(name, true);
  }
}

// Interned names are equal exactly when their pointers are, so no text is compared.
S32 EventManager::findEvent(StringTableEntry name) const {
  for (U32 i = 0; i < mEvents.size(); ++i)
    if (mEvents[i] == name) return S32(i);
  return -1;
}

bool EventManager::registerEvent(const char* name) {
  StringTableEntry event = StringTable->insert(name);
  if (findEvent(event) >= 0) {
    Con::warnf("EventManager::registerEvent - event %s already registered", name);
    return false;
  }
  mEvents.push_back(event);
  // Creates the empty list. subscribe takes a missing list to mean an unregistered event.
  mListener.mSubscribers[event];
  return true;
}

void EventManager::unregisterEvent(const char* name) {
  StringTableEntry event = StringTable->insert(name);
  S32 index = findEvent(event);
  if (index < 0) return;
  // The last event fills the gap, so the order that dumpEvents prints can change.
  mEvents[U32(index)] = mEvents.last();
  mEvents.pop_back();
  dropSubscribers(event);
}

bool EventManager::isRegisteredEvent(const char* name) const {
  StringTableEntry event = StringTable->lookup(name);
  return event && findEvent(event) >= 0;
}

void EventManager::unregisterAllEvents() {
  for (StringTableEntry event : mEvents) dropSubscribers(event);
  mEvents.clear();
}

// Taking the serials out of mLive also makes a walk under way in onMessageReceived skip these
// subscriptions.
void EventManager::dropSubscribers(StringTableEntry event) {
  auto found = mListener.mSubscribers.find(event);
  if (found == mListener.mSubscribers.end()) return;
  EventManagerListener::SubscriberList list = std::move(found->second);
  mListener.mSubscribers.erase(found);
  list.forEach([this](const EventManagerListener::Subscriber& sub) {
    mListener.mLive.erase(sub.serial);
    noteUnsubscribed(sub.listener);
  });
}

void EventManager::noteSubscribed(SimObject* object) {
  if (mSubscriptionCounts[object]++ == 0) deleteNotify(object);
}

void EventManager::noteUnsubscribed(SimObject* object) {
  auto found = mSubscriptionCounts.find(object);
  if (found == mSubscriptionCounts.end() || --found->second) return;
  mSubscriptionCounts.erase(found);
  clearNotify(object);
}

// The event need not be registered: mListener lets unknown names pass, and the queue's other
// listeners still see them. A false result can therefore come from a listener that is no
// subscriber.
bool EventManager::postEvent(const char* event, const char* data) {
  return Dispatcher::dispatchMessage(mQueue ? mQueue : "", event, data);
}

// Subscribing twice is allowed and gives two records: the object is called twice per post and
// needs two calls of remove.
bool EventManager::subscribe(SimObject* listener, const char* event, const char* callback) {
  StringTableEntry name = StringTable->insert(event);
  auto list = mListener.mSubscribers.find(name);
  if (!listener || list == mListener.mSubscribers.end()) {
    Con::warnf("EventManager::subscribe - %s is not a registered event.", event);
    return false;
  }
  // Without a callback name the method is built from the caller's spelling: event "LevelLoaded"
  // calls "onLevelLoaded".
  std::string method = callback && *callback ? std::string(callback) : "on" + std::string(event);
  const U64 serial = mNextSerial++;
  list->second.add({listener, StringTable->insert(method.c_str()), name, serial});
  mListener.mLive.insert(serial);
  noteSubscribed(listener);
  return true;
}

// Takes out one subscription, the object's first in the list. The last record moves into its
// place, so the calling order of the others can change.
void EventManager::remove(SimObject* listener, const char* event) {
  StringTableEntry name = StringTable->lookup(event);
  auto found = name ? mListener.mSubscribers.find(name) : mListener.mSubscribers.end();
  U64 serial = 0;
  if (found == mListener.mSubscribers.end() || !found->second.removeFirst(listener, &serial)) return;
  mListener.mLive.erase(serial);
  noteUnsubscribed(listener);
}

void EventManager::onDeleteNotify(SimObject* object) {
  // The notification itself is spent: only the records go.
  std::vector<U64> serials;
  // The events themselves stay registered. The serials are collected because a list cannot reach
  // the listener's mLive.
  for (auto& [event, list] : mListener.mSubscribers) list.removeAll(object, serials);
  for (U64 serial : serials) mListener.mLive.erase(serial);
  mSubscriptionCounts.erase(object);
  Parent::onDeleteNotify(object);
}

void EventManager::dumpEvents() const {
  Con::printf("%s Events", mQueue ? mQueue : "");
  for (StringTableEntry event : mEvents) Con::printf("   %s", event);
}

void EventManager::dumpSubscribers(const char* event) const {
  StringTableEntry name = StringTable->lookup(event);
  auto found = name && findEvent(name) >= 0 ? mListener.mSubscribers.find(name) : mListener.mSubscribers.end();
  if (found == mListener.mSubscribers.end()) {
    Con::warnf("EventManager::dumpSubscriber - %s is not a valid event.", event);
    return;
  }
  Con::printf("%s Subscribers", event);
  found->second.forEach([](const EventManagerListener::Subscriber& sub) {
    Namespace* ns = sub.listener->getNamespace();
    Con::printf("   %s -> %s", ns && ns->mName ? ns->mName : "", sub.callback);
  });
}

void EventManager::dumpSubscribers() const {
  Con::printf("%s Events", mQueue ? mQueue : "");
  for (StringTableEntry event : mEvents) dumpSubscribers(event);
}

//-----------------------------------------------------------------------------
// Script methods

ConsoleMethod(EventManager, registerEvent, bool, 1, 1, "") { return object->registerEvent(argv[2]); }
// Script arguments of a method start at argv[2], so argc is two more than their number: argc > 3
// in postEvent means that data was given.
ConsoleMethod(EventManager, unregisterEvent, void, 1, 1, "") { object->unregisterEvent(argv[2]); }
ConsoleMethod(EventManager, isRegisteredEvent, bool, 1, 1, "") { return object->isRegisteredEvent(argv[2]); }
ConsoleMethod(EventManager, postEvent, bool, 1, 2, "") { return object->postEvent(argv[2], argc > 3 ? argv[3] : ""); }

ConsoleMethod(EventManager, subscribe, bool, 2, 3, "") {
  SimObject* listener = Sim::findObject(argv[2]);
  if (!listener) {
    Con::warnf("EventManager::subscribe - Invalid listener.");
    return false;
  }
  return object->subscribe(listener, argv[3], argc > 4 ? argv[4] : nullptr);
}

ConsoleMethod(EventManager, remove, void, 2, 2, "") {
  if (SimObject* listener = Sim::findObject(argv[2])) object->remove(listener, argv[3]);
}

ConsoleMethod(EventManager, dumpEvents, void, 0, 0, "") { object->dumpEvents(); }

ConsoleMethod(EventManager, dumpSubscribers, void, 0, 1, "") {
  if (argc > 2)
    object->dumpSubscribers(argv[2]);
  else
    object->dumpSubscribers();
}
