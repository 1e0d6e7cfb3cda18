#include "util/dispatcher.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

#include "console/console.h"
#include "console/simObject.h"
#include "core/stringTable.h"
#include "platform/threads/mutex.h"
#include "util/message.h"

namespace Dispatcher {

namespace {

struct QueueRecord {
  struct Entry {
    IMessageListener* listener;
    U64 serial;  // tells a listener apart from a later one at the same address
  };
  typedef std::list<Entry> List;
  StringTableEntry name = nullptr;  // interned with its case
  List listeners;                   // newest registration first
  // Where each listener sits in the list, so that joining, leaving and the
  // checks of a walk take no scan of the list.
  std::unordered_map<IMessageListener*, List::iterator> where;
  bool closing = false;  // being unregistered

  bool contains(IMessageListener* listener) const { return where.count(listener) != 0; }
  // Still in the queue, and not as a later registration at the same address.
  bool holds(const Entry& entry) const {
    auto it = where.find(entry.listener);
    return it != where.end() && it->second->serial == entry.serial;
  }
  void addFirst(IMessageListener* listener, U64 serial) {
    listeners.push_front({listener, serial});
    where[listener] = listeners.begin();
  }
  // Takes the listener out; false when absent.
  bool remove(IMessageListener* listener) {
    auto it = where.find(listener);
    if (it == where.end()) return false;
    listeners.erase(it->second);
    where.erase(it);
    return true;
  }
  std::vector<Entry> snapshot() const { return std::vector<Entry>(listeners.begin(), listeners.end()); }
};
typedef std::shared_ptr<QueueRecord> RecordPtr;

// The queue table: 64 buckets keyed by the name's hash. Names are compared
// whole, so two names with the same hash stay two queues.
struct QueueTable {
  static constexpr U32 BucketCount = 64;
  Mutex mutex;
  std::vector<RecordPtr> buckets[BucketCount];
  U64 nextSerial = 1;

