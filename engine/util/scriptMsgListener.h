#pragma once
// Message listeners for scripts: every listener event becomes a script
// callback on the object. A forwarder also passes what it receives on to
// another queue. Deleting a listener takes it out of every queue it joined.
#include "console/simObject.h"
#include "util/dispatcher.h"

class ScriptMsgListener : public SimObject, public virtual Dispatcher::IMessageListener {
  typedef SimObject Parent;

 public:
  ScriptMsgListener();
  DECLARE_CONOBJECT(ScriptMsgListener);

  bool onAdd() override;
  void onRemove() override;

  bool onMessageReceived(StringTableEntry queue, const char* event, const char* data) override;
  bool onMessageObjectReceived(StringTableEntry queue, Message* msg) override;
  void onAddToQueue(StringTableEntry queue) override;
  void onRemoveFromQueue(StringTableEntry queue) override;
};

class MessageForwarder : public ScriptMsgListener {
  typedef ScriptMsgListener Parent;

 public:
  MessageForwarder() = default;
  DECLARE_CONOBJECT(MessageForwarder);
  static void initPersistFields();

  bool onMessageReceived(StringTableEntry queue, const char* event, const char* data) override;
  bool onMessageObjectReceived(StringTableEntry queue, Message* msg) override;

 private:
  StringTableEntry mToQueue = nullptr;
};
