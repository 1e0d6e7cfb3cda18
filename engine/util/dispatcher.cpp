#include "util/dispatcher.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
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
  StringTableEntry name = nullptr;  // interned with its case
  std::vector<Entry> listeners;     // newest registration first
  bool closing = false;             // being unregistered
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

bool holds(const QueueRecord& rec, const QueueRecord::Entry& entry) {
  for (const QueueRecord::Entry& e : rec.listeners)
    if (e.listener == entry.listener && e.serial == entry.serial) return true;
  return false;
}

// Takes the listener's first entry out of the record; false when absent.
bool removeEntry(QueueRecord& rec, IMessageListener* listener, U64* serial = nullptr) {
  for (auto it = rec.listeners.begin(); it != rec.listeners.end(); ++it) {
    if (it->listener == listener && (!serial || it->serial == *serial)) {
      rec.listeners.erase(it);
      return true;
    }
  }
  return false;
}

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
    if (RecordPtr rec = t.findAny(name)) removeEntry(*rec, this);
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
    rec->listeners.erase(rec->listeners.begin());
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
  for (const QueueRecord::Entry& e : rec->listeners)
    if (e.listener == listener) return false;
  rec->listeners.insert(rec->listeners.begin(), {listener, t.nextSerial++});
  listener->onAddToQueue(rec->name);
  return true;
}

void unregisterMessageListener(const char* queueName, IMessageListener* listener) {
  QueueTable& t = table();
  std::lock_guard<Mutex> guard(t.mutex);
  RecordPtr rec = t.findAny(nameOf(queueName));
  if (!rec || !listener) return;
  for (const QueueRecord::Entry& e : rec->listeners) {
    if (e.listener != listener) continue;
    U64 serial = e.serial;
    // The entry goes first: a callback that deletes the listener must find
    // nothing left to leave.
    removeEntry(*rec, listener, &serial);
    listener->onRemoveFromQueue(rec->name);
    return;
  }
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
  const std::vector<QueueRecord::Entry> walk = rec->listeners;
  for (const QueueRecord::Entry& entry : walk) {
    if (!holds(*rec, entry)) continue;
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
  const std::vector<QueueRecord::Entry> walk = rec->listeners;
  for (const QueueRecord::Entry& entry : walk) {
    if (!alive) break;  // a listener deleted it
    if (!holds(*rec, entry)) continue;
    if (!entry.listener->onMessageObjectReceived(rec->name, msg)) {
      result = false;
      break;
    }
  }
  if (alive) msg->freeReference();
  return result;
}

}  // namespace Dispatcher
