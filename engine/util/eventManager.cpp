#include "util/eventManager.h"

#include <string>

#include "console/console.h"
#include "console/consoleInternal.h"
#include "console/simManager.h"
#include "core/stringTable.h"
#include "platform/platformString.h"

IMPLEMENT_CONOBJECT(EventManager);

//-----------------------------------------------------------------------------
// The listener on the manager's queue

bool EventManagerListener::onMessageReceived(StringTableEntry, const char* event, const char* data) {
  StringTableEntry name = StringTable->lookup(event);
  auto found = name ? mSubscribers.find(name) : mSubscribers.end();
  if (found == mSubscribers.end() || found->second.empty()) return true;
  // Callbacks may subscribe, remove, delete subscribers or the manager: the
  // walk covers the subscriptions present now and skips those gone since.
  const EventManagerListener::SubscriberList walk = found->second;
  SimObjectPtr<SimObject> owner(mOwner);
  for (const Subscriber& sub : walk) {
    if (!owner) return true;
    auto current = mSubscribers.find(name);
    if (current == mSubscribers.end()) return true;
    bool present = false;
    for (const Subscriber& s : current->second) present = present || s.serial == sub.serial;
    if (!present) continue;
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
  unregisterAllEvents();
}

void EventManager::initPersistFields() {
  addProtectedField("queue", TypeString, Offset(mQueue, EventManager), &setQueueField, &defaultProtectedGetFn);
}

bool EventManager::setQueueField(ConsoleObject* obj, const char* data) {
  static_cast<EventManager*>(obj)->setMessageQueue(data);
  return false;
}

void EventManager::setMessageQueue(const char* name) {
  if (mQueue && *mQueue && Dispatcher::isQueueRegistered(mQueue)) {
    unregisterAllEvents();
    Dispatcher::unregisterMessageListener(mQueue, &mListener);
    Dispatcher::unregisterMessageQueue(mQueue);
  }
  if (name && *name) {
    Dispatcher::registerMessageQueue(name);
    Dispatcher::registerMessageListener(name, &mListener);
    mQueue = StringTable->insert(name, true);
  }
}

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
  mListener.mSubscribers[event];
  return true;
}

void EventManager::unregisterEvent(const char* name) {
  StringTableEntry event = StringTable->insert(name);
  S32 index = findEvent(event);
  if (index < 0) return;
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

void EventManager::dropSubscribers(StringTableEntry event) {
  auto found = mListener.mSubscribers.find(event);
  if (found == mListener.mSubscribers.end()) return;
  EventManagerListener::SubscriberList list = std::move(found->second);
  mListener.mSubscribers.erase(found);
  for (const auto& sub : list) forgetIfUnsubscribed(sub.listener);
}

bool EventManager::isSubscribedAnywhere(SimObject* object) const {
  for (const auto& [event, list] : mListener.mSubscribers)
    for (const auto& sub : list)
      if (sub.listener == object) return true;
  return false;
}

void EventManager::forgetIfUnsubscribed(SimObject* object) {
  if (!isSubscribedAnywhere(object)) clearNotify(object);
}

bool EventManager::postEvent(const char* event, const char* data) {
  return Dispatcher::dispatchMessage(mQueue ? mQueue : "", event, data);
}

bool EventManager::subscribe(SimObject* listener, const char* event, const char* callback) {
  StringTableEntry name = StringTable->insert(event);
  if (!listener || findEvent(name) < 0) {
    Con::warnf("EventManager::subscribe - %s is not a registered event.", event);
    return false;
  }
  std::string method = callback && *callback ? std::string(callback) : "on" + std::string(event);
  if (!isSubscribedAnywhere(listener)) deleteNotify(listener);
  mListener.mSubscribers[name].push_back({listener, StringTable->insert(method.c_str()), name, mNextSerial++});
  return true;
}

void EventManager::remove(SimObject* listener, const char* event) {
  StringTableEntry name = StringTable->lookup(event);
  if (!name || findEvent(name) < 0) return;
  auto found = mListener.mSubscribers.find(name);
  if (found == mListener.mSubscribers.end()) return;
  auto& list = found->second;
  for (U32 i = 0; i < list.size(); ++i) {
    if (list[i].listener != listener) continue;
    list[i] = list.back();
    list.pop_back();
    forgetIfUnsubscribed(listener);
    return;
  }
}

void EventManager::onDeleteNotify(SimObject* object) {
  for (auto& [event, list] : mListener.mSubscribers)
    std::erase_if(list, [object](const EventManagerListener::Subscriber& s) { return s.listener == object; });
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
  for (const auto& sub : found->second) {
    Namespace* ns = sub.listener->getNamespace();
    Con::printf("   %s -> %s", ns && ns->mName ? ns->mName : "", sub.callback);
  }
}

void EventManager::dumpSubscribers() const {
  Con::printf("%s Events", mQueue ? mQueue : "");
  for (StringTableEntry event : mEvents) dumpSubscribers(event);
}

//-----------------------------------------------------------------------------
// Script methods

ConsoleMethod(EventManager, registerEvent, bool, 1, 1, "") { return object->registerEvent(argv[2]); }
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