  std::vector<RecordPtr>& bucketOf(const char* name) {
    return buckets[hashBytes(name, U32(strlen(name))) % BucketCount];
  }
  // A queue open for messages and new listeners.
  RecordPtr findLive(const char* name) {
    for (const RecordPtr& rec : bucketOf(name))
      if (!rec->closing && strcmp(rec->name, name) == 0) return rec;
    return nullptr;
  }
  // Also a queue whose listeners are being told it goes away.
  RecordPtr findAny(const char* name) {
    if (RecordPtr rec = findLive(name)) return rec;
    for (const RecordPtr& rec : bucketOf(name))
      if (strcmp(rec->name, name) == 0) return rec;
    return nullptr;
  }
};

// Lives for the whole run: listeners may leave their queues at exit.
QueueTable& table() {
  static QueueTable* t = new QueueTable;
  return *t;
}

const char* nameOf(const char* name) { return name ? name : ""; }

}  // namespace

//-----------------------------------------------------------------------------
// Listeners

IMessageListener::~IMessageListener() { leaveAllQueues(); }

void IMessageListener::onAddToQueue(StringTableEntry queue) { mQueues.push_back(queue); }

void IMessageListener::onRemoveFromQueue(StringTableEntry queue) {
  for (U32 i = 0; i < mQueues.size(); ++i) {
    if (mQueues[i] == queue) {
      mQueues.erase(i);
      return;
    }
  }
}

void IMessageListener::leaveAllQueues() {
  QueueTable& t = table();
  std::lock_guard<Mutex> guard(t.mutex);
  while (!mQueues.empty()) {
    StringTableEntry name = mQueues.last();
    if (RecordPtr rec = t.findAny(name)) rec->remove(this);
    IMessageListener::onRemoveFromQueue(name);
  }
}

//-----------------------------------------------------------------------------
// Queues

bool isQueueRegistered(const char* queueName) {
  QueueTable& t = table();
  std::lock_guard<Mutex> guard(t.mutex);
  return t.findLive(nameOf(queueName)) != nullptr;
}

void registerMessageQueue(const char* queueName) {
  QueueTable& t = table();
  std::lock_guard<Mutex> guard(t.mutex);
  queueName = nameOf(queueName);
  if (t.findLive(queueName)) return;
  auto rec = std::make_shared<QueueRecord>();
  rec->name = StringTable->insert(queueName, true);
  auto& bucket = t.bucketOf(queueName);
  bucket.insert(bucket.begin(), rec);
}

void unregisterMessageQueue(const char* queueName) {
  QueueTable& t = table();
  std::lock_guard<Mutex> guard(t.mutex);
  RecordPtr rec = t.findLive(nameOf(queueName));
  if (!rec) return;
  // The record stays findable while its listeners are told, so one that a
  // callback deletes leaves it properly; new registrations make a new queue.
  rec->closing = true;
  while (!rec->listeners.empty()) {
    IMessageListener* listener = rec->listeners.front().listener;
    rec->remove(listener);
    listener->onRemoveFromQueue(rec->name);
  }
  auto& bucket = t.bucketOf(rec->name);
  for (auto it = bucket.begin(); it != bucket.end(); ++it) {
    if (*it == rec) {
      bucket.erase(it);
      break;
    }
  }
}

bool registerMessageListener(const char* queueName, IMessageListener* listener) {
  queueName = nameOf(queueName);
  if (!listener) return false;
  if (!isQueueRegistered(queueName)) registerMessageQueue(queueName);
  QueueTable& t = table();
  std::lock_guard<Mutex> guard(t.mutex);
  RecordPtr rec = t.findLive(queueName);
  if (!rec) {
    Con::errorf("Dispatcher::registerMessageListener - Queue '%s' not found?! It should have been added automatically!",
                queueName);
    return false;
  }
  if (rec->contains(listener)) return false;
  rec->addFirst(listener, t.nextSerial++);
  listener->onAddToQueue(rec->name);
  return true;
}

void unregisterMessageListener(const char* queueName, IMessageListener* listener) {
  QueueTable& t = table();
  std::lock_guard<Mutex> guard(t.mutex);
  RecordPtr rec = t.findAny(nameOf(queueName));
  if (!rec || !listener) return;
  // The entry goes first: a callback that deletes the listener must find
  // nothing left to leave.
  if (rec->remove(listener)) listener->onRemoveFromQueue(rec->name);
}

//-----------------------------------------------------------------------------
// Dispatch. Listeners may join, leave or be deleted while a message is
// offered: the walk goes over the listeners present when it began and skips
// those that have left since.

bool dispatchMessage(const char* queueName, const char* event, const char* data) {
  QueueTable& t = table();
  std::lock_guard<Mutex> guard(t.mutex);
  queueName = nameOf(queueName);
  RecordPtr rec = t.findLive(queueName);
  if (!rec) {
    Con::errorf("Dispatcher::dispatchMessage - Attempting to dispatch to unknown queue '%s'", queueName);
    return true;
  }
  // Copies: a listener's script may reuse the buffers the texts live in.
  const std::string eventText = event ? event : "", dataText = data ? data : "";
  const std::vector<QueueRecord::Entry> walk = rec->snapshot();
  for (const QueueRecord::Entry& entry : walk) {
    if (!rec->holds(entry)) continue;
    if (!entry.listener->onMessageReceived(rec->name, eventText.c_str(), dataText.c_str())) return false;
  }
  return true;
}

bool dispatchMessageObject(const char* queueName, Message* msg) {
  if (!msg) return true;
  SimObjectPtr<Message> alive(msg);
  msg->addReference();
  QueueTable& t = table();
  std::lock_guard<Mutex> guard(t.mutex);
  queueName = nameOf(queueName);
  RecordPtr rec = t.findLive(queueName);
  if (!rec) {
    Con::errorf("Dispatcher::dispatchMessage - Attempting to dispatch to unknown queue '%s'", queueName);
    msg->freeReference();
    return true;
  }
  if (!msg->isProperlyAdded()) {
    S32 id = Message::getNextMessageID();
    if (id == -1 || !msg->registerObjectWithId(U32(id))) {
      Con::errorf("dispatchMessageObject: Message was not registered and no more object IDs are available for messages");
      if (alive) msg->freeReference();
      return false;
    }
  }
  bool result = true;
  const std::vector<QueueRecord::Entry> walk = rec->snapshot();
  for (const QueueRecord::Entry& entry : walk) {
    if (!alive) break;  // a listener deleted it
    if (!rec->holds(entry)) continue;
    if (!entry.listener->onMessageObjectReceived(rec->name, msg)) {
      result = false;
      break;
    }
  }
  if (alive) msg->freeReference();
  return result;
}

}  // namespace Dispatcher
