/*
 * Carries one ghost-always object from server to client and hands it to the connection. pack and
 * write produce the same layout: ghost index, presence flag, then class id and full state. pack
 * finds the object by id, while write uses the one the event holds. unpack builds the client's
 * copy, which the event owns until process queues it.
 */
#include "sim/ghostAlwaysObjectEvent.h"

#include "console/console.h"
#include "console/simManager.h"
#include "core/bitStream.h"
#include "sim/netConnection.h"
#include "sim/netObject.h"

// Objects are only ever created on a client; a server never takes one.
IMPLEMENT_CO_SERVEREVENT_V1(GhostAlwaysObjectEvent);

namespace {
constexpr U32 AllBits = 0xFFFFFFFFu;

void writeObject(NetConnection* connection, BitStream* stream, NetObject* object) {
  S32 classId = object->getClassRep()->getClassId(connection->getNetClassGroup());
  stream->writeClassId(U32(classId), NetClassTypeObject, connection->getNetClassGroup());
  object->packUpdate(connection, AllBits, stream);
}
}  // namespace

GhostAlwaysObjectEvent::~GhostAlwaysObjectEvent() { delete mObject; }

void GhostAlwaysObjectEvent::pack(NetConnection* connection, BitStream* stream) {
  stream->writeInt(S32(mGhostIndex), NetConnection::GhostIdBitSize);
  // Looked up only now, as the object may have been deleted since the event was made; the flag
  // then tells the client.
  auto* object = dynamic_cast<NetObject*>(Sim::findObject(SimObjectId(mObjectId)));
  if (stream->writeFlag(object != nullptr)) writeObject(connection, stream, object);
}

void GhostAlwaysObjectEvent::write(NetConnection* connection, BitStream* stream) {
  stream->writeInt(S32(mGhostIndex), NetConnection::GhostIdBitSize);
  // A placeholder is written as absent, so reading it back gives a placeholder again.
  if (stream->writeFlag(mValidObject && mObject)) writeObject(connection, stream, mObject);
}

void GhostAlwaysObjectEvent::unpack(NetConnection* connection, BitStream* stream) {
  mGhostIndex = U32(stream->readInt(NetConnection::GhostIdBitSize));
  if (!stream->readFlag()) {
    // The server object was gone: a plain object holds the slot.
    mObject = new NetObject;
    mValidObject = false;
    return;
  }
  U32 group = connection->getNetClassGroup();
  S32 classId = stream->readClassId(NetClassTypeObject, group);
  if (stream->hasError() || classId == -1) {
    connection->setLastError("Invalid packet.");
    return;
  }
  ConsoleObject* created = ConsoleObject::createByClassId(group, NetClassTypeObject, classId);
  mObject = dynamic_cast<NetObject*>(created);
  if (!mObject) {
    delete created;
    connection->setLastError("Invalid packet.");
    return;
  }
  // Flag and index are set first, so unpackUpdate already sees a ghost.
  mObject->setNetFlags(mObject->getNetFlags() | NetObject::IsGhost);
  mObject->setNetIndex(S32(mGhostIndex));
  mObject->unpackUpdate(connection, stream);
  if (stream->hasError()) {
    // Without the half-read object, process has nothing to queue.
    delete mObject;
    mObject = nullptr;
    connection->setLastError("Invalid packet.");
    return;
  }
  mValidObject = true;
}

void GhostAlwaysObjectEvent::process(NetConnection* connection) {
  SimObjectPtr<NetConnection> alive = connection;
  if (Con::isFunction("onGhostAlwaysObjectReceived")) Con::executefGlobal(1, "onGhostAlwaysObjectReceived");
  // The object is still in mObject here, so the destructor frees it.
  if (!alive) return;
  NetObject* object = mObject;
  // Ownership leaves the event; otherwise its destructor would delete the queued object.
  mObject = nullptr;
  if (!object) return;
  connection->queueGhostAlwaysObject(object, S32(mGhostIndex));
}
