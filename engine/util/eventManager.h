#pragma once
// A publish-and-subscribe hub over one message queue: scripts register event
// names, subscribe objects with a callback method, and post events with a
// data text. Other listeners of the same queue see the events too.
//
// Event names are compared without regard to case, like every other name
// scripts use, everywhere: registering, subscribing, removing and posting.
// A deleted subscriber object loses its subscriptions.
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "console/simObject.h"
#include "util/dispatcher.h"

class EventManager;

class EventManagerListener : public Dispatcher::IMessageListener {
 public:
  struct Subscriber {
    SimObject* listener;  // null: a subscription whose object was deleted
    StringTableEntry callback;
    StringTableEntry event;
    U64 serial;  // tells a subscription apart from a later, equal one
  };

  // One event's subscriptions in order. Each object's records are indexed,
  // so subscribing, removing and dropping a deleted object's records take
  // no scan of the list.
  class SubscriberList {
   public:
    void add(const Subscriber& sub);
    // Takes out the object's first record, the last record moving into its
    // place; false when the object has none here.
    bool removeFirst(SimObject* object, U64* serial = nullptr);
    // Takes out every record of the object, keeping the order of the others.
    void removeAll(SimObject* object, std::vector<U64>& serials);
    // The records in order; deleted objects' records are skipped by forEach.
    template <typename Fn>
    void forEach(Fn fn) const {
      for (const Subscriber& s : mRecords)
        if (s.listener) fn(s);
    }
    bool empty() const { return mLive == 0; }

   private:
    std::vector<Subscriber> mRecords;  // dead records have no listener
    std::unordered_map<SimObject*, std::vector<U32>> mWhere;  // ascending
    U32 mLive = 0;
    void compact();
  };

  explicit EventManagerListener(EventManager* owner) : mOwner(owner) {}

  bool onMessageReceived(StringTableEntry queue, const char* event, const char* data) override;
  bool onMessageObjectReceived(StringTableEntry, Message*) override { return true; }

  // Keyed by the interned event name.
  std::unordered_map<StringTableEntry, SubscriberList> mSubscribers;
  // Serials of the subscriptions present, for walks that outlive changes.
  std::unordered_set<U64> mLive;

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

  // How many subscriptions each object holds here: its delete notification
  // is asked for with the first and cleared with the last.
  std::unordered_map<SimObject*, U32> mSubscriptionCounts;

  S32 findEvent(StringTableEntry name) const;
  // Drops a subscriber list and the delete notifications it needed.
  void dropSubscribers(StringTableEntry event);
  void noteSubscribed(SimObject* object);
  void noteUnsubscribed(SimObject* object);
  static bool setQueueField(ConsoleObject* obj, const char* data);
  friend class EventManagerListener;
};
