/*
 * Turns queue traffic into script calls on a listener object, and offers the Dispatcher functions
 * to scripts. Each message becomes a call of the script method of the same name, whose answer
 * decides whether the next listener gets it. A MessageForwarder first dispatches the message on
 * its own target queue and then answers like a plain listener. Since scripts can delete objects
 * during such calls, the forwarder checks that it still exists before it goes on.
 */
#include "util/scriptMsgListener.h"

#include <cstdio>

#include "console/console.h"
#include "console/simManager.h"
#include "platform/platformString.h"
#include "util/message.h"

IMPLEMENT_CONOBJECT(ScriptMsgListener);
IMPLEMENT_CONOBJECT(MessageForwarder);

ScriptMsgListener::ScriptMsgListener() : SimObject(3) {}

bool ScriptMsgListener::onAdd() {
  if (!Parent::onAdd()) return false;
  Con::executef(this, 1, "onAdd");
  return true;
}

// The script's onRemove runs while the object is still in its queues. Leaving them afterwards
// raises no onRemoveFromQueue in the script.
void ScriptMsgListener::onRemove() {
  Con::executef(this, 1, "onRemove");
  // A removed object is never called again: it leaves its queues now.
  leaveAllQueues();
  Parent::onRemove();
}

// An empty answer (no method, or one that returns nothing) declines.
bool ScriptMsgListener::onMessageReceived(StringTableEntry queue, const char* event, const char* data) {
  return Platform::atob(Con::executef(this, 4, "onMessageReceived", queue, event, data));
}

bool ScriptMsgListener::onMessageObjectReceived(StringTableEntry queue, Message* msg) {
  char id[16];
  // The script gets the message's id as text. The longest 32-bit value, -2147483648, takes 11
  // characters and a terminator, so 16 bytes are enough.
  snprintf(id, sizeof id, "%d", S32(msg->getId()));
  return Platform::atob(Con::executef(this, 3, "onMessageObjectReceived", queue, id));
}

// The bookkeeping comes before the script: the script may delete us.
void ScriptMsgListener::onAddToQueue(StringTableEntry queue) {
  IMessageListener::onAddToQueue(queue);
  Con::executef(this, 2, "onAddToQueue", queue);
}

void ScriptMsgListener::onRemoveFromQueue(StringTableEntry queue) {
  IMessageListener::onRemoveFromQueue(queue);
  Con::executef(this, 2, "onRemoveFromQueue", queue);
}

void MessageForwarder::initPersistFields() {
  Parent::initPersistFields();
  addField("toQueue", TypeCaseString, Offset(mToQueue, MessageForwarder), "Queue to forward to");
}

// The result from the other queue is ignored: only this object's own script answer decides whether
// the message goes on in the queue it came from.
bool MessageForwarder::onMessageReceived(StringTableEntry queue, const char* event, const char* data) {
  if (mToQueue && *mToQueue) {
    SimObjectPtr<SimObject> self(this);
    Dispatcher::dispatchMessage(mToQueue, event, data);
    if (!self) return true;  // a listener on the other queue deleted us
  }
  return Parent::onMessageReceived(queue, event, data);
}

bool MessageForwarder::onMessageObjectReceived(StringTableEntry queue, Message* msg) {
  if (mToQueue && *mToQueue) {
    SimObjectPtr<SimObject> self(this);
    // The message can be deleted while the other queue handles it, and the parent call below reads
    // its id, so both objects must have survived.
    SimObjectPtr<Message> alive(msg);
    Dispatcher::dispatchMessageObject(mToQueue, msg);
    if (!self || !alive) return true;  // deleted along the way
  }
  return Parent::onMessageObjectReceived(queue, msg);
}

//-----------------------------------------------------------------------------
// Script functions

namespace {
// A missing object and an object that is no listener both give null, which is why the callers
// report them with one error.
Dispatcher::IMessageListener* findListener(const char* name) {
  return dynamic_cast<Dispatcher::IMessageListener*>(Sim::findObject(name));
}
}  // namespace

// Functions have their first script argument in argv[1], one place earlier than methods, so argc >
// 3 in dispatchMessage means that the third argument, the data, was given.
ConsoleFunction(isQueueRegistered, bool, 1, 1, "") { return Dispatcher::isQueueRegistered(argv[1]); }
ConsoleFunction(registerMessageQueue, void, 1, 1, "") { Dispatcher::registerMessageQueue(argv[1]); }
ConsoleFunction(unregisterMessageQueue, void, 1, 1, "") { Dispatcher::unregisterMessageQueue(argv[1]); }

ConsoleFunction(registerMessageListener, bool, 2, 2, "") {
  Dispatcher::IMessageListener* listener = findListener(argv[2]);
  if (!listener) {
    Con::errorf("registerMessageListener - Unable to find listener object, not an IMessageListener ?!");
    return false;
  }
  return Dispatcher::registerMessageListener(argv[1], listener);
}

ConsoleFunction(unregisterMessageListener, void, 2, 2, "") {
  Dispatcher::IMessageListener* listener = findListener(argv[2]);
  if (!listener) {
    Con::errorf("unregisterMessageListener - Unable to find listener object, not an IMessageListener ?!");
    return;
  }
  Dispatcher::unregisterMessageListener(argv[1], listener);
}

ConsoleFunction(dispatchMessage, bool, 2, 3, "") {
  return Dispatcher::dispatchMessage(argv[1], argv[2], argc > 3 ? argv[3] : "");
}

ConsoleFunction(dispatchMessageObject, bool, 2, 2, "") {
  Message* msg = dynamic_cast<Message*>(Sim::findObject(argv[2]));
  if (!msg) {
    Con::errorf("dispatchMessageObject - Unable to find message object");
    return false;
  }
  return Dispatcher::dispatchMessageObject(argv[1], msg);
}
