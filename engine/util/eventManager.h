#pragma once
// A publish-and-subscribe hub over one message queue: scripts register event
// names, subscribe objects with a callback method, and post events with a
// data text. Other listeners of the same queue see the events too.
//
// Event names are compared without regard to case, like every other name
// scripts use, everywhere: registering, subscribing, removing and posting.
// A deleted subscriber object loses its subscriptions.
#include <unordered_map>
#include <vector>

#include "console/simObject.h"
#include "util/dispatcher.h"

class EventManager;

class EventManagerListener : public Dispatcher::IMessageListener {
 public:
  struct Subscriber {
    SimObject* listener;
    StringTableEntry callback;
    StringTableEntry event;
    U64 serial;  // tells a subscription apart from a later, equal one
  };
  typedef std::vector<Subscriber> SubscriberList;

  explicit EventManagerListener(EventManager* owner) : mOwner(owner) {}

  bool onMessageReceived(StringTableEntry queue, const char* event, const char* data) override;
  bool onMessageObjectReceived(StringTableEntry, Message*) override { return true; }

  // Keyed by the interned event name.
  std::unordered_map<StringTableEntry, SubscriberList> mSubscribers;

 private:
  EventManager* mOwner;
};

class EventManager : public SimObject {
  typedef SimObject Parent;

 public:
  EventManager();
  ~EventManager() override;
  DECLARE_CONOBJECT(EventManager);
  static void initPersistFields();

  void setMessageQueue(const char* name);
  StringTableEntry getMessageQueue() const { return mQueue; }

  bool registerEvent(const char* name);
  void unregisterEvent(const char* name);
  bool isRegisteredEvent(const char* name) const;
  void unregisterAllEvents();
  bool postEvent(const char* event, const char* data);
  bool subscribe(SimObject* listener, const char* event, const char* callback = nullptr);
  void remove(SimObject* listener, const char* event);
  void dumpEvents() const;
  void dumpSubscribers() const;
  void dumpSubscribers(const char* event) const;

  void onDeleteNotify(SimObject* object) override;

 private:
  StringTableEntry mQueue = nullptr;
  Vector<StringTableEntry> mEvents;
  EventManagerListener mListener;
  U64 mNextSerial = 1;

  S32 findEvent(StringTableEntry name) const;
  bool isSubscribedAnywhere(SimObject* object) const;
  // Drops a subscriber list and the delete notifications it needed.
  void dropSubscribers(StringTableEntry event);
  void forgetIfUnsubscribed(SimObject* object);
  static bool setQueueField(ConsoleObject* obj, const char* data);
  friend class EventManagerListener;
};
