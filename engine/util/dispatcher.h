#pragma once
// Named message queues. Listeners join queues by name; a message sent to a
// queue is offered to its listeners, newest first, until one declines it.
// A message is a pair of texts (event and data) or a Message object.
// Queue names are case-sensitive and compared as whole names.
#include "core/tVector.h"
#include "platform/types.h"

class Message;

namespace Dispatcher {

class IMessageListener {
 public:
  IMessageListener() = default;
  IMessageListener(const IMessageListener&) = delete;
  IMessageListener& operator=(const IMessageListener&) = delete;
  // Leaves every queue it is in.
  virtual ~IMessageListener();

  // True lets the message go on to the next listener; false stops it.
  virtual bool onMessageReceived(StringTableEntry queue, const char* event, const char* data) = 0;
  virtual bool onMessageObjectReceived(StringTableEntry queue, Message* msg) = 0;
  // Bookkeeping of the queues joined; overrides call these too.
  virtual void onAddToQueue(StringTableEntry queue);
  virtual void onRemoveFromQueue(StringTableEntry queue);

  const Vector<StringTableEntry>& getQueues() const { return mQueues; }

 protected:
  // Leaves every queue without raising anything but the base bookkeeping:
  // for listeners that are going away.
  void leaveAllQueues();

 private:
  Vector<StringTableEntry> mQueues;
};

bool isQueueRegistered(const char* queueName);
void registerMessageQueue(const char* queueName);
void unregisterMessageQueue(const char* queueName);
bool registerMessageListener(const char* queueName, IMessageListener* listener);
void unregisterMessageListener(const char* queueName, IMessageListener* listener);
// True when every listener took it (and for an unknown queue, after an error).
bool dispatchMessage(const char* queueName, const char* event, const char* data);
bool dispatchMessageObject(const char* queueName, Message* msg);

}  // namespace Dispatcher
