#pragma once
// Message objects: reference-counted simulation objects sent through the
// message queues. A message nobody holds is deleted after its dispatch; a
// listener that keeps one calls addReference (and freeReference later).
#include "console/simObject.h"

class Message : public SimObject {
  typedef SimObject Parent;

 public:
  // Ids given to messages registered by a dispatch.
  static constexpr S32 FirstMessageId = 1027;
  static constexpr S32 LastMessageId = 1089;

  Message();
  DECLARE_CONOBJECT(Message);

  bool onAdd() override;
  void onRemove() override;
  bool isMessageObject() const override { return true; }
  // The first free message id.
  bool registerDeclaredObject(const char* fileLine) override;

  // The script "class" name when set, else the engine class name.
  const char* getType() const;
  void addReference() { ++mRefCount; }
  // Deletes the message when no reference is left.
  void freeReference();
  S32 getRefCount() const { return mRefCount; }

  // The first free message id, or -1 when all are taken.
  static S32 getNextMessageID();

 private:
  S32 mRefCount = 0;
};

// A new, unregistered instance of the named class when it is a Message (or
// derived from it); null when there is no such class or it is no message.
// The evaluator's "newmsg" creates its objects through this.
Message* createMessageObject(const char* className);
