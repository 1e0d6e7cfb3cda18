/*
 * Gives messages their script callbacks, a reference count and a small range of object ids.
 * createMessageObject makes an unregistered message, registerDeclaredObject enters it into the
 * simulation under the first free id, and freeReference ends its life, through deleteObject when
 * it is registered and by plain delete otherwise.
 */
#include "util/message.h"

#include "console/console.h"
#include "console/simManager.h"
#include "console/stringStack.h"

IMPLEMENT_CONOBJECT(Message);

Message::Message() : SimObject(3) {}

bool Message::onAdd() {
  // The base links the "class" and "superclass" namespaces.
  if (!Parent::onAdd()) return false;
  Con::executef(this, 1, "onAdd");
  return true;
}

void Message::onRemove() {
  Con::executef(this, 1, "onRemove");
  Parent::onRemove();
}

const char* Message::getType() const {
  if (mClassName && *mClassName) return mClassName;
  return getClassName();
}

// A call with the count already at zero deletes too. The message must not be used after a call
// that may drop the last reference.
void Message::freeReference() {
  if (--mRefCount > 0) return;
  if (isProperlyAdded())
    deleteObject();
  else
    delete this;
}

// The range 1027 to 1089 has room for 63 messages at a time; an id is free again once no object
// has it.
S32 Message::getNextMessageID() {
  for (S32 id = FirstMessageId; id <= LastMessageId; ++id)
    if (!Sim::findObjectById(SimObjectId(id))) return id;
  return -1;
}

bool Message::registerDeclaredObject(const char* fileLine) {
  S32 id = getNextMessageID();
  if (id == -1) {
    Con::errorf("%s: No more object IDs available for messages", fileLine);
    return false;
  }
  return registerObjectWithId(U32(id));
}

Message* createMessageObject(const char* className) {
  ConsoleObject* object = ConsoleObject::create(className);
  Message* msg = dynamic_cast<Message*>(object);
  if (!msg) delete object;
  return msg;
}

ConsoleMethod(Message, getType, const char*, 0, 0, "") { return Con::getReturnBuffer(object->getType()); }
ConsoleMethod(Message, addReference, void, 0, 0, "") { object->addReference(); }
ConsoleMethod(Message, freeReference, void, 0, 0, "") { object->freeReference(); }
